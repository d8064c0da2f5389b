#pragma once
// Tevra_EntityShape: what a client entity shows of itself, a shape of the shape store or an animated skin, placed
// in the world. The entity holds this record of what it wants shown, and the drawn instance behind it is kept
// through hooks that the start-up installs as the renderer starts (Tevra_EntityShapeHooks, Tevra_EngineLinks). The instance is made the first time the entity is drawn or tested against a line, and from then on
// follows each change; without the hooks (a server, a tool) none is made and nothing is drawn.
//
// Render flags are the shape instance's: 0x1 lit flat by the own colour, 0x2 no planar shadow, 0x40 seen whatever
// its level modules, 0x80 lit flat in mid grey.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_ShapeInstance;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

class Tevra_EntityShape
{
public:
    static constexpr u8 RENDER_FLAGS = 0x1 | 0x2 | 0x40 | 0x80;

    // What the renderer supplies. Every hook is needed; a table with one missing is refused.
    struct Hooks
    {
        Tevra_ShapeInstance* (*pfnCreate)() = nullptr;
        void (*pfnDestroy)(Tevra_ShapeInstance* pxInstance) = nullptr;
        void (*pfnSetShape)(Tevra_ShapeInstance& rxInstance, u32 uShapeID) = nullptr;
        void (*pfnSetSkinAndAnimation)(Tevra_ShapeInstance& rxInstance, u32 uSkinID, u32 uAnimID, u32 uAnimFlags) = nullptr;
        void (*pfnSetAnimation)(Tevra_ShapeInstance& rxInstance, u32 uAnimID, u32 uAnimFlags, f32 fTweenTime) = nullptr;
        void (*pfnSetTextureAnimation)(Tevra_ShapeInstance& rxInstance, u8 ucSequence, f32 fSpeed) = nullptr;
        void (*pfnSetTransform)(Tevra_ShapeInstance& rxInstance, const Tevra_Vector_3& xPosition,
                                const Tevra_Matrix& xOrientation) = nullptr;
        void (*pfnForgetModule)(Tevra_ShapeInstance& rxInstance) = nullptr;
        void (*pfnSetLook)(Tevra_ShapeInstance& rxInstance, u8 ucRenderFlags, u32 uColour, f32 fOpacity) = nullptr;
        // False for a shape the store flags as never drawn.
        bool (*pfnIsDrawable)(const Tevra_ShapeInstance& rxInstance) = nullptr;
        void (*pfnRender)(Tevra_ShapeInstance& rxInstance) = nullptr;
        bool (*pfnTestLineOfSight)(Tevra_ShapeInstance& rxInstance, const Tevra_Vector_3& xPosition,
                                   const Tevra_Matrix& xOrientation, const Tevra_LOS_Query& xQuery,
                                   Tevra_LOS_Result& rxResult) = nullptr;
    };
    // Clearing stops new instances being made; those made already are still freed through the table.
    static bool SetHooks(const Hooks& xHooks);
    static void ClearHooks();
    static bool HasHooks();

    Tevra_EntityShape() = default;
    ~Tevra_EntityShape();
    Tevra_EntityShape(const Tevra_EntityShape&) = delete;
    Tevra_EntityShape& operator=(const Tevra_EntityShape&) = delete;

    // A plain shape (0 for none).
    void SetShape(u32 uShapeID);
    // An animated skin playing the animation with the flags from its start.
    void SetSkinAndAnimation(u32 uSkinID, u32 uAnimID, u32 uAnimFlags);
    // A new primary animation for the skin shown.
    void SetAnimation(u32 uAnimID, u32 uAnimFlags, f32 fTweenTime);
    void SetTextureAnimation(u8 ucSequence, f32 fSpeed);
    void SetTransform(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    // The entity started moving: its level module is looked for again when it is next drawn.
    void ForgetModule();
    void SetLook(u8 ucRenderFlags, u32 uColour, f32 fOpacity = 1.0f);

    u32 GetShapeID() const { return m_uShapeID; }
    u32 GetSkinID() const { return m_uSkinID; }
    bool IsAnimated() const { return m_uSkinID != 0; }
    bool HasSomethingToShow() const { return m_uShapeID != 0 || m_uSkinID != 0; }
    bool IsPlaced() const { return m_bPlaced; }
    u8 GetRenderFlags() const { return m_ucRenderFlags; }
    f32 GetOpacity() const { return m_fOpacity; }
    // The instance behind it, made on demand (null without the hooks or with nothing to show).
    Tevra_ShapeInstance* GetInstance();
    bool HasInstance() const { return m_pxInstance != nullptr; }

    // Draws it where it was last placed; nothing when unplaced, empty, flagged never drawn or without the hooks.
    void Render();
    // The line against what is shown at the place given; false without an instance.
    bool TestLineOfSight(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                         const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult);

private:
    void ApplyAll();

    const Hooks* m_pxHooks = nullptr;
    Tevra_ShapeInstance* m_pxInstance = nullptr;
    u32 m_uShapeID = 0;
    u32 m_uSkinID = 0;
    u32 m_uAnimID = 0;
    u32 m_uAnimFlags = 0;
    u32 m_uColour = 0;
    f32 m_fOpacity = 1.0f;
    f32 m_fTextureAnimSpeed = 1.0f;
    u8 m_ucTextureAnimSequence = 0;
    u8 m_ucRenderFlags = 0;
    bool m_bTextureAnimationSet = false;
    bool m_bPlaced = false;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
};
