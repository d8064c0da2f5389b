#pragma once
// GLYNT_ServerEntity_NetworkFPSPlayer: the server half of a player's movement. The server player derives from
// it; it applies the player's commands to the player's body in the dynamics world by the movement rules
// (GLYNT_PlayerMovement.h).
//
// In a local game each frame's command arrives as a direct command (TEVRA_MSG_CLIENTUPDATE, 39): it sets the
// posture, the flags and the drive velocity, and the ordinary dynamics update moves the body. With internet play
// the client predicts and sends packages of commands (TEVRA_MSG_PLAYER_UPDATEPACKAGE, 67) every 0.1 s; the host
// replays every command on the body for the command's duration, compares where the body ends with where the
// client says it is, and answers with an acknowledgement (68) or a correction (69). The client's position is
// only compared, never taken.
//
// What a client cannot do through it: move a player that is not its own (39 and 67 are taken only from the
// player's own machine); run its player faster than the host's clock (the command time replayed is limited by
// the game time that passed on the host, with a small bank for packages that arrive in bursts; the rest is
// dropped and reported); pass a package whose size disagrees with its counts; or push the package order and the
// predictor's samples into the future (its sent time is limited to a little ahead of the host's clock). What is
// refused from another machine gets the rate-limited report of remote input: a client cannot raise an assertion
// on the host through its movement.

#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_Collision_Object;
class Tevra_Dynamic_Object;
class Tevra_PosAndOriInterpolator;

class GLYNT_ServerEntity_NetworkFPSPlayer : public virtual Tevra_Entity_Server
{
public:
    static constexpr f32 ACKNOWLEDGE_DISTANCE_SQUARED = 0.02f;
    static constexpr u16 NO_SEQUENCE = 65535;
    static constexpr u32 MISSED_RUNS_LIMIT = 10;     // a jump of the sequence this large replays no missed run
    static constexpr f32 COMMAND_TIME_BANK = 0.5f;   // host game time a player may have in hand, in seconds
    static constexpr f32 SENT_TIME_LEAD = 0.5f;      // how far ahead of the host's clock a package may say it is
    static constexpr u32 CLIENT_UPDATE_HOLD_MS = 5000;

    GLYNT_ServerEntity_NetworkFPSPlayer();
    ~GLYNT_ServerEntity_NetworkFPSPlayer() override;

    // ---- Supplied by the server player ---------------------------------------------------------------------
    virtual bool CanChangePosture(s32 iPosture) = 0;
    virtual void ChangePosture(s32 iPosture) = 0;
    virtual void SetZoomed(bool bZoomed) = 0;
    virtual Tevra_PosAndOriInterpolator* GetPosPredictor() { return m_pxPosPredictor; }
    // With internet play the commands move the body (made so at construction).
    bool IsMovedByCommands() const { return m_pxPosPredictor != nullptr; }
    // Gives the predictor the body's shape and block, so its guesses do not pass into walls.
    virtual void LinkPredictorToBody();
    virtual void ProcessCommandActions(const GLYNT_PlayerCommand& xCommand) = 0;
    virtual bool IsZoomed() const { return m_bZoomed; }
    virtual bool GetButton5Flag() const { return m_bButton5; }

    // 39 and 67 from the player's own machine; anything else goes to the server entity.
    bool HandleMessage(Tevra_Message* pxMessage) override;

    // A checkpoint keeps the posture (one 32-bit word).
    u32 GetChunkBufferSize() const override { return 4; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // ---- Commands --------------------------------------------------------------------------------------------
    // Posture, zoom and button 5 from the buttons, then the body's drive velocity.
    void ApplyCommand(const GLYNT_PlayerCommand& xCommand);
    // A package of commands (internet play only), its sent time the message's. False when it was refused or
    // ignored; another machine's refusals are reported at a limited rate, never with an assertion.
    bool ProcessPackage(const Tevra_Message& xMessage);

    // ---- What other machines see ---------------------------------------------------------------------------
    // Internet play: the body's position when dead, else the predictor's lagged position. False outside it.
    bool GetPredictedPosition(Tevra_Vector_3& rxPosition);
    void ResetPredictor(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    void ResetInternetPlay();
    // A dead player's body falls on by one game frame (internet play only).
    void ApplyDeathStep();
    // A body the dynamics world moves (not one the commands move themselves): its airborne time and slow-downs
    // follow it frame by frame.
    void UpdateBodyTimers(f32 fFrameTime);
    bool IsClientUpdateDue() const;
    void MarkClientUpdateSent();

    // ---- The body and health -------------------------------------------------------------------------------
    // The body the commands move: the one CreateBody made, or the one the deriving entity already has.
    virtual Tevra_Dynamic_Object* GetDynamicObject() const { return m_pxDynamicObject; }
    // Allocates the player's moving body at the place (with the shape, or the default box).
    Tevra_Dynamic_Object* CreateBody(const Tevra_Vector_3& xPosition, Tevra_Collision_Object* pxShape);
    // A dead player sends no commands that count; its body only falls on.
    virtual bool IsDead() const { return false; }

    s32 GetPosture() const { return m_iPosture; }
    u16 GetLastSequence() const { return m_uLastSequence; }
    f32 GetCommandTimeAllowance() const { return m_fCommandTimeAllowance; }
    f32 GetStepTimer() const { return m_fStepTimer; }
    f32 GetLandingTimer() const { return m_fLandingTimer; }

protected:
    // Whether the message may command this entity: for a player, only its own machine.
    virtual bool MayCommand(const Tevra_Message& xMessage) const;
    // Sends the acknowledgement or correction to the machine of the player (To 3, From the player).
    virtual void SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize);

private:
    void ApplyRun(const Tevra_Message& xMessage, const GLYNT_PlayerCommand* pxCommands, u32 uCount, bool& rbReported);
    void RefillAllowance();

    f32 m_fStepTimer = 0.0f;
    f32 m_fAirborneTime = 0.0f;
    f32 m_fLandingTimer = 0.0f;
    s32 m_iPosture = 0;
    bool m_bZoomed = false;
    bool m_bButton5 = false;
    f32 m_fLastPackageTime = 0.0f;
    u16 m_uLastSequence = NO_SEQUENCE;
    bool m_bHold = false;
    bool m_bPackageSinceLastUpdate = true;
    u32 m_uLastClientUpdateMs = 0;
    bool m_bSkipSwimUpdate = false;
    Tevra_PosAndOriInterpolator* m_pxPosPredictor = nullptr;
    f32 m_fCommandTimeAllowance = 0.0f;
    f32 m_fAllowanceTime = 0.0f; // the host's game time when the allowance was last refilled
    Tevra_Dynamic_Object* m_pxDynamicObject = nullptr;
};
