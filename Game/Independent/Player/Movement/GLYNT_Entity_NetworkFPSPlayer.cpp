/*
 * Turns a frame's controls into a movement command and, with internet play, predicts its result
 * while waiting for the host. Update refreshes the body's shape, builds the command, then either
 * sends it directly or runs CommandStep, which stores it in the ring slot at m_uRingIndex and
 * moves the prediction body. SendPackage closes that slot and opens the next. HandleAck and
 * HandleCorrection share one answer clock, and a correction rewinds the body and replays later
 * slots through the same PredictCommand. Reset must come before use, because it makes the ring and
 * body and restarts the timers.
 */
#include "Game/Independent/Player/Movement/GLYNT_Entity_NetworkFPSPlayer.h"

#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovement.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovementMessages.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
using Flag = Tevra_Dynamic_Object;
using Tevra_Maths::PI;
// The frame time limit in seconds: 255 ms becomes 0.255.
constexpr f32 LONGEST_COMMAND = static_cast<f32>(GLYNT_PlayerCommand::MAX_FRAME_TIME_MS) * 0.001f;

// Recovers the posture number from a stored command for replay: 1 crouched, 2 prone, 0 neither.
// Crouch wins if both bits are set.
s32 PostureOfButtons(u16 uButtons)
{
    if (uButtons & GLYNT_PlayerCommand::BUTTON_CROUCH)
        return 1;
    if (uButtons & GLYNT_PlayerCommand::BUTTON_PRONE)
        return 2;
    return 0;
}

// Seconds per frame from the average rate, so 50 frames a second gives 0.02. A rate of zero gives
// 0 instead of a division by zero.
f32 AverageFrameTime()
{
    const f32 fRate = Tevra_Timers::GetAverageFrameRate();
    return fRate > 0.0f ? 1.0f / fRate : 0.0f;
}
} // namespace

GLYNT_Entity_NetworkFPSPlayer::GLYNT_Entity_NetworkFPSPlayer()
{
    Reset();
}

GLYNT_Entity_NetworkFPSPlayer::~GLYNT_Entity_NetworkFPSPlayer()
{
    Release();
}

