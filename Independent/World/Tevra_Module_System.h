#pragma once
// Tevra_Module_System: the level's static geometry, divided into modules (sectors). For each module it keeps the
// collision mesh (module space), the offset that places it in the world and its centre, and it holds the level's
// bounding-box trees: one over the modules' world boxes, with the module of each of its leaves, and one per
// module over its polygons (world space). The level's environment chunks fill it (module list, then trees); the
// dynamics world and line tests ask it which modules and polygons lie in a box or along a line.
//
// A static system: emptied by Reset at every level end and by Shutdown. Main thread only; its queries are not
// re-entrant (they use the trees' scratch slots: 0 for the module tree, 1 for a module's polygon tree).

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <type_traits>

class Tevra_BoundingBox;
class Tevra_CollisionMesh;
class Tevra_Environment;
class Tevra_LBAABB_Tree;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

struct Tevra_Module
{
    Tevra_CollisionMesh* m_pxCollisionMesh = nullptr; // owned
    s32* m_piLinks = nullptr;                         // owned: the modules visible from this one
    s32 m_iNumLinks = 0;
    s32 m_iLinkCapacity = 0;
    Tevra_Vector_3 m_xCentre; // the mesh box's centre plus the offset
    Tevra_Vector_3 m_xOffset; // world position of the module; mesh coordinates are relative to it
};

class Tevra_Module_System
{
public:
    static constexpr u32 MODULE_TREE_SLOT = 0;
    static constexpr u32 POLYGON_TREE_SLOT = 1;

    using ModuleFunction = void (*)(s32 iModule, void* pUser);
    using PolygonFunction = void (*)(u32 uPolygon, void* pUser);

    static void Initialise();
    // First call: as many empty records as the environment has modules. Later: "Module count changed." when the
    // count differs (the records stay as they are); false then.
    static bool SetEnvironment(Tevra_Environment* pxEnvironment);
    static s32 GetNumberOfModules();

    // The record of a module, none for an index outside the table ("Module number is out of bounds").
    static Tevra_Module* GetModuleInfo(s32 iModule);
    static Tevra_CollisionMesh* GetModule(s32 iModule);
    static Tevra_Vector_3 GetModuleOffset(s32 iModule);
    // Stores the module's mesh (replacing and freeing one it had) and offset, and updates its centre.
    static void SetModuleMesh(s32 iModule, Tevra_CollisionMesh* pxMesh);
    static void SetModuleOffset(s32 iModule, const Tevra_Vector_3& xOffset);
    // The mesh box moved by the offset; false without a mesh.
    static bool GetModuleWorldBounds(s32 iModule, Tevra_BoundingBox& rxBounds);

    // ---- The trees (the environment tree chunk fills them) -----------------------------------------------------
    // A new empty module tree in place of the old one.
    static Tevra_LBAABB_Tree* CreateModuleTrees();
    static Tevra_LBAABB_Tree* GetModuleTree();
    // The module of each leaf of the module tree (uNumLeaves entries).
    static s32* AllocateModuleLeafTable(u32 uNumLeaves);
    static s32 GetModuleForLeaf(u32 uLeaf);
    // A table of null polygon trees, one per module ("unexpected existing LBAABB tree" when one exists: it is
    // freed first). The tree of a module is set once it is loaded.
    static bool AllocateModuleTrees(u32 uNumModules);
    static void SetModuleTree(s32 iModule, Tevra_LBAABB_Tree* pxTree);
    static Tevra_LBAABB_Tree* GetModuleTree(s32 iModule);

    // ---- Queries -------------------------------------------------------------------------------------------
    // Every module the module tree reports for the box whose world bounds overlap it (bounds included).
    static void ForEachModuleInBox(const Tevra_BoundingBox& xBox, ModuleFunction pfnModule, void* pUser);
    // Every polygon of the module whose decoded box in its tree overlaps the box (world space).
    static void QueryModuleTree(s32 iModule, const Tevra_BoundingBox& xBox, PolygonFunction pfnPolygon, void* pUser);

