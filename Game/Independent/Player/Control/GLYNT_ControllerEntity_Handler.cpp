// GLYNT_ControllerEntity's message handler: what the host, the game rules and the other players tell this local
// player. Every kind with a stamp is checked against its last accepted sent time first; sizes are checked before a
// message changes anything. Apart from chat lines, these are the host's word: from another machine they are refused.

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_MedicNotice.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerTasks_Message.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Messages.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <cmath>
#include <string>

namespace
{
GLYNT_ControllerEntity::MessageSinks s_xSinks;

// A chat line's or vote's text is read up to this many characters.
constexpr u32 MAX_CHAT_CHARS = 256;

constexpr u16 STAMPED_MESSAGES[GLYNT_ControllerEntity::NUM_MESSAGE_STAMPS] = {
    TEVRA_MSG_PLAYER_POSITIONACK,
    TEVRA_MSG_PLAYER_POSITIONCORRECTION,
    GLYNT_MSG_INVENTORY_COLLECT_ITEM,
    GLYNT_MSG_INVENTORY_COLLECT_WEAPON,
    GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK,
    GLYNT_MSG_INVENTORY_RELOAD_ACK,
    GLYNT_MSG_INVENTORY_RESET,
    GLYNT_MSG_PLAYER_BREATH,
    GLYNT_MSG_PLAYER_RESPAWNREQ,
    GLYNT_MSG_INVENTORY_MEDIC_START,
    GLYNT_MSG_INVENTORY_MEDIC_STOP,
    GLYNT_MSG_INVENTORY_PICKUP_WEAPON,
    GLYNT_MSG_INVENTORY_REQUEST_ITEM,
    GLYNT_MSG_INVENTORY_GIVE_WEAPON,
};

// Another machine's medic notice reaches the host's own player only through the host's routing, which passed it
// for the medic of the sending machine (a start only for the patient in his reach): what that check recorded still
// holds for a start, and a stop names the sender's own medic.
bool IsVouchedMedicNotice(const Tevra_Message& rxMessage, Tevra_Guid uPlayer)
{
    const u16 uId = rxMessage.GetMessageId();
    if ((uId != GLYNT_MSG_INVENTORY_MEDIC_START && uId != GLYNT_MSG_INVENTORY_MEDIC_STOP) ||
        rxMessage.GetDataSize() != 4 || !rxMessage.GetConstData())
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const Tevra_Guid uMedic = xReader.ReadU32();
    if (xReader.Failed() || !Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, uMedic))
        return false;
    return uId == GLYNT_MSG_INVENTORY_MEDIC_STOP || GLYNT_MedicNotice::GetPatient(uMedic) == uPlayer;
}

bool IsUnstamped(u16 uMessageId)
{
    switch (uMessageId)
    {
    case TEVRA_MSG_MULTIPLAYERCOMMS_TALK:
    case TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK:
    case TEVRA_MSG_MULTIPLAYERCOMMS_TELL:
    case GLYNT_MSG_HUD_NOTICE:
    case GLYNT_MSG_VOTING_MESSAGE:
    case GLYNT_MSG_PLAYER_KILLEDBY:
    case GLYNT_MSG_PLAYER_EXPLOSIONSHOCK:
    case GLYNT_MSG_PLAYER_PUSH:
    case GLYNT_MSG_PLAYER_SOUND_8055:
    case GLYNT_MSG_PLAYER_HEALTHRAISED:
    case GLYNT_MSG_MESSAGEBOX:
    case GLYNT_MSG_HOVERCAM_SET:
    case GLYNT_MSG_PLAYER_TASKS:
        return true;
    default:
        return false;
    }
}

// The wide text of a message's data from a byte offset: up to its terminator, the data's end or the limit, so a
// text without a terminator can never be read past.
std::u16string ReadText(const Tevra_Message& rxMessage, u32 uOffset, u32 uLimit)
{
    std::u16string xText;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    xReader.Skip(uOffset);
    while (xText.size() < uLimit)
    {
        const char16_t wc = static_cast<char16_t>(xReader.ReadU16());
        if (xReader.Failed() || wc == 0)
            break;
        xText.push_back(wc);
    }
    return xText;
}

// A piece of a chat line as shown, through the profanity filter. The speaker's name and his text are filtered
// each on its own: the line that holds both may be longer than the filter takes.
std::u16string Filtered(std::u16string xText)
{
    Tevra_Multiplayer_Comms_System::FilterProfanity(xText.data());
    return std::u16string(xText.c_str());
}

// The 32-bit word a message's data starts with; false when the data is shorter.
bool ReadWord(const Tevra_Message& rxMessage, u32& ruWord)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    ruWord = xReader.ReadU32();
    return !xReader.Failed();
}