// The index wraps round the ring, so 33 gives slot 1. Null when there is no ring, as in a local
// game.
const GLYNT_PlayerUpdatePackage* GLYNT_Entity_NetworkFPSPlayer::GetUpdatePackage(u32 uIndex) const
{
    return m_pxUpdatePackageStorage ? &m_pxUpdatePackageStorage[uIndex % NUM_UPDATE_PACKAGES] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Entity_NetworkFPSPlayer::Initialise()
{
    // Reset comes here again on a later spawn, so the old ring and body are freed before their
    // pointers are overwritten.
    Release();
    // A local game leaves both pointers null. Update takes its direct path on that, and the code
    // that uses the body tests for null.
    if (!IsInternetPlay())
        return;
    m_pxUpdatePackageStorage = TEVRA_NEW_ARRAY(GLYNT_PlayerUpdatePackage, NUM_UPDATE_PACKAGES);
    // Slot 0 is the first to be filled, and SendPackage stamps a slot only when it moves on to it,
    // so this one gets its start time here. Replay orders slots by these times.
    if (m_pxUpdatePackageStorage)
        m_pxUpdatePackageStorage[0].m_fTime = Tevra_Timers::GetRealTime();
    Tevra_Dynamics_System::AllocateBlock(m_pxPredictionBody, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    // Without a body, commands are still stored and sent, but none is predicted.
    if (!m_pxPredictionBody)
        return;
    // PredictCommand moves this body by the length of a command, so it is kept out of the main
    // update.
    m_pxPredictionBody->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
    m_pxPredictionBody->SetFlag(Flag::FLAG_STEP_UP, true);
    // On the host the copy must not take part in the world the real bodies move in.
    if (Tevra_Network::IsServer())
        m_pxPredictionBody->SetFlag(Flag::FLAG_EXCLUDED, true);
}

void GLYNT_Entity_NetworkFPSPlayer::Release()
{
    if (m_pxUpdatePackageStorage)
    {
        TEVRA_DELETE_ARRAY(m_pxUpdatePackageStorage);
        m_pxUpdatePackageStorage = nullptr;
    }
    // The body may outlive the dynamics system at shutdown. The block is handed back only while
    // the system is up, and the pointer is dropped either way.
    if (m_pxPredictionBody && Tevra_Dynamics_System::IsInitialised())
        Tevra_Dynamics_System::FreeBlock(m_pxPredictionBody);
    m_pxPredictionBody = nullptr;
}

// On the host one player has two bodies, the server half's and this copy. The copy is given the
// other's ID as its link. Nothing happens while the server half or its body does not exist;
// LinkInterpolatorToBody tries again at later command steps.
void GLYNT_Entity_NetworkFPSPlayer::LinkToServerBody()
{
    if (!m_pxPredictionBody || !Tevra_Network::IsServer())
        return;
    const auto* pxServer = dynamic_cast<const GLYNT_ServerEntity_NetworkFPSPlayer*>(Tevra_Entity_Server::FindEntity(GetGuid()));
    if (pxServer && pxServer->GetDynamicObject())
        m_pxPredictionBody->SetLinkedID(pxServer->GetDynamicObject()->GetID());
}

void GLYNT_Entity_NetworkFPSPlayer::Reset()
{
    // Called from the constructor, this runs this class's own Initialise, not a derived one. It
    // throws away the ring and the body, so sequence numbers start again from 0.
    Initialise();
    LinkToServerBody();
    const f32 fGameTime = Tevra_Timers::GetGameTime();
    m_fCommandTimer = COMMAND_INTERVAL;
    m_bActive = false;
    m_fLastCommandTime = fGameTime;
    m_fSendTimer = SEND_INTERVAL;
    m_uRingIndex = 0;
    // Zero lets the first answer with a positive sent time through. The validation clock starts
    // from now instead, which gives the host the full timeout before prediction stops.
    m_fLastAckTime = 0.0f;
    m_fLastValidationTime = fGameTime;
    m_fStepTimer = 0.0f;
    m_fAirborneTime = 0.0f;
    m_fLandingTimer = 0.0f;
    m_bZoomed = false;
}

void GLYNT_Entity_NetworkFPSPlayer::SetActive(bool bActive)
{
    // Commands time themselves from the last one: the time spent inactive is not a command's.
    if (bActive && !m_bActive)
        m_fLastCommandTime = Tevra_Timers::GetGameTime();
    m_bActive = bActive;
}

// The two arguments are independent, and a null one leaves the body's and the actor's own value as
// it was. The ring is not touched, so commands stored before a teleport stay there.
void GLYNT_Entity_NetworkFPSPlayer::Teleport(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation)
{
    if (m_pxPredictionBody)
    {
        if (pxPosition)
            m_pxPredictionBody->SetPosition(*pxPosition);
        if (pxOrientation)
            m_pxPredictionBody->SetOrientation(*pxOrientation);
    }
    Tevra_Entity_Renderable* pxActor = Tevra_Entity_Renderable::FindEntity(GetGuid(), true);
    if (!TEVRA_VERIFY(pxActor, "no actor"))
        return;
    const Tevra_Vector_3 xPosition = pxPosition ? *pxPosition : pxActor->GetPosition();
    const Tevra_Matrix xOrientation = pxOrientation ? *pxOrientation : pxActor->GetOrientation();
    pxActor->SetPosAndOri(xPosition, xOrientation);
}

// Reset replaces the body and RefreshShape can replace its collision object, so the interpolator
// is given the current pair at each command step and correction. Without a body it gets null and
// NO_ID, so that it does not keep a freed object.
void GLYNT_Entity_NetworkFPSPlayer::LinkInterpolatorToBody()
{
    if (IsInternetPlay())
        LinkToServerBody();
    Tevra_PosAndOriInterpolator* pxInterpolator = GetClientInterpolator();
    if (!pxInterpolator)
        return;
    if (m_pxPredictionBody)
        pxInterpolator->SetCollisionObject(m_pxPredictionBody->GetCollisionObject(), m_pxPredictionBody->GetID());
    else
        pxInterpolator->SetCollisionObject(nullptr, Tevra_Dynamic_Object::NO_ID);
}

// Limits the pitch both ways. The limit is wider while input is disabled: a pitch of 1.35 is kept
// then and cut to 1.3 once input is back.
void GLYNT_Entity_NetworkFPSPlayer::ClampPitch()
{
    const f32 fLimit = IsInputDisabled() ? PITCH_LIMIT_INPUT_DISABLED : PITCH_LIMIT;
    if (m_fPitch > fLimit)
        m_fPitch = fLimit;
    else if (m_fPitch < -fLimit)
        m_fPitch = -fLimit;
}

// Fits the body's collision shape to m_iPosture, replacing it only when it differs; if no shape is
// returned the old one stays. It must run before a move, so Update calls it ahead of the command
// and replay calls it for each command.
void GLYNT_Entity_NetworkFPSPlayer::RefreshShape()
{
    if (!m_pxPredictionBody)
        return;
    Tevra_Collision_Object* pxShape = Tevra_Dynamic_Extents::CreateCollisionObject(m_iPosture, 0, TEVRA_GUID_UNREGISTERED);
    if (pxShape && pxShape != m_pxPredictionBody->GetCollisionObject())
        m_pxPredictionBody->SetCollisionObject(pxShape);
}

// ---------------------------------------------------------------------------------------------------------------
// Building the command
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Entity_NetworkFPSPlayer::BuildCommand()
{
    // With the console down the controls are not read. Movement is zeroed, a crouched or prone
    // player keeps that posture, and the command keeps its last orientation.
    if (Tevra_CommandConsole::IsDown())
    {
        m_xCommand.SetWalk(0.0f);
        m_xCommand.SetStrafe(0.0f);
        if (m_iPosture == 1)
            m_xCommand.m_uButtons = GLYNT_PlayerCommand::BUTTON_CROUCH;
        else if (m_iPosture == 2)
            m_xCommand.m_uButtons = GLYNT_PlayerCommand::BUTTON_PRONE;
        return;
    }

    // With input disabled the axes and presses stay zero, and the flags gathered since the last
    // command are dropped because uFlags starts from 0.
    const bool bDisabled = IsInputDisabled();
    f32 fWalk = 0.0f;
    f32 fStrafe = 0.0f;
    f32 fLookA = 0.0f;
    f32 fLookB = 0.0f;
    bool bJump = false;
    bool bLean = false;
    bool bZoomed = false;
    bool bButton5 = false;
    u16 uFlags = 0;
    if (!bDisabled)
    {
        GetMoveAxes(fWalk, fStrafe);
        GetLookAxes(fLookA, fLookB);
        bJump = ConsumeJumpRequest();
        bLean = IsLeaning();
        bZoomed = IsZoomed();
        bButton5 = GetButton5();
        // Presses add up until the command is sent.
        uFlags = m_xCommand.m_uButtons;
    }

    // This is the squared length. Only a push longer than 1 is scaled, so diagonals are no faster:
    // walk 1 and strafe 1 give 2, a scale of 0.707 and 0.707 on each axis. A half push (0.25)
    // stays as it is, and zero never reaches the division.
    const f32 fLength = fWalk * fWalk + fStrafe * fStrafe;
    if (fLength > 1.0f)
    {
        const f32 fScale = 1.0f / __builtin_sqrtf(fLength);
        fWalk *= fScale;
        fStrafe *= fScale;
    }
    m_xCommand.SetWalk(fWalk);
    m_xCommand.SetStrafe(fStrafe);

    if (bButton5)
        uFlags |= GLYNT_PlayerCommand::BUTTON_5;
    // The request was already taken above, so a jump asked for while crouched or prone is dropped,
    // not kept for standing up.
    if (bJump && m_iPosture == 0)
        uFlags |= GLYNT_PlayerCommand::BUTTON_JUMP;
    if (bLean)
        uFlags |= GLYNT_PlayerCommand::BUTTON_LEAN;
    // The gathered flags may still hold the other posture's bit from an earlier frame. It is
    // cleared here so that the command carries one posture.
    if (m_iPosture == 1)
    {
        TEVRA_ASSERT(!(uFlags & GLYNT_PlayerCommand::BUTTON_PRONE) || (uFlags & GLYNT_PlayerCommand::BUTTON_CROUCH) == 0,
                     "can't be crouched and prone at the same time");
        uFlags = static_cast<u16>((uFlags | GLYNT_PlayerCommand::BUTTON_CROUCH) & ~GLYNT_PlayerCommand::BUTTON_PRONE);
    }
    else if (m_iPosture == 2)
    {
        uFlags = static_cast<u16>((uFlags | GLYNT_PlayerCommand::BUTTON_PRONE) & ~GLYNT_PlayerCommand::BUTTON_CROUCH);
    }
    if (bZoomed)
        uFlags |= GLYNT_PlayerCommand::BUTTON_ZOOMED;

    f32 fDPitch = 0.0f;
    f32 fDYaw = 0.0f;
    if (!bDisabled)
    {
        if (IsLookInverted())
            fLookB = -fLookB;
        ConvertLookToAngles(fDPitch, fDYaw, fLookA, fLookB, false);
    }
    // Runs with input disabled too, so these offsets can still turn the view when the look axes
    // are ignored.
    AddAngleOffsets(fDPitch, fDYaw);
    m_fPitch += fDPitch;
    m_fYaw += fDYaw;
    // Keeps the yaw within -PI..PI: 3.2 becomes about -3.083. One correction is enough as long as
    // a frame turns by no more than a full circle.
    if (m_fYaw < -PI)
        m_fYaw += 2.0f * PI;
    else if (m_fYaw > PI)
        m_fYaw -= 2.0f * PI;
    // The clamp comes before the angles are stored, so the command carries the limited pitch.
    ClampPitch();
    m_xCommand.SetOrientX(m_fPitch);
    m_xCommand.SetOrientY(m_fYaw);
    m_xCommand.m_uButtons = uFlags;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Entity_NetworkFPSPlayer::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Entity_NetworkFPSPlayer::Update(bool /*bFlag*/)
{
    if (!m_bActive)
        return;
    RefreshShape();
    BuildCommand();

    // Also taken when the ring could not be allocated. The command covers exactly this frame, so
    // its buttons are cleared once it is sent.
    if (!IsInternetPlay() || !m_pxUpdatePackageStorage)
    {
        m_xCommand.SetFrameTime(Tevra_Timers::GetGameFrameTime());
        u8 aucBuffer[GLYNT_PlayerCommand::SIZE];
        Tevra_RecordWriter xWriter(aucBuffer, sizeof(aucBuffer));
        m_xCommand.Write(xWriter);
        SendToServerHalf(TEVRA_MSG_CLIENTUPDATE, aucBuffer, sizeof(aucBuffer), 0.0f, true);
        m_xCommand.m_uButtons = 0;
        return;
    }

    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    m_fSendTimer -= fFrameTime;
    m_fCommandTimer -= fFrameTime;
    // The command timer restarts from the full interval without carrying over the excess. At 50
    // frames a second it runs out every second frame, giving a command each 40 ms. While input is
    // disabled neither commands nor packages go out, though both timers keep falling.
    if (IsInputDisabled() || m_fCommandTimer > 0.0f)
        return;
    // A package leaves only on a command step. At 50 frames a second the send timer runs out on
    // frame 5, but the package goes on frame 6 with three commands.
    const bool bSend = m_fSendTimer <= 0.0f;
    CommandStep(bSend);
    if (bSend)
        SendPackage();
}

// Moves the body by one command, for new and replayed commands alike. The step, airborne and
// landing timers carry over from one command to the next. The body must exist, and callers set the
// world selector first.
void GLYNT_Entity_NetworkFPSPlayer::PredictCommand(const GLYNT_PlayerCommand& xCommand)
{
    ComputeCommandVelocity(&xCommand, m_pxPredictionBody, m_fStepTimer, m_fLandingTimer, false);
    // On the host the body is normally excluded. The flag is lifted for this move and then put
    // back as it was.
    const bool bExcluded = m_pxPredictionBody->IsExcluded();
    m_pxPredictionBody->SetFlag(Flag::FLAG_EXCLUDED, false);
    MoveBodyForCommand(m_pxPredictionBody, xCommand.GetFrameTime(), m_fStepTimer, m_fAirborneTime, m_fLandingTimer);
    m_pxPredictionBody->SetFlag(Flag::FLAG_EXCLUDED, bExcluded);
}

void GLYNT_Entity_NetworkFPSPlayer::CommandStep(bool bSend)
{
    LinkInterpolatorToBody();
    m_fCommandTimer = COMMAND_INTERVAL;
    Tevra_Entity_Renderable* pxActor = Tevra_Entity_Renderable::FindEntity(GetGuid(), true);
    // Leaving here does not touch m_fLastCommandTime, so the next command also covers this gap.
    if (!TEVRA_VERIFY(pxActor, "no actor"))
        return;

    const f32 fGameTime = Tevra_Timers::GetGameTime();
    // The command gets the game time that really passed, not the nominal interval, so that the
    // commands together add up to the time played.
    f32 fElapsed = fGameTime - m_fLastCommandTime;
    m_fLastCommandTime = fGameTime;

    GLYNT_PlayerUpdatePackage& rxPackage = m_pxUpdatePackageStorage[m_uRingIndex];
    TEVRA_ASSERT(!rxPackage.m_bHasBeenSent, "!pxCurUpdatePackage->m_bHasBeenSent");
    if (rxPackage.m_usNumCommands >= uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE)
    {
        TEVRA_FAIL("more client updates per second than available storage. Need to reduce framerate or increase update rate");
        return;
    }
    GLYNT_PlayerCommand& rxCommand = rxPackage.m_axCommands[rxPackage.m_usNumCommands++];
    rxCommand = m_xCommand;
    // Presses up to here belong to the stored command; BuildCommand starts gathering for the next
    // one.
    m_xCommand.m_uButtons = 0;
    // A command cannot say more than 255 ms: a longer gap (a hitch) is cut to that, as the host would.
    if (fElapsed > LONGEST_COMMAND)
        fElapsed = LONGEST_COMMAND;
    rxCommand.SetFrameTime(fElapsed);

    const f32 fSinceValidation = fGameTime - m_fLastValidationTime;
    TEVRA_ASSERT(fSinceValidation >= 0.0f, "negative time elapsed?");
    // The command is already in the slot, so it is still sent. Only the local move and the
    // position sample are skipped until the host answers again.
    if (fSinceValidation > VALIDATION_TIMEOUT || IsInputDisabled() || !m_pxPredictionBody)
        return;

    Tevra_Dynamics_System::SetWorldSelector(2);
    // The frame time is read back from the stored command, so a later replay moves the body by the
    // same amount.
    PredictCommand(rxCommand);

    // The actor gets a sample on sending steps only, about ten a second, timed slightly ahead of
    // the global clock.
    if (bSend)
    {
        Tevra_Quat xOrientation;
        xOrientation.FromMatrix(m_pxPredictionBody->GetOrientation());
        pxActor->AddPositionSample(m_pxPredictionBody->GetPosition(), xOrientation,
                                   Tevra_Timers::GetGlobalTime() + SAMPLE_LEAD);
    }
}

void GLYNT_Entity_NetworkFPSPlayer::SendPackage()
{
    m_fSendTimer = SEND_INTERVAL;
    GLYNT_PlayerUpdatePackage& rxCurrent = m_pxUpdatePackageStorage[m_uRingIndex];
    // The mark is what lets HandleCorrection find this slot by its sequence number.
    rxCurrent.m_bHasBeenSent = true;
    if (m_pxPredictionBody)
    {
        // The state after the package's last command. A correction is compared with this position,
        // and replay starts from this drive velocity.
        rxCurrent.m_xPosition = m_pxPredictionBody->GetPosition();
        rxCurrent.m_xDriveVelocity = m_pxPredictionBody->GetDriveVelocity();
    }

    GLYNT_PlayerPackageMessage xMessage;
    xMessage.m_xPosition = rxCurrent.m_xPosition;
    xMessage.m_uSequence = rxCurrent.m_usSequence;
    // Run 0 is the current slot, and later runs step back through the ring. Adding the ring size
    // first keeps the index from going below zero: slot 0, run 1 gives 31. Slots not yet used hold
    // no commands and give empty runs.
    for (u32 uRun = 0; uRun < GLYNT_PlayerPackageMessage::RUNS; ++uRun)
    {
        const GLYNT_PlayerUpdatePackage& rxSlot =
            m_pxUpdatePackageStorage[(m_uRingIndex + NUM_UPDATE_PACKAGES - uRun) % NUM_UPDATE_PACKAGES];
        xMessage.m_auCounts[uRun] = rxSlot.m_usNumCommands;
        for (u32 u = 0; u < rxSlot.m_usNumCommands; ++u)
            xMessage.m_axCommands[uRun][u] = rxSlot.m_axCommands[u];
    }
    u8 aucBuffer[GLYNT_PlayerPackageMessage::MAX_BYTES];
    if (xMessage.Write(aucBuffer, sizeof(aucBuffer)))
    {
        // The sent time is on the clock the host keeps this machine's global clock steered to, so the host can
        // order packages by it and stamp its predictor with it.
        SendToServerHalf(TEVRA_MSG_PLAYER_UPDATEPACKAGE, aucBuffer, xMessage.GetSize(),
                         Tevra_Timers::GetGlobalTime() + AverageFrameTime(), false);
    }

    // The ring moves on even if nothing was written or sent, since the next two packages repeat
    // these commands. The sequence number wraps from 65535 to 0.
    const u16 uSequence = rxCurrent.m_usSequence;
    m_uRingIndex = (m_uRingIndex + 1) % NUM_UPDATE_PACKAGES;
    GLYNT_PlayerUpdatePackage& rxNext = m_pxUpdatePackageStorage[m_uRingIndex];
    rxNext.m_usSequence = static_cast<u16>(uSequence + 1);
    // The next slot may hold the oldest package of the previous round. Clearing the mark and the
    // count stops a correction from matching it and new commands from landing behind old ones.
    rxNext.m_bHasBeenSent = false;
    rxNext.m_usNumCommands = 0;
    rxNext.m_fTime = Tevra_Timers::GetRealTime();
}

void GLYNT_Entity_NetworkFPSPlayer::SendToServerHalf(u16 uMessageId, const u8* pucData, u32 uSize, f32 fSentTime,
                                                     bool bStampTime)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    // A message that cannot be made is dropped quietly. A package's commands are still in the ring
    // for the next sends.
    if (!pxMessage)
        return;
    u8* pucTarget = static_cast<u8*>(pxMessage->GetData());
    for (u32 u = 0; u < uSize; ++u)
        pucTarget[u] = pucData[u];
    pxMessage->SetTo(GetGuid());
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetSentTime(fSentTime);
    Tevra_Network::SendToServer(pxMessage, true, bStampTime);
}

// ---------------------------------------------------------------------------------------------------------------
// The host's answers
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Entity_NetworkFPSPlayer::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_PLAYER_POSITIONACK && uMessageId != TEVRA_MSG_PLAYER_POSITIONCORRECTION)
        return Tevra_NetworkPlayer::HandleMessage(pxMessage);
    // Only the host validates a player's movement.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return true;
    if (uMessageId == TEVRA_MSG_PLAYER_POSITIONACK)
        HandleAck(pxMessage->GetSentTime());
    else
        HandleCorrection(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize(),
                         pxMessage->GetSentTime());
    return true;
}

