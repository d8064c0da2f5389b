#pragma once
// Tevra_ShapeInstance: one placed thing in the world, either a shape of the shape store at a position and
// orientation, or an animated skin (the instance then owns its Tevra_Animation). Entities, effects, vehicles and
// weapons own instances and call them to place, test and draw themselves. Camera by camera the instance decides
// whether it can be seen (its level modules and the view frustum); it hands its drawing to the sorted render queue
// while that is open and otherwise draws through the platform's object renderer, lit by its own lighting solution.
//
// The shape is looked up by id and looked up again after the shape store has been emptied, so an instance that
// outlives a level's shapes finds none rather than one that is gone.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"

class Tevra_Animation;
class Tevra_Shape;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

class Tevra_ShapeInstance
{
public:
    static constexpr u32 MAX_MODULES = 4;
    static constexpr u16 NO_MODULE = 0xFFFF;

    // Flag bits (m_uFlags).
    static constexpr u32 FLAG_FLAT_COLOUR = 0x01;      // lit flat by the colour; an animation's constant colour
    static constexpr u32 FLAG_NO_SHADOW = 0x02;        // no planar shadow; animation draw flag 0x40000000
    static constexpr u32 FLAG_ENTITY_AMBIENT = 0x20;   // the colour is the entity ambient colour
    static constexpr u32 FLAG_IGNORE_MODULES = 0x40;   // only the frustum decides; animation draw flag 0x20000000
    static constexpr u32 FLAG_MID_GREY = 0x80;         // lit flat in mid grey
    static constexpr u32 FLAG_STATIC_LIGHT_ONLY = 0x100;

    // The colour word handed to an animation: bits 0x0C000000 say the low 24 bits are a flat colour.
    static constexpr u32 ANIMATION_FLAT_COLOUR = 0x0C000000;
    static constexpr u32 ANIMATION_NO_SHADOW = 0x40000000;
    static constexpr u32 ANIMATION_IGNORE_MODULES = 0x20000000;

    Tevra_ShapeInstance();
    explicit Tevra_ShapeInstance(u32 uShapeID);
    virtual ~Tevra_ShapeInstance();
    Tevra_ShapeInstance(const Tevra_ShapeInstance&) = delete;
    Tevra_ShapeInstance& operator=(const Tevra_ShapeInstance&) = delete;

    // A non-zero id turns an animated instance into a shape instance; 0 or an unknown id leaves no shape.
    void SetShape(u32 uShapeID);
    // Makes the instance animated on the skin, playing the animation with the flags (user value -v).
    void SetSkinAndAnimation(u32 uSkinID, u32 uAnimID, u32 uAnimFlags, f32 fValue);
    void SetAnimationFlags(u32 uAnimID, u32 uAnimFlags, f32 fTweenTime);
    void SetAnimationAtTime(u32 uAnimID, u32 uAnimFlags, f32 fEndTime, f32 fTweenTime, f32 fStartTime);
    // Takes the animation (the current one is deleted).
    void ReplaceAnimation(Tevra_Animation* pxAnimation);
    void SetParentAnimation(Tevra_Animation* pxParent);

    bool HasShapeData() const;
    // The shape's id, or for an animated instance its skin's name hash; 0 with neither.
    u32 GetShapeId() const;
    // The shape shown; null for an animated or empty instance, or when the store no longer holds it.
    Tevra_Shape* GetShape() const;
    Tevra_Animation* GetAnimation() const { return m_pxAnimation; }
    Tevra_Animation* GetParentAnimation() const { return m_pxParentAnimation; }

    void SetTransform(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    const Tevra_Vector_3& GetPosition() const { return m_xPos; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    const Tevra_BoundingBox& GetWorldBounds() const { return m_xRotatedDisplacedBB; }

    // The modules the world bounds overlap (up to four; more leaves no list, and visibility then asks the module
    // system per camera).
    void UpdateModuleList();
    void ClearModuleList();
    void ClearModuleIndex() { m_iModuleIndex = -1; }
    bool HasModuleList() const { return m_auModules[0] != NO_MODULE; }
    const u16* GetModuleList() const { return m_auModules; }
    bool IsInVisibleModule() const;
    bool IsInFrustum() const;

    bool TestLineOfSight(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                         const Tevra_LOS_Query* pxInput, Tevra_LOS_Result* pxOutput);
    bool GetMarkerPoint(u32 uMarkerHash, Tevra_Vector_3* pxPoint, Tevra_Matrix* pxOrientation) const;
    s32 GetTextureIndex() const;

    void SetColour(u8 ucRed, u8 ucGreen, u8 ucBlue, u8 ucAlpha);
    void SetColour(u32 uColour);
    void UseEntityAmbientColour() { m_uFlags |= FLAG_ENTITY_AMBIENT; }
    u32 GetColour() const { return m_uColour; }
    void SetTextureAnimSequence(s32 iSequence);
    void SetTextureAnimSpeed(f32 fSpeed);

    // The instance's lighting into Tevra_Lighting_Solution::s_xCurrentLighting.
    void ComputeLighting();
    void InvalidateLighting() { m_xLightingSolution.InvalidateLighting(); }
    const Tevra_Lighting_Solution& GetLightingSolution() const { return m_xLightingSolution; }

    // Mask 0: the cameras that see the instance are worked out here.
    void Render(u32 uCameraMask);
    // The cameras of the table that see the instance (bit i for camera i); the current camera changes as it goes.
    u32 BuildCameraMask();
    // The colour word a shape is drawn with: alpha (opacity x 255, rounded to even) over the colour.
    u32 GetDrawColour() const;

    f32 m_fOpacity = 1.0f;
    u32 m_uFlags = FLAG_ENTITY_AMBIENT;
    Tevra_Guid m_uOwnerGUID = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uExclusiveCameraGUID = TEVRA_GUID_UNREGISTERED;

private:
    void DeleteAnimation();

    u32 m_uShapeID = 0;
    mutable Tevra_Shape* m_pxTheShape = nullptr;
    mutable u32 m_uShapeGeneration = 0;
    Tevra_Animation* m_pxAnimation = nullptr;
    Tevra_Animation* m_pxParentAnimation = nullptr;
    s32 m_iModuleIndex = -1;
    u16 m_auModules[MAX_MODULES] = {NO_MODULE, NO_MODULE, NO_MODULE, NO_MODULE};
    Tevra_BoundingBox m_xRotatedDisplacedBB;
    Tevra_Vector_3 m_xPos;
    Tevra_Matrix m_xOrientation;
    u32 m_uColour = 0;
    Tevra_Lighting_Solution m_xLightingSolution;
};
