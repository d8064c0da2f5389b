#pragma once
// GLYNT_Entity_NetworkFPSPlayer: the client half of a player's movement. The local player's controller derives
// from it and answers its input questions (the pure operations below); each frame it turns the controls into a
// movement command (GLYNT_PlayerCommand) and sends it to the player's server half.
//
// In a local game the frame's command goes to the server half as it is (TEVRA_MSG_CLIENTUPDATE, 39) and is
// applied there at once. With internet play the client samples a command about 30 times a second, moves its own
// copy of the body at once (prediction) by the same movement rules the host uses, keeps the commands in a ring of
// 32 packages of at most 4 commands, and sends a package every 0.1 s carrying its own commands and those of the
// two packages before it, so that one or two lost packages are made good by the next. The host answers each
// package: an acknowledgement (68) or a correction (69); on a correction the copy is put where the host had it
// and every later command kept in the ring is replayed. With no answer for 2 s the prediction stands still while
// the commands still go out.

#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Player.h"

class Tevra_Dynamic_Object;
class Tevra_PosAndOriInterpolator;

// One slot of the ring.
struct GLYNT_PlayerUpdatePackage
{
    f32 m_fTime = 0.0f;            // the clock when the slot was started
    Tevra_Vector_3 m_xPosition;    // the predicted body position when the package was sent
    Tevra_Vector_3 m_xDriveVelocity; // and its drive velocity, which a correction does not carry
    u16 m_usNumCommands = 0;
    u16 m_usSequence = 0;
    bool m_bHasBeenSent = false;
    GLYNT_PlayerCommand m_axCommands[4];
};

class GLYNT_Entity_NetworkFPSPlayer : public Tevra_NetworkPlayer
{
public:
    static constexpr u32 NUM_UPDATE_PACKAGES = 32;
    static constexpr f32 COMMAND_INTERVAL = 1.0f / 30.0f;
    static constexpr f32 SEND_INTERVAL = 0.1f;
    static constexpr f32 VALIDATION_TIMEOUT = 2.0f;
    static constexpr u32 MAX_REPLAYED_PACKAGES = 30;
    static constexpr f32 CORRECTION_MATCH_DISTANCE_SQUARED = 0.000001f;
    static constexpr f32 SAMPLE_LEAD = 0.015f;
    static constexpr f32 PITCH_LIMIT = 1.3f;
    static constexpr f32 PITCH_LIMIT_INPUT_DISABLED = 1.4f;

    GLYNT_Entity_NetworkFPSPlayer();
    ~GLYNT_Entity_NetworkFPSPlayer() override;

    // Frees what there is, then with internet play makes the ring and the prediction body.
    virtual void Initialise();
    virtual void Release();
    // On spawn: Initialise and every clock and timer from now; not active.
    virtual void Reset();
    // Places the prediction body and the player's renderable (null: keep that one's own).
    virtual void Teleport(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation);

    // ---- Supplied by the controller --------------------------------------------------------------------------
    virtual bool IsInputDisabled() = 0;
    virtual void GetMoveAxes(f32& rfWalk, f32& rfStrafe) = 0;
    virtual void GetLookAxes(f32& rfA, f32& rfB) = 0;
    virtual bool IsLookInverted() = 0;
    virtual bool ConsumeJumpRequest() = 0;
    virtual bool IsLeaning() = 0;
    virtual bool IsZoomed() = 0;
    virtual bool GetButton5() = 0;
    virtual Tevra_PosAndOriInterpolator* GetClientInterpolator() { return nullptr; }
    virtual void LinkInterpolatorToBody();
    virtual void ConvertLookToAngles(f32& rfDPitch, f32& rfDYaw, f32 fA, f32 fB, bool bFlag) = 0;
    virtual void AddAngleOffsets(f32& rfDPitch, f32& rfDYaw) = 0;
    virtual void ClampPitch();

    // Once per frame, from the controller (the entity's own per-frame update stays as it is).
    using Tevra_NetworkPlayer::Update;
    void Update(bool bFlag);
    // The host's answers (68 and 69), with their sent times.
    void HandleAck(f32 fSentTime);
    void HandleCorrection(const u8* pucData, u32 uSize, f32 fSentTime);
    // 68 and 69 from the host; anything else goes to the entity.
    bool HandleMessage(Tevra_Message* pxMessage) override;

    void SetActive(bool bActive);
    bool IsActive() const { return m_bActive; }
    s32 GetPosture() const { return m_iPosture; }
    void SetPosture(s32 iPosture) { m_iPosture = iPosture; }
    f32 GetPitch() const { return m_fPitch; }
    f32 GetYaw() const { return m_fYaw; }
    void SetAngles(f32 fPitch, f32 fYaw)
    {
        m_fPitch = fPitch;
        m_fYaw = fYaw;
    }
    bool IsZoomedByReplay() const { return m_bZoomed; }
    const GLYNT_PlayerCommand& GetCommand() const { return m_xCommand; }
    Tevra_Dynamic_Object* GetPredictionBody() const { return m_pxPredictionBody; }
    const GLYNT_PlayerUpdatePackage* GetUpdatePackage(u32 uIndex) const;
    u32 GetRingIndex() const { return m_uRingIndex; }

protected:
    // Sends a message of movement to the player's server half (To = From = the player).
    virtual void SendToServerHalf(u16 uMessageId, const u8* pucData, u32 uSize, f32 fSentTime, bool bStampTime);

    // One sampled command (predicted at once) and the sending of the current package; Update runs them on their
    // timers.
    void CommandStep(bool bSend);
    void SendPackage();

private:
    void BuildCommand();
    void RefreshShape();
    void PredictCommand(const GLYNT_PlayerCommand& xCommand);
    void LinkToServerBody();

    s32 m_iPosture = 0;
    bool m_bZoomed = false;
    bool m_bActive = false;
    f32 m_fPitch = 0.0f;
    f32 m_fYaw = 0.0f;
    GLYNT_PlayerCommand m_xCommand;
    f32 m_fCommandTimer = COMMAND_INTERVAL;
    f32 m_fLastCommandTime = 0.0f;
    f32 m_fSendTimer = SEND_INTERVAL;
    u32 m_uRingIndex = 0;
    GLYNT_PlayerUpdatePackage* m_pxUpdatePackageStorage = nullptr;
    f32 m_fLastAckTime = 0.0f;
    f32 m_fLastValidationTime = 0.0f;
    Tevra_Dynamic_Object* m_pxPredictionBody = nullptr;
    f32 m_fStepTimer = 0.0f;
    f32 m_fAirborneTime = 0.0f;
    f32 m_fLandingTimer = 0.0f;
};