std::u16string Text(s32 iTextID)
{
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? std::u16string(pwcText) : std::u16string();
}
} // namespace

void GLYNT_ControllerEntity::SetMessageSinks(const MessageSinks& xSinks)
{
    s_xSinks = xSinks;
}

f32* GLYNT_ControllerEntity::GetMessageTimeStamp(u16 uMessageId)
{
    for (u32 u = 0; u < NUM_MESSAGE_STAMPS; ++u)
    {
        if (STAMPED_MESSAGES[u] == uMessageId)
            return &m_afMessageStamps[u];
    }
    if (IsUnstamped(uMessageId) || !m_pxPlayerState)
        return nullptr;
    return m_pxPlayerState->GetMessageTimeStamp(uMessageId);
}

void GLYNT_ControllerEntity::PlaySound(s32 iSoundID)
{
    Tevra_Sound_System::PlayOneShotSound(iSoundID, 1.0f);
}

void GLYNT_ControllerEntity::ShowText(s32 iKind, const char16_t* pwcText, f32 fArgument)
{
    if (s_xSinks.pfnShowText)
        s_xSinks.pfnShowText(iKind, GetPlayerIndex(), pwcText, fArgument);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ControllerEntity::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ControllerEntity::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    const bool bChat = uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TALK || uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK ||
                       uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TELL;
    const bool bOwn = bChat || IsUnstamped(uMessageId) || GetMessageTimeStamp(uMessageId) ||
                      uMessageId == GLYNT_MSG_PLAYER_STATESET || uMessageId == GLYNT_MSG_PLAYER_SPAWNERRORSET ||
                      uMessageId == GLYNT_MSG_PLAYER_SPAWNPARAMSSET || uMessageId == GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED;
    if (!bOwn)
        return GLYNT_Entity_NetworkFPSPlayer::HandleMessage(pxMessage);
    // Only the host speaks to a player's controller; other players only through chat, and a medic through the
    // notice the host's routing vouched for.
    if (!bChat && !Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage) && !IsVouchedMedicNotice(*pxMessage, GetGuid()))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "message reserved to the host"), true;
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uMessageId)))
        return false;

    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    switch (uMessageId)
    {
    case TEVRA_MSG_PLAYER_POSITIONACK:
    case TEVRA_MSG_PLAYER_POSITIONCORRECTION:
        return GLYNT_Entity_NetworkFPSPlayer::HandleMessage(pxMessage);
    case TEVRA_MSG_MULTIPLAYERCOMMS_TALK:
    case TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK:
        HandleChatLine(*pxMessage);
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TELL:
        HandleTell(*pxMessage);
        return true;
    case GLYNT_MSG_HUD_NOTICE:
    {
        u32 uValue = 0;
        if (!ReadWord(*pxMessage, uValue))
            return true;
        // The player's own HUD shows the text; without one the installed sink hears it.
        if (GLYNT_HUD* pxHUD = GetHUD())
            pxHUD->OnShowTextMessage(static_cast<s32>(uValue));
        else if (s_xSinks.pfnHUDNotice)
            s_xSinks.pfnHUDNotice(GetPlayerIndex(), uValue);
        return true;
    }
    case GLYNT_MSG_INVENTORY_COLLECT_ITEM:
    case GLYNT_MSG_INVENTORY_COLLECT_WEAPON:
    case GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK:
    case GLYNT_MSG_INVENTORY_RELOAD_ACK:
    case GLYNT_MSG_INVENTORY_RESET:
    case GLYNT_MSG_INVENTORY_PICKUP_WEAPON:
        // Outside a level there is no inventory: the host's inventory message is refused.
        if (!m_pxInventory)
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "inventory message with no inventory");
        if (m_pxInventory && m_pxInventory->HandleMessage(pxMessage))
            return true;
        return GLYNT_Entity_NetworkFPSPlayer::HandleMessage(pxMessage);
    case GLYNT_MSG_VOTING_MESSAGE:
    {
        if (pxMessage->GetDataSize() < 2)
            return false;
        const std::u16string xText = ReadText(*pxMessage, 0, MAX_CHAT_CHARS);
        ShowText(CHAT_MESSAGE_BOX_KIND, xText.c_str(), 1.0f);
        return true;
    }
    case GLYNT_MSG_PLAYER_BREATH:
    {
        GLYNT_BreathRecord xBreath;
        if (!xBreath.Read(xReader))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size."), true;
        // The value carries 2 more while the player walks: only the level is the breath.
        SetBreath(xBreath.fBreath >= 1.5f ? xBreath.fBreath - 2.0f : xBreath.fBreath);
        SetSwimming(xBreath.bSwimming);
        return true;
    }
    case GLYNT_MSG_PLAYER_KILLEDBY:
    {
        u32 uKiller = 0;
        if (ReadWord(*pxMessage, uKiller))
            m_xGameCamera.SetDeathFocus(uKiller);
        return true;
    }
    case GLYNT_MSG_PLAYER_EXPLOSIONSHOCK:
    {
        // The shake system owns its shakes (plain new, as it deletes them).
        auto* pxShake = new GLYNT_CameraShake_Rumble(0.5f);
        if (pxShake)
        {
            pxShake->m_fScale = 15.0f;
            m_pxShakeSystem->AddShake(pxShake);
            pxShake->FadeIn(0.0f);
        }
        PlaySound(SOUND_EXPLOSION_SHOCK);
        return true;
    }
    case GLYNT_MSG_PLAYER_PUSH:
    {
        const f32 fX = xReader.ReadF32();
        const f32 fZ = xReader.ReadF32();
        const f32 fStrength = xReader.ReadF32();
        if (xReader.Failed() || !std::isfinite(fX) || !std::isfinite(fZ) || !std::isfinite(fStrength))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size."), true;
        // The stronger push wins; one that has run out gives way to any.
        if (m_fPushStrength <= 0.0f || std::sqrt(m_fPushX * m_fPushX + m_fPushZ * m_fPushZ) * m_fPushStrength <
                                           std::sqrt(fX * fX + fZ * fZ) * fStrength)
            SetPush(fStrength, fX, fZ);
        return true;
    }
    case GLYNT_MSG_PLAYER_SOUND_8055:
        PlaySound(SOUND_8055);
        return true;
    case GLYNT_MSG_HOVERCAM_SET:
    {
        const u32 uCamera = xReader.ReadU32();
        if (xReader.Failed() || !xReader.IsAtEnd())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size."), true;
        SetHoverCamera(uCamera);
        return true;
    }
    case GLYNT_MSG_PLAYER_TASKS:
        if (!GLYNT_PlayerTasksMessage::Read(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize(),
                                            m_xToldTasks))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "player tasks of the wrong size or out of range"), true;
        return true;
    case GLYNT_MSG_PLAYER_HEALTHRAISED:
        if (Tevra_Timers::GetRealTime() - m_fLastHealthSoundTime >= HEALTH_SOUND_GAP_SECONDS)
        {
            PlaySound(SOUND_HEALTH_RAISED);
            m_fLastHealthSoundTime = Tevra_Timers::GetRealTime();
        }
        return true;
    case GLYNT_MSG_MESSAGEBOX:
        return s_xSinks.pfnMessageBox && s_xSinks.pfnMessageBox(pxMessage);
    case GLYNT_MSG_PLAYER_RESPAWNREQ:
        return HandleSpawn(pxMessage);
    case GLYNT_MSG_INVENTORY_MEDIC_START:
    case GLYNT_MSG_INVENTORY_MEDIC_STOP:
        HandleMedic(*pxMessage);
        return true;
    case GLYNT_MSG_PLAYER_STATESET:
    case GLYNT_MSG_PLAYER_SPAWNERRORSET:
    case GLYNT_MSG_PLAYER_SPAWNPARAMSSET:
    case GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED:
        return m_pxPlayerState ? m_pxPlayerState->HandleMessage(pxMessage) : false;
    default:
        return GLYNT_Entity_NetworkFPSPlayer::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ControllerEntity::HandleSpawn
