/*
 * Turns the movement commands in a player's messages into motion of his body in the dynamics
 * world. HandleMessage checks the sender and sends a lone command straight to ApplyCommand, which
 * sets the drive velocity and leaves the moving to the dynamics update. A package goes to
 * ProcessPackage, which plays its runs through ApplyRun, moves the body there and then, answers
 * the client and feeds the predictor. The predictor pointer doubles as the mark of internet play,
 * so it decides which path works. The step, airborne and landing timers are shared by the command,
 * death and frame-update paths.
 */
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"

#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovement.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovementMessages.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
using Flag = Tevra_Dynamic_Object;
// Both flags must be on a body that packages move. Without the exclusion the ordinary dynamics
// update would move the body a second time, on top of what ApplyRun has already moved it.
constexpr u16 PACKAGE_BODY_FLAGS = Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE | Flag::FLAG_STEP_UP;

Tevra_Quat OrientationOf(const Tevra_Dynamic_Object& rxBody)
{
    Tevra_Quat xQuat;
    xQuat.FromMatrix(rxBody.GetOrientation());
    return xQuat;
}

// Gives 0 while no frame rate is known, which avoids a division by zero; at 20 frames a second it
// gives 0.05.
f32 AverageFrameSeconds()
{
    const f32 fRate = Tevra_Timers::GetAverageFrameRate();
    return fRate > 0.0f ? 1.0f / fRate : 0.0f;
}
} // namespace

GLYNT_ServerEntity_NetworkFPSPlayer::GLYNT_ServerEntity_NetworkFPSPlayer()
{
    // Internet play is asked about here once. The later methods test the pointer instead, so an
    // object built outside internet play refuses packages for its whole life.
    if (IsInternetPlay())
        m_pxPosPredictor = TEVRA_NEW Tevra_PosAndOriInterpolator();
    m_uLastClientUpdateMs = Tevra_Timers::GetMSecsSinceStart();
    // The allowance starts counting from now; left at 0, the first refill would credit all the
    // game time since the start and fill the bank at once.
    m_fAllowanceTime = Tevra_Timers::GetGameTime();
}

GLYNT_ServerEntity_NetworkFPSPlayer::~GLYNT_ServerEntity_NetworkFPSPlayer()
{
    TEVRA_DELETE(m_pxPosPredictor);
    // Only a block held in this class's own pointer is freed here. A body that a deriving entity
    // returns from its own GetDynamicObject is not touched.
    if (m_pxDynamicObject)
        Tevra_Dynamics_System::FreeBlock(m_pxDynamicObject);
}

Tevra_Dynamic_Object* GLYNT_ServerEntity_NetworkFPSPlayer::CreateBody(const Tevra_Vector_3& xPosition,
                                                                      Tevra_Collision_Object* pxShape)
{
    Tevra_Dynamics_System::AllocateBlock(m_pxDynamicObject, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    // The allocation can leave the pointer null, so a caller must be ready for a null body.
    if (!m_pxDynamicObject)
        return nullptr;
    if (pxShape)
        m_pxDynamicObject->SetCollisionObject(pxShape);
    m_pxDynamicObject->SetFlag(Flag::FLAG_STEP_UP, true);
    m_pxDynamicObject->SetPosition(xPosition);
    return m_pxDynamicObject;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_NetworkFPSPlayer::MayCommand(const Tevra_Message& xMessage) const
{
    // Goes by the machine that sent the message, compared with this entity's guid. An entity
    // commanded by a player with another guid has to override it.
    return Tevra_Network_SenderCheck::IsSenderPlayer(xMessage, GetGuid());
}

bool GLYNT_ServerEntity_NetworkFPSPlayer::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE && uMessageId != TEVRA_MSG_PLAYER_UPDATEPACKAGE)
        return Tevra_Entity_Server::HandleMessage(pxMessage);

    // Refusals of another machine's messages are reported at a limited rate; one made here is this program's
    // fault and raises an assertion.
    if (!MayCommand(*pxMessage))
    {
        // A refused message still counts as handled, so it does not go on to the base entity's
        // handler.
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "movement message refused: not from that player's machine");
        return true;
    }
    if (uMessageId == TEVRA_MSG_PLAYER_UPDATEPACKAGE)
    {
        ProcessPackage(*pxMessage);
        return true;
    }
    GLYNT_PlayerCommand xCommand;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    // The size must match exactly, so a command with extra bytes is refused as well as a short
    // one, and nothing of it is applied.
    if (pxMessage->GetDataSize() != GLYNT_PlayerCommand::SIZE || !xCommand.Read(xReader))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "direct command of the wrong size refused");
        return true;
    }
    ApplyCommand(xCommand);
    return true;
}

