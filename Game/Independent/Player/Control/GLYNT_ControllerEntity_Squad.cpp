/*
 * Turns the local player's squad, night vision, chat and debug teleport input into messages for
 * the server. A squad command is first stored with its target position and a delay;
 * UpdateSquadCommand, run once a frame, counts the delay down, then packs and sends the command
 * and clears it. There is one pending slot, so a newer command replaces one still waiting.
 * Whatever goes to the server passes through SendGameMessage, which copies the data and fills in
 * the sender.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
constexpr s32 NUM_SQUAD_COMMANDS = 16;
// These two commands are addressed to the human being targeted instead of the controller, and
// their entries in the delay table are 0.
constexpr s32 SQUAD_COMMAND_AT_HUMAN_A = 14;
constexpr s32 SQUAD_COMMAND_AT_HUMAN_B = 15;
constexpr s32 SQUAD_COMMAND_POSITION = 6;
constexpr s32 CHAT_MODE_ALL = 0;
constexpr s32 CHAT_MODE_TEAM = 1;

// Seconds between choosing a squad command and sending it (the speech plays meanwhile), by command 1..16.
constexpr f32 SQUAD_DELAYS[NUM_SQUAD_COMMANDS + 1] = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f, 1.0f, 1.3f,
                                                      0.6f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Squad commands, night vision, chat, teleport
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::SetSquadCommand(s32 iCommand, bool bWithSpeech)
{
    // Zero means no command and is ignored quietly, while other values outside 1 to 16 are
    // reported. The range check also guards the index into the delay table below.
    if (iCommand == 0 || IsInputDisabled())
        return;
    if (!TEVRA_VERIFY(iCommand > 0 && iCommand <= NUM_SQUAD_COMMANDS, "unhandled voice command"))
        return;
    m_iPendingSquadCommand = iCommand;
    // The position is taken when the command is chosen, so looking elsewhere during the speech
    // does not move the order.
    m_xCommandPosition = m_pxLOSManager->GetTargetPosition();
    m_fSquadCommandDelay = bWithSpeech ? SQUAD_DELAYS[iCommand] : 0.0f;
}

void GLYNT_ControllerEntity::SetSquadCommandAt(s32 iCommand, bool bWithSpeech, const Tevra_Vector_3& xPosition)
{
    SetSquadCommand(iCommand, bWithSpeech);
    // The pending command is compared because SetSquadCommand returns nothing and may have
    // refused. The given position then replaces the one taken from the line of sight.
    if (m_iPendingSquadCommand == iCommand)
        m_xCommandPosition = xPosition;
}

void GLYNT_ControllerEntity::UpdateSquadCommand()
{
    // The call that uses up the delay still returns, and the next one sends. A delay of 0.5 with
    // frames of 0.25 seconds takes two calls to run out and is sent on the third; a delay of 0 is
    // sent on the first.
    if (m_fSquadCommandDelay > 0.0f)
    {
        m_fSquadCommandDelay -= Tevra_Timers::GetGameFrameTime();
        return;
    }
    const s32 iCommand = m_iPendingSquadCommand;
    if (iCommand == 0)
        return;
    // Four bytes of command and up to twelve of position fill the 16 exactly. The message keeps
    // this size for other commands, with zeros in place of the position.
    u8 aucData[16] = {};
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteU32(static_cast<u32>(iCommand));
    if (iCommand == SQUAD_COMMAND_AT_HUMAN_A || iCommand == SQUAD_COMMAND_AT_HUMAN_B)
    {
        // Unlike the position, the human is looked up at the moment of sending. If there is none,
        // nothing is sent, and the command is still cleared below instead of being tried again.
        const Tevra_Guid uHuman = m_pxLOSManager->GetCommandTarget();
        if (uHuman != TEVRA_GUID_UNREGISTERED)
            SendGameMessage(GLYNT_MSG_ACTION_COMMAND, uHuman, aucData, sizeof(aucData));
    }
    else if (iCommand >= 1 && iCommand <= NUM_SQUAD_COMMANDS)
    {
        if (iCommand == SQUAD_COMMAND_POSITION)
        {
            TEVRA_ASSERT(m_xCommandPosition != Tevra_Vector_3(), "m_xCommandPosition not set.");
            xWriter.WriteF32(m_xCommandPosition.x);
            xWriter.WriteF32(m_xCommandPosition.y);
            xWriter.WriteF32(m_xCommandPosition.z);
        }
        SendGameMessage(GLYNT_MSG_ACTION_COMMAND, GetGuid(), aucData, sizeof(aucData));
    }
    else
        TEVRA_FAIL("unhandled voice command");
    m_iPendingSquadCommand = 0;
    m_fSquadCommandDelay = 0.0f;
}

void GLYNT_ControllerEntity::ToggleNightVision()
{
    // The local state changes at once, without waiting for an answer, and the server is told the
    // new state instead of being asked to toggle.
    m_bNightVision = !m_bNightVision;
    Tevra_Sound_System::PlayOneShotSound(m_bNightVision ? NIGHT_VISION_ON_SOUND : NIGHT_VISION_OFF_SOUND, 1.0f);
    const u8 ucOn = m_bNightVision ? 1 : 0;
    SendGameMessage(GLYNT_MSG_NIGHT_VISION, GetGuid(), &ucOn, 1);
}

void GLYNT_ControllerEntity::UpdateChatKeys()
{
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GameContext::GetCoreData().GetCurrentGameRules();
    // Chat needs multiplayer rules and exactly one local player. If that stops being so while a
    // line is open, the line is closed.
    if (!rxRules.m_bMultiplayerRules || GLYNT_GameContext::GetNumberLocalPlayers() != 1)
    {
        if (Tevra_Multiplayer_Comms_System::IsOpen())
            Tevra_Multiplayer_Comms_System::CloseChatLine();
        return;
    }
    if (Tevra_Multiplayer_Comms_System::IsOpen())
        return;
    // Minus one stands for no chat key. The key for all is tested first, and the team key does
    // nothing outside a team game.
    s32 iMode = -1;
    if (m_xInput.WasSlotPressed(CHAT_ALL_KEY_SLOT))
        iMode = CHAT_MODE_ALL;
    else if (m_xInput.WasSlotPressed(CHAT_TEAM_KEY_SLOT) && rxRules.m_bTeamGame)
        iMode = CHAT_MODE_TEAM;
    if (iMode < 0)
        return;
    if (Tevra_Multiplayer_Comms_System::GetSendCooldown() > 0.0f)
    {
        Tevra_Sound_System::PlayOneShotSound(CHAT_REFUSED_SOUND, 1.0f);
        return;
    }
    Tevra_Multiplayer_Comms_System::OpenChatLine(GetGuid(), static_cast<u32>(iMode));
    // Opening may not succeed, so the line is checked again before the sound is played.
    if (Tevra_Multiplayer_Comms_System::IsOpen())
        Tevra_Sound_System::PlayOneShotSound(CHAT_OPEN_SOUND, 1.0f);
}

void GLYNT_ControllerEntity::SendDebugTeleport()
{
    if (!m_xInput.IsSlotHeld(CTRL_KEY_SLOT) || !m_xInput.WasPressed(GLYNT_ControllerInput::BIND_DEBUG_TELEPORT))
        return;
    const Tevra_Vector_3 xTarget = m_pxLOSManager->GetTargetPosition();
    // A target within 0.1 units of the world origin is taken as no target.
    if (xTarget.MagnitudeSquared() <= 0.01f)
        return;
    // Three coordinates and the yaw, four bytes apiece, fill the buffer completely, so it needs no
    // clearing first.
    u8 aucData[16];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteF32(xTarget.x);
    xWriter.WriteF32(xTarget.y);
    xWriter.WriteF32(xTarget.z);
    xWriter.WriteF32(GetYaw());
    SendGameMessage(GLYNT_MSG_PLACE_AT, GetGuid(), aucData, sizeof(aucData));
}

bool GLYNT_ControllerEntity::WasSquadMenuPressed() const
{
    return m_xInput.WasPressed(GLYNT_ControllerInput::BIND_SQUAD_MENU) &&
           !m_xInput.IsHeld(GLYNT_ControllerInput::BIND_MODIFIER);
}

// Sends a message to uTo, with this controller as the sender unless uFrom names another. The data
// is copied into the message, so callers can pass a buffer on their stack, and pucData may be null
// when uSize is 0. If no message can be created the request is dropped without notice to the
// caller.
void GLYNT_ControllerEntity::SendGameMessage(u16 uMessageId, Tevra_Guid uTo, const u8* pucData, u32 uSize,
                                             Tevra_Guid uFrom)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!pxMessage)
        return;
    // A request without data (a use, the hover camera) has no body to fill.
    if (uSize > 0)
    {
        u8* pucTarget = static_cast<u8*>(pxMessage->GetData());
        for (u32 u = 0; u < uSize; ++u)
            pucTarget[u] = pucData[u];
    }
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uFrom == TEVRA_GUID_UNREGISTERED ? GetGuid() : uFrom);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