//   The header and the snapshot must fill the message exactly before anything is reset or read.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ControllerEntity::HandleSpawn(Tevra_Message* pxMessage)
{
    const u32 uSize = pxMessage->GetDataSize();
    GLYNT_SpawnHeader xHeader;
    bool bHeader = false;
    if (uSize > 0)
    {
        Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), uSize);
        bHeader = xHeader.Read(xReader);
        if (!bHeader || GLYNT_SpawnHeader::SIZE + xHeader.uSnapshotSize != uSize || xHeader.GetPosture() > 2 ||
            !std::isfinite(xHeader.xOrientation.x + xHeader.xOrientation.y + xHeader.xOrientation.z +
                           xHeader.xOrientation.w + xHeader.xPosition.x + xHeader.xPosition.y + xHeader.xPosition.z))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message data."), true;
    }

    // A new life: the controls, the view and the per-life flags start again; the seat stays as the host has it.
    m_xInput.Reset();
    m_iPendingSquadCommand = 0;
    m_fSquadCommandDelay = 0.0f;
    SetPosture(GLYNT_ControllerInput::POSTURE_STANDING);
    m_xCommandPosition = Tevra_Vector_3();
    m_fBreath = 1.0f;
    m_xPlatformAngles = Tevra_Euler_3();
    m_uPlatform = TEVRA_GUID_UNREGISTERED;
    m_bPlatformValid = false;
    if (m_pxShakeSystem)
        m_pxShakeSystem->DropNonPersistent();
    m_uSelectedEntity = TEVRA_GUID_UNREGISTERED;
    m_pxLOSManager->Reset();
    // The camera starts afresh as at any spawn and takes its collision body back: reset alone freed it, and the
    // view then leant through walls for the rest of the level.
    m_xGameCamera.Reset();
    m_xGameCamera.Activate();
    m_bBinocularZoom = false;
    m_bNightVision = false;
    m_bJumpRequest = false;
    m_bSwimming = false;
    m_bQuickSelectModifier = false;
    m_fTimeWithoutInput = 0.0f;
    m_fFlash = 0.0f;
    // Outside a level there is no inventory: the spawn goes on without its snapshot.
    if (!m_pxInventory)
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "No inventory.");
    if (bHeader)
    {
        const Tevra_Vector_3 xAngles = Tevra_Quat::ToEuler(xHeader.xOrientation);
        f32 fPitch = xAngles.x < -0.1f ? -0.1f : (xAngles.x > 0.3f ? 0.3f : xAngles.x);
        const f32 fYaw = m_iSeatKind == SEAT_OTHER ? 0.0f : xAngles.y;
        SetAngles(fPitch, fYaw);
        SetPosture(xHeader.GetPosture());
        m_bNightVision = xHeader.GetNightVision();
        if (xHeader.uSnapshotSize && m_pxInventory)
            m_pxInventory->ReadInventorySnapshot(static_cast<const u8*>(pxMessage->GetConstData()) + GLYNT_SpawnHeader::SIZE,
                                                 xHeader.uSnapshotSize);
    }
    return m_pxPlayerState ? m_pxPlayerState->HandleMessage(pxMessage) : true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ControllerEntity::HandleChatLine