// The body is copied byte by byte into the new message; an acknowledgement passes null data with
// size 0 and skips the copy. When no message can be made, the answer is silently dropped.
void GLYNT_ServerEntity_NetworkFPSPlayer::SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!pxMessage)
        return;
    if (uSize > 0)
    {
        u8* pucTarget = static_cast<u8*>(pxMessage->GetData());
        for (u32 u = 0; u < uSize; ++u)
            pucTarget[u] = pucData[u];
    }
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void GLYNT_ServerEntity_NetworkFPSPlayer::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_iPosture;
}

void GLYNT_ServerEntity_NetworkFPSPlayer::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iPosture = 0;
    rxCursor >> iPosture;
    // A failed read or a posture outside 0 to 2 leaves the present posture as it was.
    if (!rxCursor.HasFailed() && iPosture >= 0 && iPosture <= 2)
        m_iPosture = iPosture;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_NetworkFPSPlayer::ApplyCommand
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NetworkFPSPlayer::ApplyCommand(const GLYNT_PlayerCommand& xCommand)
{
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    // The actions run before the posture and zoom below are taken over, so m_bZoomed and
    // m_iPosture still hold the previous command's state while they run.
    ProcessCommandActions(xCommand);
    s32 iPosture = 0;
    // Crouch wins when both buttons are held: crouch and prone together give 1, prone alone 2,
    // neither 0.
    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_CROUCH))
        iPosture = 1;
    else if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_PRONE))
        iPosture = 2;
    m_bZoomed = xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_ZOOMED);
    m_bButton5 = xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_5);
    SetZoomed(m_bZoomed);
    // A posture that is not allowed now leaves the old one in force, and the rest of the command
    // still counts. The client asks again with each command, so the change happens as soon as it
    // is allowed.
    if (CanChangePosture(iPosture))
    {
        ChangePosture(iPosture);
        m_iPosture = iPosture;
    }
    // Comes last so that it works with the posture just set. It only prepares the motion: the body
    // moves later, in ApplyRun for a package or in the dynamics update for a direct command.
    ComputeCommandVelocity(&xCommand, pxBody, m_fStepTimer, m_fLandingTimer, m_bSkipSwimUpdate);
}

// ---------------------------------------------------------------------------------------------------------------
// The command-time allowance
//   The client says how long each command lasts. The host grants the game time that passed on its own clock,
//   banked up to COMMAND_TIME_BANK so that packages delayed and then arriving together still play whole, and
//   replays no more: a client that claims more time than passed moves no faster than real time.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NetworkFPSPlayer::RefillAllowance()
{
    const f32 fNow = Tevra_Timers::GetGameTime();
    f32 fElapsed = fNow - m_fAllowanceTime;
    // Written as a negated test so that a clock that went back, or a result that is not a number,
    // counts as no time passed.
    if (!(fElapsed > 0.0f))
        fElapsed = 0.0f;
    m_fAllowanceTime = fNow;
    // With 0.3 s in hand and 0.1 s passed the allowance becomes 0.4 s; after a gap of 2 s it would
    // be 2.3 s and is cut to 0.5 s.
    m_fCommandTimeAllowance += fElapsed;
    if (m_fCommandTimeAllowance > COMMAND_TIME_BANK)
        m_fCommandTimeAllowance = COMMAND_TIME_BANK;
}

