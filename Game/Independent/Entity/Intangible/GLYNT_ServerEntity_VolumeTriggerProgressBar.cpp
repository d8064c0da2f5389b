/*
 * Makes a player stand in a volume for a set time before the volume counts as occupied, and shows
 * that player a progress bar meanwhile. IsVolumeOccupied finds the player, runs the countdown and
 * answers true once it is spent; Update keeps the bar fresh while it is showing. Both go through
 * Show, which picks this machine's display or a message to the player's machine according to
 * m_uInside, so that member must be set first. The settings come from the record given to the
 * constructor.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_VolumeTriggerProgressBar.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>
#include <cstring>

namespace
{
// Shared by all progress volumes. While it is null, Show drops whatever is meant for remote
// players.
GLYNT_ServerEntity_VolumeTriggerProgressBar::DisplaySender s_pfnProgressSender = nullptr;

// A player of another machine (this machine's are machine 0's).
bool IsRemotePlayer(Tevra_Guid uPlayer)
{
    // Without a network, or with no player recorded, the answer is false and Show uses this
    // machine's display.
    return uPlayer != TEVRA_GUID_UNREGISTERED && Tevra_Network::IsNetworkInitialised() &&
           Tevra_Network::FindMachineOfPlayer(uPlayer, false) > 0;
}

// The bytes a name takes in the chunk form: NUL-terminated, padded to whole words; one word when empty.
u32 ChunkStringBytes(const char* pcName)
{
    const u32 uLength = static_cast<u32>(std::strlen(pcName));
    // Three letters and the NUL fill 4 bytes; four letters need 5 and take 8.
    return uLength == 0 ? 4u : (uLength + 1 + 3) & ~3u;
}

void WriteName(Tevra_Chunk_Stream& rxStream, const char* pcName)
{
    // Written as a Tevra_String because ReadOwn reads the names back as that type.
    rxStream << Tevra_String(pcName);
}
} // namespace

void GLYNT_ServerEntity_VolumeTriggerProgressBar::SetDisplaySender(DisplaySender pfnSender)
{
    s_pfnProgressSender = pfnSender;
}

GLYNT_ServerEntity_VolumeTriggerProgressBar::GLYNT_ServerEntity_VolumeTriggerProgressBar(Tevra_Guid uGuid,
                                                                                         Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_VolumeTriggerProgressBar),
      GLYNT_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord)
{
    // Set after the base constructors have run, so this class's value is the one that stays.
    SetClassification(GLYNTEntityClass_VolumeTriggerProgressBar);
    GLYNT_ProgressDisplay::SwitchOff();
    // The base constructor has already consumed its part of the record, so the stream now stands
    // at this class's version. If that part was refused, nothing more is read.
    if (!Tevra_EntityRecord::IsRefused(rxRecord))
        ReadOwn(rxRecord);
}

Tevra_Entity_Server* GLYNT_ServerEntity_VolumeTriggerProgressBar::CreateFromChunk(Tevra_Guid uGuid,
                                                                                 Tevra_Chunk_Stream& rxRecord)
{
    auto* pxTrigger = TEVRA_NEW GLYNT_ServerEntity_VolumeTriggerProgressBar(uGuid, rxRecord);
    // A constructor cannot return a failure, so the state of the stream tells whether the record
    // was taken. A refused trigger is destroyed and the caller gets null.
    if (!pxTrigger || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxTrigger;
    Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_VolumeTriggerProgressBar, uGuid);
    pxTrigger->Destroy();
    return nullptr;
}

bool GLYNT_ServerEntity_VolumeTriggerProgressBar::ReadOwn(Tevra_Chunk_Stream& rxRecord)
{
    u32 uVersion = 0;
    rxRecord >> uVersion;
    // A higher version is only reported; reading goes on with the same layout.
    Tevra_InputRefusal::Verify(uVersion <= CURRENT_VERSION, "Unhandled version (progress volume %u: %u)",
                               static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uVersion));
    // The settings are one record of the display's own layout, read through its checks.
    u8 aucSettings[GLYNT_ProgressSettings::BYTES];
    for (u8& rucByte : aucSettings)
        rxRecord >> rucByte;
    Tevra_String axNames[3];
    for (Tevra_String& rxName : axNames)
        rxRecord >> rxName;
    // One check covers all reads above, before their bytes are interpreted.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    GLYNT_ProgressSettings xSettings;
    Tevra_RecordReader xReader(aucSettings, sizeof(aucSettings));
    bool bTaken = xSettings.Read(xReader);
    // The first failure ends the loop, so bad settings or one overlong name reject the whole set.
    for (u32 u = 0; u < 3 && bTaken; ++u)
    {
        const char* pcName = axNames[u].GetTextOrEmpty();
        // Strictly below the limit, which leaves a byte for the NUL that strcpy adds.
        bTaken = std::strlen(pcName) < GLYNT_ProgressSettings::NAME_BYTES;
        if (bTaken)
            std::strcpy(xSettings.aacTextures[u], pcName);
    }
    if (!Tevra_InputRefusal::Verify(bTaken, "progress volume %u: settings that cannot be drawn",
                                    static_cast<unsigned>(GetGuid())))
    {
        // The constructor ignores the return value; marking the stream is what lets
        // CreateFromChunk notice the failure.
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    // Assigned only after every check, so m_xSettings never holds a half-read set.
    m_xSettings = xSettings;
    return true;
}

void GLYNT_ServerEntity_VolumeTriggerProgressBar::WriteOwn(Tevra_Chunk_Stream& rxStream) const
{
    // The order of version, settings and names must stay in step with ReadOwn.
    u8 aucSettings[GLYNT_ProgressSettings::BYTES];
    Tevra_RecordWriter xWriter(aucSettings, sizeof(aucSettings));
    m_xSettings.Write(xWriter);
    rxStream << CURRENT_VERSION;
    for (u8 uByte : aucSettings)
        rxStream << uByte;
    for (const char* pcName : m_xSettings.aacTextures)
        WriteName(rxStream, pcName);
}

u32 GLYNT_ServerEntity_VolumeTriggerProgressBar::GetChunkBufferSize() const
{
    // The 4 is the version word. This sum has to change along with WriteOwn.
    u32 uBytes = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + 4 + GLYNT_ProgressSettings::BYTES;
    for (const char* pcName : m_xSettings.aacTextures)
        uBytes += ChunkStringBytes(pcName);
    return uBytes;
}

void GLYNT_ServerEntity_VolumeTriggerProgressBar::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(rxCursor);
    WriteOwn(rxCursor);
}

void GLYNT_ServerEntity_VolumeTriggerProgressBar::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteToStream(rxStream);
    WriteOwn(rxStream);
}

void GLYNT_ServerEntity_VolumeTriggerProgressBar::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Only the activatable's part is read here; the bar's settings are not touched.
    Tevra_ServerEntity_Activatable::ReadChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_VolumeTriggerProgressBar::Show(u8 uEvent)
{
    // Any event other than start and complete is treated as progress.
    if (!IsRemotePlayer(m_uInside))
    {
        if (uEvent == GLYNT_ProgressDisplayMessage::EVENT_START)
            GLYNT_ProgressDisplay::Start(m_xSettings);
        else if (uEvent == GLYNT_ProgressDisplayMessage::EVENT_COMPLETE)
            GLYNT_ProgressDisplay::Complete();
        else
            GLYNT_ProgressDisplay::Follow(m_xSettings, m_fProgress);
        return;
    }
    if (!s_pfnProgressSender)
        return;
    GLYNT_ProgressDisplayMessage xMessage;
    xMessage.m_uEvent = uEvent;
    xMessage.m_fProgress = m_fProgress;
    // Every message carries the full settings, not just the first one.
    xMessage.m_xSettings = m_xSettings;
    s_pfnProgressSender(m_uInside, xMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_VolumeTriggerProgressBar::IsVolumeOccupied
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_VolumeTriggerProgressBar::IsVolumeOccupied()
{
    const GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks& rxHooks = GetHooks();
    Tevra_Guid uInside = TEVRA_GUID_UNREGISTERED;
    // The walk stops at the first player found, so several players inside do not speed up the
    // count. Without the placement hook, every player counts as placed.
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done() && uInside == TEVRA_GUID_UNREGISTERED; xIterator.Next())
    {
        const GLYNT_ServerEntity_PhysicalObject* pxPlayer = xIterator.GetCurrent();
        if (pxPlayer->GetClassification() == GLYNTEntityClass_Player &&
            (!rxHooks.pfnIsPlayerPlaced || rxHooks.pfnIsPlayerPlaced(pxPlayer->GetGuid())) &&
            IsPointInside(pxPlayer->GetPosition()))
            uInside = pxPlayer->GetGuid();
    }
    // With nobody inside the countdown is left as it stands, so time already served is kept.
    if (uInside == TEVRA_GUID_UNREGISTERED)
        return false;
    m_uInside = uInside;
    // The first occupied call only sets up the count and starts the bar, so even a duration of 0
    // needs a second call to be done.
    if (m_bFirstEntry)
    {
        m_fRemaining = m_xSettings.fDuration;
        m_fProgress = 0.0f;
        m_bFirstEntry = false;
        m_bShowing = true;
        m_fSendTimer = 0.0f;
        Show(GLYNT_ProgressDisplayMessage::EVENT_START);
        return false;
    }
    // Each call takes off one frame's time, so the count is right only with one call per frame.
    // With a duration of 4 and 1 second remaining, the progress is 0.75; once the remainder drops
    // below 0 the progress is held at 1.
    m_fRemaining -= Tevra_Timers::GetGameFrameTime();
    // A duration of 0 is done at its first count.
    m_fProgress = m_xSettings.fDuration > 0.0f ? std::min(1.0f, 1.0f - m_fRemaining / m_xSettings.fDuration) : 1.0f;
    if (m_fRemaining > 0.0f)
        return false;
    // Completion is shown once. Later calls with a player inside still return true, but silently,
    // because m_bShowing is then false.
    if (m_bShowing)
        Show(GLYNT_ProgressDisplayMessage::EVENT_COMPLETE);
    m_bShowing = false;
    return true;
}

void GLYNT_ServerEntity_VolumeTriggerProgressBar::Update()
{
    if (m_bShowing)
    {
        m_fSendTimer -= Tevra_Timers::GetGameFrameTime();
        // A local bar is refreshed every frame, a remote one only each SEND_SECONDS to limit
        // messages. The timer starts at 0, so the first remote update goes out at once.
        if (!IsRemotePlayer(m_uInside) || m_fSendTimer <= 0.0f)
        {
            m_fSendTimer = SEND_SECONDS;
            Show(GLYNT_ProgressDisplayMessage::EVENT_PROGRESS);
        }
    }
    GLYNT_ServerEntity_AdvancedVolumeTrigger::Update();
}
