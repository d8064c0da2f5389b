#pragma once
// Tevra_ClientEntity_Glass (classification 6): the client half of a glass pane. It takes its pane from its create
// data or, on message 54, from the server glass of the same GUID on this machine; draws the tinted, textured quad
// for every camera that sees it (through the sorted queue while that is open); answers line tests against a thin
// box; and on a smash (9) or an impulse break (53) plays the glass-smash sound, hands the pane to the glass-smash
// effect and goes. Damage reported by the server does nothing here: the shattering comes only from 9 and 53.
//
// The effect and the drawing of the quad belong to the effects and the renderer, which install them as hooks;
// without them a smash still plays its sound and removes the pane, and nothing is drawn.
//
// Messages (from the host; a size other than the record's is refused with a report): 9, 52 (nothing here), 53, 54;
// the rest go to the static object.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Glass/Tevra_GlassRecord.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"

class Tevra_ClientEntity_Glass : public virtual Tevra_ClientEntity_StaticObject
{
public:
    static constexpr const char* SMASH_SOUND_NAME = "Tevra_Glass";
    static constexpr f32 LOS_THICKNESS = Tevra_GlassPane::LOS_THICKNESS;

    struct Hooks
    {
        // The glass-smash effect: shards of the pane thrown from the point (pane coordinates u, v) in the direction;
        // the whole pane, or from the point.
        void (*pfnSmashEffect)(const Tevra_ClientEntity_Glass& rxGlass, f32 fStrength, f32 fU, f32 fV,
                               const Tevra_Vector_3& xDirection, bool bWholePane) = nullptr;
        // Draws the quad for the cameras of the mask.
        void (*pfnDrawPane)(const Tevra_ClientEntity_Glass& rxGlass, u32 uCameraMask) = nullptr;
    };
    // The hooks are copied; an installer changes its own and keeps the others'.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    Tevra_ClientEntity_Glass();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The glass record; false (nothing applied) for another version or data cut short.
    bool ReadCreateData(Tevra_RecordReader& rxReader) override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;
    void OnDestroyed() override {}

    virtual void DrawPane(u32 uCameraMask);

    // The pane, value, tint and corners' texture coordinates of the server glass of this GUID on this machine, when
    // there is one; the derived data is worked out again either way.
    void CopyFromServer();
    // The pane and the rest at once, with the derived data.
    void SetRecord(const Tevra_GlassRecord& xRecord);

    const Tevra_GlassPane& GetPane() const { return m_xPane; }
    u32 GetColour() const { return m_uColour; }
    s32 GetTexture() const { return m_iTexture; }
    s32 GetGlassValue() const { return m_iGlassValue; }
    f32 GetU(u32 uCorner) const { return m_afU[uCorner & 3]; }
    f32 GetV(u32 uCorner) const { return m_afV[uCorner & 3]; }
    const Tevra_Vector_3& GetCentre() const { return m_xCentre; }
    f32 GetRadius() const { return m_fRadius; }
    const Tevra_BoundingBox& GetBoundingBox() const { return m_xBoundingBox; }
    // The cameras (a bit each) that saw the pane when it was last rendered.
    u32 GetLastCameraMask() const { return m_uLastCameraMask; }

    // What the sorted queue calls for a queued pane.
    static Tevra_Vector_3 QueuedGlassCentre(const void* pGlass);
    static void DrawQueuedGlass(void* pGlass, u32 uCameraMask);

private:
    void Shatter(f32 fStrength, f32 fU, f32 fV, const Tevra_Vector_3& xDirection, bool bWholePane);
    void TakeTexture(const Tevra_String& xName);
    void RecomputeDerivedData();

    Tevra_GlassPane m_xPane;
    f32 m_afU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    f32 m_afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    u32 m_uColour = Tevra_GlassRecord::DEFAULT_COLOUR;
    s32 m_iTexture = -1;
    s32 m_iGlassValue = 1;
    Tevra_Vector_3 m_xCentre;
    f32 m_fRadius = 0.0f;
    Tevra_BoundingBox m_xBoundingBox;
    s32 m_iModule = -1;
    u32 m_uLastCameraMask = 0;
};