    template <class F> static void ForEachModuleInBox(const Tevra_BoundingBox& xBox, F&& xFunction)
    {
        ForEachModuleInBox(xBox, &ModuleThunk<F>, &xFunction);
    }
    template <class F> static void QueryModuleTree(s32 iModule, const Tevra_BoundingBox& xBox, F&& xFunction)
    {
        QueryModuleTree(iModule, xBox, &PolygonThunk<F>, &xFunction);
    }

    // The nearest level polygon along the query's line nearer than the result's distance: its distance, normal,
    // flags, material, module and index go into the result and the answer is true. Back faces count only on
    // double-sided polygons; the query's masks choose the polygons (and whole modules) tested. A missing query or
    // result, or a line without a direction, is reported and meets nothing.
    static bool LineOfSight(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult);

    // ---- Links and visibility ---------------------------------------------------------------------------------
    static constexpr s32 MAX_VARIABLE_LENGTH_CLIPPING_COUNT = 16;
    static constexpr s32 TEVRA_MAX_SHAPE_MODULES = 4;
    static constexpr u8 NETWORK_RELEVANT_BIT = 0x80; // bit 7 of a module's camera mask

    // Once per environment: the masks (cleared), empty link lists and the module centres.
    static void BuildModuleLinks();
    // Appends a link to module iModule's list; false for a bad index on either side.
    static bool AddModuleLink(s32 iModule, s32 iLinked);
    static bool AreLinksLoaded();
    static void MarkLinksLoaded();
    // Drops every module's links (a refused link chunk leaves none).
    static void ClearModuleLinks();
    // True when a equals b or b is in a's link list.
    static bool IsModuleLinked(s32 iA, s32 iB);

    static void SetModuleLinking(bool bOn);
    static bool GetModuleLinking();

    static Tevra_Vector_3 GetModuleCentre(s32 iModule);
    static f32 GetModuleRadius(s32 iModule);
    static bool IsModuleFlaggedOut(s32 iModule);

    // The module holding the point: a hint whose world box holds it wins; else the last one the module tree
    // reports that is not flagged out; -1 for none.
    static s32 IsPointInModule(const Tevra_Vector_3& xPoint, s32 iHint);
    // The module (visible for the current camera) overlapping the box, kept in riLastKnown.
    static bool FindModuleContaining(const Tevra_BoundingBox& xBox, s32& riLastKnown);
    static bool FindModuleForSpawn(const Tevra_Vector_3& xPoint, s32& riLastKnown);
    static bool IsBoxInVisibleModule(const Tevra_BoundingBox& xBox, const s32* piLastKnown);

    // The current camera's visibility bits for every module: from the given module (or the one holding the point,
    // or the camera) and its links, then cut by the frustum.
    static void UpdateModuleIndex(const Tevra_Vector_3* pxPoint, s32* piModule);
    static bool IsCameraInModule(s32 iModule);
    static bool IsModuleInFrustum(s32 iModule);
    static bool IsModuleVisibleInAnyCamera(s32 iModule);
    // The module's bit for the current camera in the visible mask.
    static bool IsModuleVisible(s32 iModule);
    static u8 GetVisibleMask(s32 iModule);
    static u8 GetCameraMask(s32 iModule);

    // ---- Module lists handed to callers ---------------------------------------------------------------------
    static void SetClippingListLength(s32 iLength);
    static void AddToClippingList(s32 iModule);
    // Copies the list (-1 after the last when shorter than 16) and empties it; false when it overflowed.
    static bool GetClippingList(s32* piOut);
    static void AddToShapeModuleList(s32 iModule);
    static bool GetShapeModuleList(s32* piOut);

    // ---- Drawing the level ------------------------------------------------------------------------------------
    // The environment renderer registers its single entry here; RenderEnvironment calls it (false when none).
    using EnvironmentRenderFunction = bool (*)();
    static void SetEnvironmentRenderer(EnvironmentRenderFunction pfnRender);
    static bool RenderEnvironment();

    // Free every tree, the leaf table and the records with their meshes and links.
    static void Reset();
    static void Shutdown();

private:
    template <class F> static void ModuleThunk(s32 iModule, void* pUser)
    {
        (*static_cast<std::remove_reference_t<F>*>(pUser))(iModule);
    }
    template <class F> static void PolygonThunk(u32 uPolygon, void* pUser)
    {
        (*static_cast<std::remove_reference_t<F>*>(pUser))(uPolygon);
    }
};
