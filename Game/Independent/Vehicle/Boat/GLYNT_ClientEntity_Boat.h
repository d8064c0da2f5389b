#pragma once
// GLYNT_ClientEntity_Boat: a boat on every machine. It shows the moving animations while the boat goes faster than
// 1 m/s and the resting ones otherwise, each set once per change (a speedboat and its driver: "eboat_forward" with
// "human_special_eboat_drive", "eboat_rest" with "human_stand_rest_ohwn"; the target: "target_rest", resting as
// "target_down_rest" once shot down, and "target_death" as it goes down), and crossfades its engine loop (3006
// running, 3017 off; radii 6 and 20) with the host's engine flag.
//
// Records: the helicopter's layouts (GLYNT_HelicopterRecords.h); a record of another size or with values out of
// range is refused with a report.

#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"

class GLYNT_SoundLoopTransitionHandler;
struct GLYNT_Helicopter_UpdateData;

class GLYNT_ClientEntity_Boat : public GLYNT_ClientEntity_Vehicle
{
public:
    static constexpr s32 SOUND_ENGINE_ON = 3006;
    static constexpr s32 SOUND_ENGINE_OFF = 3017;
    static constexpr f32 ENGINE_CROSSFADE = 0.2f;
    static constexpr f32 MOVING_SPEED_SQUARED = 1.0f;
    static constexpr f32 PROMPT_SECONDS = 3.0f;
    static constexpr s32 MAP_ICON = 3;

    GLYNT_ClientEntity_Boat();
    ~GLYNT_ClientEntity_Boat() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);
    static GLYNT_ClientEntity_Boat* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ClientEntity_Boat>& GetList();

    // ---- Vehicle and actor ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    s32 GetTeam() override;
    s32 GetMapIcon() const override { return MAP_ICON; }
    void UpdateAnimationState() override;
    void OnDestroyed() override;
    void Destroy() override;

    bool IsExitPromptShown() const;
    s32 GetType() const { return m_eBoatType; }
    bool IsEngineOn() const { return m_bEngineOn; }
    // True while the moving animations are set.
    bool IsShownMoving() const { return m_bRestPending; }
    // The animation last set on the boat (its name), for the run reports.
    const char* GetShownAnimation() const { return m_pcShownAnimation; }
    u32 GetAnimationChanges() const { return m_uAnimationChanges; }
    const GLYNT_SoundLoopTransitionHandler* GetEngineLoop() const { return m_pxEngineLoop; }

private:
    void SetUpSkin(s32 iType);
    void ApplyUpdate(const GLYNT_Helicopter_UpdateData& xData, f32 fTime);
    void SetEngineSound(bool bOn);
    void ApplyAnimations(bool bMoving);
    void SetAnimation(Tevra_Animation* pxAnimation, const char* pcName, bool bLoop);

    s32 m_eBoatType = 0;
    bool m_bExitAllowed = true;
    bool m_bRestPending = true;
    f32 m_fPromptUntil = 0.0f;
    bool m_bEngineOn = false;
    bool m_bEngineKnown = false;
    GLYNT_SoundLoopTransitionHandler* m_pxEngineLoop = nullptr;
    Tevra_Animation* m_pxDriver = nullptr;
    const char* m_pcShownAnimation = "";
    u32 m_uAnimationChanges = 0;
    bool m_bListed = false;
};