// Plays one run in order, charging each command's duration to the allowance. The caller must have
// refilled the allowance and made sure that there is a body.
void GLYNT_ServerEntity_NetworkFPSPlayer::ApplyRun(const Tevra_Message& xMessage, const GLYNT_PlayerCommand* pxCommands,
                                                   u32 uCount, bool& rbReported)
{
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    for (u32 u = 0; u < uCount; ++u)
    {
        // Works on a copy, because the frame time may be cut while the package stays as it was
        // received.
        GLYNT_PlayerCommand xCommand = pxCommands[u];
        f32 fSeconds = xCommand.GetFrameTime();
        if (fSeconds > m_fCommandTimeAllowance)
        {
            // Reported once a package: the commands still play, cut to the time the host grants.
            if (!rbReported)
                Tevra_Network_SenderCheck::Refuse(
                    xMessage, "player sent more command time than has passed: the excess is dropped");
            rbReported = true;
            // The frame time is held in whole milliseconds, and the cast rounds down so that the
            // grant is not exceeded: 0.0125 s in hand gives 12. The duration is then read back
            // from the command, so that the charge matches what is played.
            xCommand.m_uFrameTime = static_cast<u8>(m_fCommandTimeAllowance * 1000.0f);
            fSeconds = xCommand.GetFrameTime();
        }
        m_fCommandTimeAllowance -= fSeconds;
        if (m_fCommandTimeAllowance < 0.0f)
            m_fCommandTimeAllowance = 0.0f;

        ApplyCommand(xCommand);
        Tevra_Dynamics_System::SetWorldSelector(1);
        // A command cut to no time still sets posture, zoom and drive velocity through
        // ApplyCommand, but does not move the body.
        if (fSeconds > 0.0f)
            MoveBodyForCommand(pxBody, fSeconds, m_fStepTimer, m_fAirborneTime, m_fLandingTimer);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_NetworkFPSPlayer::ProcessPackage
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_NetworkFPSPlayer::ProcessPackage(const Tevra_Message& xMessage)
{
    // The checks run before any command plays, so a refused or ignored package moves nothing and
    // gets no answer. A dead player's package is dropped without a report, since packages already
    // on their way at his death are normal.
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    if (IsDead())
        return false;
    LinkPredictorToBody();
    if (!m_pxPosPredictor)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "multiple commands only work with internet play");
    if (!pxBody)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "no dyn block for server player");

    GLYNT_PlayerPackageMessage xPackage;
    if (!xPackage.Read(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize()))
        return Tevra_Network_SenderCheck::Refuse(xMessage, "malformed command package refused");
    f32 fSentTime = xMessage.GetSentTime();
    // An infinite sent time would otherwise be cut to fLatest below and pass as a valid one.
    if (!std::isfinite(fSentTime))
        return Tevra_Network_SenderCheck::Refuse(xMessage, "command package without a sent time refused");

    // The body the commands move is kept out of the dynamics world's own update. A body that left it again (a
    // rider who stepped off) is not the package's fault: it is reported and set right, and the package plays.
    if ((pxBody->GetFlags() & PACKAGE_BODY_FLAGS) != PACKAGE_BODY_FLAGS)
        Tevra_Network_SenderCheck::Refuse(xMessage, "not right kind of dyn block");
    pxBody->SetFlags(static_cast<u16>(pxBody->GetFlags() | PACKAGE_BODY_FLAGS));

    // The sent time orders the packages and stamps the predictor: it may not run ahead of this machine's clock.
    const f32 fLatest = Tevra_Timers::GetGlobalTime() + SENT_TIME_LEAD;
    // With the host's clock at 100.0, a sent time of 180 becomes 100.5. The stored last time
    // therefore cannot shut out the player's later packages for more than about half a second.
    if (fSentTime > fLatest)
        fSentTime = fLatest;
    // A duplicate or a package overtaken by a newer one is ignored here, without a report, so that
    // its commands are not played twice.
    if (!(fSentTime > m_fLastPackageTime))
        return false;
    m_fLastPackageTime = fSentTime;

    // One refill serves the whole package: its runs, up to three, draw on the same allowance and
    // share one report.
    RefillAllowance();
    bool bReported = false;
    // Run 0 is the newest, and runs 1 and 2 repeat the two before it in case their packages were
    // lost. If the last sequence was 7 and this one is 10, the difference is 3 and runs 2, 1 and 0
    // play as 8, 9 and 10. The subtraction is made in 32 bits, so a sequence below the last one,
    // as after NO_SEQUENCE, gives a huge number and only run 0 plays.
    const u32 uDifference = static_cast<u32>(xPackage.m_uSequence) - static_cast<u32>(m_uLastSequence);
    if (uDifference < MISSED_RUNS_LIMIT)
    {
        // The older run must play first, because each run starts from where the one before left
        // the body.
        if (uDifference > 2)
            ApplyRun(xMessage, xPackage.m_axCommands[2], xPackage.m_auCounts[2], bReported);
        if (uDifference > 1)
            ApplyRun(xMessage, xPackage.m_axCommands[1], xPackage.m_auCounts[1], bReported);
    }
    m_uLastSequence = xPackage.m_uSequence;
    ApplyRun(xMessage, xPackage.m_axCommands[0], xPackage.m_auCounts[0], bReported);

    const Tevra_Vector_3 xBodyPosition = pxBody->GetPosition();
    const Tevra_Vector_3 xOffset = xBodyPosition - xPackage.m_xPosition;
    // The limit is a squared distance: 0.02 allows the two positions to be about 0.14 apart.
    if (xOffset.MagnitudeSquared() < ACKNOWLEDGE_DISTANCE_SQUARED)
    {
        SendToClientHalf(TEVRA_MSG_PLAYER_POSITIONACK, nullptr, 0);
    }
    else
    {
        GLYNT_PlayerCorrectionMessage xCorrection;
        xCorrection.m_xPosition = xBodyPosition;
        xCorrection.m_xVelocity = pxBody->GetVelocity();
        xCorrection.m_uFlags = pxBody->HasFlag(Flag::FLAG_ON_GROUND) ? GLYNT_PlayerCorrectionMessage::FLAG_ON_GROUND : 0;
        // Names the package that this correction answers, since the client may have sent others by
        // the time it arrives.
        xCorrection.m_uSequence = xPackage.m_uSequence;
        u8 aucBuffer[GLYNT_PlayerCorrectionMessage::SIZE];
        Tevra_RecordWriter xWriter(aucBuffer, sizeof(aucBuffer));
        xCorrection.Write(xWriter);
        SendToClientHalf(TEVRA_MSG_PLAYER_POSITIONCORRECTION, aucBuffer, sizeof(aucBuffer));
    }

    // The ping is in milliseconds. A package sent at 100.0 with a frame of 0.05 s and a ping of 80
    // is stamped 100.13.
    const f32 fPing = static_cast<f32>(Tevra_Network::GetPing(GetGuid())) / 1000.0f;
    m_pxPosPredictor->AddSample(xBodyPosition, OrientationOf(*pxBody),
                                fSentTime + AverageFrameSeconds() + fPing);
    m_bPackageSinceLastUpdate = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Predictor and client updates
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_NetworkFPSPlayer::LinkPredictorToBody()
{
    // Runs again with each package, so the predictor follows a change of body or shape. Without a
    // body it is told of none, which keeps it from holding on to an old shape.
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    Tevra_PosAndOriInterpolator* pxPredictor = GetPosPredictor();
    if (!pxPredictor)
        return;
    if (pxBody)
        pxPredictor->SetCollisionObject(pxBody->GetCollisionObject(), pxBody->GetID());
    else
        pxPredictor->SetCollisionObject(nullptr, Tevra_Dynamic_Object::NO_ID);
}

bool GLYNT_ServerEntity_NetworkFPSPlayer::GetPredictedPosition(Tevra_Vector_3& rxPosition)
{
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    if (!m_pxPosPredictor)
        return false;
    // A dead player's packages are dropped and ApplyDeathStep adds no samples, so the predictor
    // would stay at the place of death while the body falls on.
    if (IsDead() && pxBody)
    {
        rxPosition = pxBody->GetPosition();
        return true;
    }
    Tevra_Vector_3 xVelocity;
    m_pxPosPredictor->GetPositionAndVelocity(rxPosition, xVelocity);
    return true;
}

void GLYNT_ServerEntity_NetworkFPSPlayer::ResetPredictor(const Tevra_Vector_3& xPosition,
                                                         const Tevra_Matrix& xOrientation)
{
    if (m_pxPosPredictor)
        m_pxPosPredictor->Reset(xPosition, xOrientation);
}

// Starts the package stream afresh. The last time of 0 lets the next package in, NO_SEQUENCE keeps
// it from replaying missed runs, and the emptied allowance grants only the time that passes from
// here on. The predictor restarts at the body's present place, so it does not blend from the old
// one.
void GLYNT_ServerEntity_NetworkFPSPlayer::ResetInternetPlay()
{
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    if (!TEVRA_VERIFY(IsInternetPlay(), "ResetInternetPlay called but not internet play") ||
        !TEVRA_VERIFY(m_pxPosPredictor, "no interpolator"))
        return;
    m_bHold = false;
    m_bPackageSinceLastUpdate = true;
    m_uLastSequence = NO_SEQUENCE;
    m_uLastClientUpdateMs = Tevra_Timers::GetMSecsSinceStart();
    m_fLastPackageTime = 0.0f;
    m_fStepTimer = 0.0f;
    m_fCommandTimeAllowance = 0.0f;
    m_fAllowanceTime = Tevra_Timers::GetGameTime();
    if (pxBody)
    {
        pxBody->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
        ResetPredictor(pxBody->GetPosition(), pxBody->GetOrientation());
    }
}

void GLYNT_ServerEntity_NetworkFPSPlayer::ApplyDeathStep()
{
    Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    if (!m_pxPosPredictor || !TEVRA_VERIFY(IsDead(), "IsDead()") || !pxBody)
        return;
    // Clears what the last command left, so that the body does not walk on after death.
    pxBody->SetDriveVelocity(Tevra_Vector_3());
    MoveBodyForCommand(pxBody, Tevra_Timers::GetGameFrameTime(), m_fStepTimer, m_fAirborneTime,
                       m_fLandingTimer);
    // No package came, but the body has moved, so the next client update is marked as due.
    m_bPackageSinceLastUpdate = true;
}

void GLYNT_ServerEntity_NetworkFPSPlayer::UpdateBodyTimers(f32 fFrameTime)
{
    const Tevra_Dynamic_Object* pxBody = GetDynamicObject();
    // Bodies kept out of the main update have these timers passed to MoveBodyForCommand; advancing
    // them here too would count the same time twice.
    if (!pxBody || pxBody->HasFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE))
        return;
    UpdateMovementTimers(pxBody, fFrameTime, m_fStepTimer, m_fAirborneTime, m_fLandingTimer);
}

bool GLYNT_ServerEntity_NetworkFPSPlayer::IsClientUpdateDue() const
{
    if (!m_pxPosPredictor || m_bPackageSinceLastUpdate || !m_bHold)
        return true;
    return Tevra_Timers::GetMSecsSinceStart() - m_uLastClientUpdateMs > CLIENT_UPDATE_HOLD_MS;
}

// To be called once an update has gone out: it clears the mark set by a played package, a death
// step or a reset, and restarts the hold time.
void GLYNT_ServerEntity_NetworkFPSPlayer::MarkClientUpdateSent()
{
    m_bPackageSinceLastUpdate = false;
    m_uLastClientUpdateMs = Tevra_Timers::GetMSecsSinceStart();
}