//   A player's line carries his name (the GUID in the data speaks for team talk); the host's own line (From 0)
//   carries the server's name.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::HandleChatLine(const Tevra_Message& rxMessage)
{
    u32 uSpeaker = 0;
    if (!ReadWord(rxMessage, uSpeaker))
        return;
    const std::u16string xText = Filtered(ReadText(rxMessage, 4, MAX_CHAT_CHARS));
    const Tevra_Guid uFrom = rxMessage.GetFrom();
    std::u16string xLine;
    if (Tevra_IsPlayerGuid(uFrom))
    {
        const bool bTeam = rxMessage.GetMessageId() == TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK;
        const char16_t* pwcName = Tevra_Network::GetPlayerName(bTeam ? uSpeaker : uFrom);
        std::u16string xName = pwcName ? pwcName : u"";
        if (xName.size() > 31)
            xName.resize(31);
        xName = Filtered(xName);
        xLine = bTeam ? xName + u" \uEA98(" + Text(TEXT_TEAM) + u")\uEAA0: " + xText : xName + u": " + xText;
        if (xLine.size() > 290)
            xLine.resize(290);
    }
    else if (uFrom == TEVRA_GUID_SERVER)
    {
        xLine = u"\uEA98";
        xLine += Text(TEXT_SERVER);
        xLine += u"\uEAA0: ";
        xLine += xText;
        if (xLine.size() > 288)
            xLine.resize(288);
    }
    else
        return;
    ShowText(CHAT_MESSAGE_BOX_KIND, xLine.c_str(), 2.0f);
}

void GLYNT_ControllerEntity::HandleTell(const Tevra_Message& rxMessage)
{
    u32 uWord = 0;
    if (!ReadWord(rxMessage, uWord) || !Tevra_IsPlayerGuid(rxMessage.GetFrom()))
        return;
    const char16_t* pwcName = Tevra_Network::GetPlayerName(rxMessage.GetFrom());
    std::u16string xLine = Filtered(pwcName ? pwcName : u"") + u": " + Filtered(ReadText(rxMessage, 4, MAX_CHAT_CHARS));
    if (xLine.size() > 290)
        xLine.resize(290);
    ShowText(CHAT_MESSAGE_BOX_KIND, xLine.c_str(), 0.0f);
}

void GLYNT_ControllerEntity::HandleMedic(const Tevra_Message& rxMessage)
{
    u32 uMedic = 0;
    if (!ReadWord(rxMessage, uMedic))
        return;
    if (rxMessage.GetMessageId() == GLYNT_MSG_INVENTORY_MEDIC_START)
    {
        if (m_uMedic == TEVRA_GUID_UNREGISTERED)
            m_uMedic = uMedic;
        else
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Already have a medic healing us.");
        m_fMedicAttachTime = Tevra_Timers::GetRealTime();
        return;
    }
    if (m_uMedic == TEVRA_GUID_UNREGISTERED)
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Medic is already detached.");
    else if (m_uMedic == uMedic)
        m_uMedic = TEVRA_GUID_UNREGISTERED;
    else
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Different medic requesting to detach.");
}