void GLYNT_Entity_NetworkFPSPlayer::HandleAck(f32 fSentTime)
{
    // Answers can arrive out of order: after one stamped 12.3, one stamped 12.2 is ignored.
    // Corrections use the same clock. Written this way, the test also refuses a time that is not a
    // number.
    if (!(fSentTime > m_fLastAckTime))
        return;
    m_fLastAckTime = fSentTime;
    m_fLastValidationTime = Tevra_Timers::GetGameTime();
}

void GLYNT_Entity_NetworkFPSPlayer::HandleCorrection(const u8* pucData, u32 uSize, f32 fSentTime)
{
    LinkInterpolatorToBody();
    GLYNT_PlayerCorrectionMessage xCorrection;
    Tevra_RecordReader xReader(pucData, uSize);
    if (!TEVRA_VERIFY(uSize == GLYNT_PlayerCorrectionMessage::SIZE && xCorrection.Read(xReader),
                      "position correction of the wrong size refused"))
        return;
    // An older correction than the last answer would put the body back to a state the host has
    // since passed.
    if (!(fSentTime > m_fLastAckTime))
        return;
    // The host has answered, so the validation clock restarts even when there is nothing to
    // correct.
    m_fLastAckTime = fSentTime;
    m_fLastValidationTime = Tevra_Timers::GetGameTime();
    if (!m_pxUpdatePackageStorage || !m_pxPredictionBody)
        return;

    u32 uFound = NUM_UPDATE_PACKAGES;
    for (u32 u = 0; u < NUM_UPDATE_PACKAGES; ++u)
    {
        const GLYNT_PlayerUpdatePackage& rxSlot = m_pxUpdatePackageStorage[u];
        // Unused slots also carry sequence 0. The sent mark keeps a correction for package 0 from
        // matching one of them.
        if (rxSlot.m_bHasBeenSent && rxSlot.m_usSequence == xCorrection.m_uSequence)
        {
            uFound = u;
            break;
        }
    }
    if (uFound == NUM_UPDATE_PACKAGES)
    {
        // Too old to replay from: take the host's position as it is.
        Teleport(&xCorrection.m_xPosition, nullptr);
        return;
    }
    const GLYNT_PlayerUpdatePackage& rxFound = m_pxUpdatePackageStorage[uFound];
    // Within 0.001 units the host agrees with what was predicted then, so later predictions stand
    // and no replay is needed.
    if ((xCorrection.m_xPosition - rxFound.m_xPosition).MagnitudeSquared() < CORRECTION_MATCH_DISTANCE_SQUARED)
        return;

    // The correction gives the host's position and velocity after that package; the drive velocity, which the
    // same commands built the same way on both machines, is the one this machine had then. Replaying from the
    // drive velocity of now would replay every later command from the wrong speed and never agree with the host.
    m_pxPredictionBody->SetPosition(xCorrection.m_xPosition);
    m_pxPredictionBody->SetVelocity(xCorrection.m_xVelocity);
    m_pxPredictionBody->SetDriveVelocity(rxFound.m_xDriveVelocity);
    m_pxPredictionBody->SetFlag(Flag::FLAG_ON_GROUND,
                                (xCorrection.m_uFlags & GLYNT_PlayerCorrectionMessage::FLAG_ON_GROUND) != 0);

    // Walks forward from the slot after the corrected one, including the slot still being filled,
    // whose commands were predicted too. A slot that did not start later ends the walk: with slot
    // 30 corrected and slot 1 filling, 31, 0 and 1 are replayed, and 2 is unused or from the
    // previous round.
    for (u32 uStep = 1; uStep <= MAX_REPLAYED_PACKAGES; ++uStep)
    {
        const GLYNT_PlayerUpdatePackage& rxSlot = m_pxUpdatePackageStorage[(uFound + uStep) % NUM_UPDATE_PACKAGES];
        if (!(rxSlot.m_fTime > rxFound.m_fTime))
            break;
        TEVRA_ASSERT(rxSlot.m_usNumCommands <= uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE,
                     "pxPackage->m_usNumCommands <= uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE");
        for (u32 u = 0; u < rxSlot.m_usNumCommands && u < uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE; ++u)
        {
            if (IsInputDisabled())
                continue;
            const GLYNT_PlayerCommand& rxCommand = rxSlot.m_axCommands[u];
            // Posture and zoom come from the stored command, not from the present, so the body has
            // the shape it had then. Both members keep the values of the last command replayed.
            m_iPosture = PostureOfButtons(rxCommand.m_uButtons);
            m_bZoomed = rxCommand.HasButton(GLYNT_PlayerCommand::BUTTON_ZOOMED);
            RefreshShape();
            Tevra_Dynamics_System::SetWorldSelector(3);
            PredictCommand(rxCommand);
        }
    }
}
