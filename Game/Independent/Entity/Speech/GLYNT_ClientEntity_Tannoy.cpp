/*
 * Plays one loudspeaker line on each client as the host switches it. CreateFromMessage builds the
 * entity, and SetActive, reached from the create data or from later updates, records the switch.
 * Update does the timing: it counts down, calls Play, pauses the music and notices when the line
 * is over. A dialogue handle of 0 or more means a line is held, -1 means none. The conversation
 * GUID is kept until SendStatus has reported one outcome, so whichever ending comes first is the
 * one told.
 */
#include "Game/Independent/Entity/Speech/GLYNT_ClientEntity_Tannoy.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Music.h"

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_Tannoy, 2> s_xClientTannoys;
} // namespace

GLYNT_ClientEntity_Tannoy::GLYNT_ClientEntity_Tannoy()
{
    SetClassification(GLYNTEntityClass_Tannoy);
    s_xClientTannoys.Add(this);
    Tevra_Entity_System::AddClientUpdateable(this);
}

GLYNT_ClientEntity_Tannoy::~GLYNT_ClientEntity_Tannoy()
{
    // Removed while speaking, it must let go of the line and give back the music, as nothing else
    // would use its handle or its pause flag afterwards.
    if (m_iDialogueHandle >= 0)
    {
        StopLine();
        ResumeMusicIfPaused();
    }
    s_xClientTannoys.Remove(this);
}

GLYNT_ClientEntity_Tannoy* GLYNT_ClientEntity_Tannoy::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientTannoys.Find(uGuid);
}

Tevra_Entity_Client* GLYNT_ClientEntity_Tannoy::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return nullptr;
    TEVRA_ASSERT(pxMessage->GetMessageId() == GLYNT_MSG_CLIENTCREATE, "pxMessage->GetMsgID() == GLYNT_MSG_CLIENTCREATE");
    TEVRA_ASSERT(pxMessage->GetClassification() == GLYNTEntityClass_Tannoy,
                 "pxMessage->GetEntityClassification() == GLYNTEntityClass_Tannoy");
    GLYNT_Tannoy_CreateData xData;
    // A record that cannot be read whole is refused before anything is built, so no half-filled
    // loudspeaker is listed.
    if (!Tevra_ReadMessageData(*pxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "loudspeaker create message not of 48 bytes or with a bad number");
        return nullptr;
    }
    GLYNT_ClientEntity_Tannoy* pxTannoy = TEVRA_NEW GLYNT_ClientEntity_Tannoy();
    if (pxTannoy)
        pxTannoy->ApplyCreateData(xData);
    return pxTannoy;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Tannoy::ApplyCreateData
//   A single line already on was spoken before this machine came: it is marked played and not heard here.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Tannoy::ApplyCreateData(const GLYNT_Tannoy_CreateData& xData)
{
    m_xPosition = xData.m_xPosition;
    m_iLineID = xData.m_iLineID;
    m_fInnerRadius = xData.m_fInnerRadius;
    m_fOuterRadius = xData.m_fOuterRadius;
    m_fMinDelay = xData.m_fMinDelay;
    m_fMaxDelay = xData.m_fMaxDelay;
    m_fVolume = xData.m_fVolume;
    m_bPauseMusic = xData.m_bPauseMusic;
    m_bRepeat = xData.m_bRepeat;
    m_b2D = xData.m_b2D;
    // Done before SetActive, which leaves the countdown and m_bPlayed alone when switching on. A
    // repeating loudspeaker joins in mid-wait instead of speaking at once: delays of 4 and 10 with
    // a random 0.5 give 4 + 6 * 0.5 = 7 s.
    if (xData.m_bOn)
    {
        if (m_bRepeat)
            m_fCountdown = m_fMinDelay + (m_fMaxDelay - m_fMinDelay) * Tevra_Random::ToUnitFloat(Tevra_Random::Next());
        else
            m_bPlayed = true;
    }
    SetActive(xData.m_bOn, xData.m_uConversation);
}

f32* GLYNT_ClientEntity_Tannoy::GetMessageTimeStamp(u16 uMessageId)
{
    if (uMessageId == TEVRA_MSG_CLIENTUPDATE)
        return &m_fUpdateTimeStamp;
    return nullptr;
}

bool GLYNT_ClientEntity_Tannoy::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    // A message failing the time stamp check is dropped but reported as handled, so it goes no
    // further.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uMessageId)))
        return true;
    switch (uMessageId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        GLYNT_Tannoy_UpdateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "loudspeaker update not of 8 bytes"), true;
        SetActive(xData.m_bOn, xData.m_uConversation);
        return true;
    }
    // The entity exists already, so a repeated create message is swallowed without changing it.
    case GLYNT_MSG_CLIENTCREATE:
        return true;
    default:
        return Tevra_Entity_Client::HandleMessage(pxMessage);
    }
}

void GLYNT_ClientEntity_Tannoy::SetActive(bool bOn, Tevra_Guid uConversation)
{
    // An update repeating the present state does nothing; in particular a second "on" naming
    // another conversation does not replace the first.
    if (bOn == m_bOn)
        return;
    m_bOn = bOn;
    if (bOn)
    {
        m_uConversation = uConversation;
        return;
    }
    // The status goes out while the conversation GUID from the switch-on is still held.
    if (m_iDialogueHandle >= 0)
    {
        StopLine();
        SendStatus(GLYNT_DialogueStatusData::CODE_SWITCHED_OFF);
        ResumeMusicIfPaused();
    }
    // Clears the wait and the played mark, so that the next switch-on speaks on its first eligible
    // frame.
    m_fCountdown = 0.0f;
    m_bPlayed = false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Tannoy::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Tannoy::Update()
{
    if (m_bOn)
    {
        if (m_fCountdown > 0.0f)
            m_fCountdown -= Tevra_Timers::GetGameFrameTime();
        // With the time scale at 0 or the mission failed no line starts, but the loudspeaker stays
        // due and these tests are made again on the next frame.
        if (m_fCountdown <= 0.0f && Tevra_Timers::GetGameTimeScale() > 0.0f && !m_bPlayed &&
            !GLYNT_Objective_System::HasFailed())
        {
            Play();
            // Tested after Play, so music is not paused for a line that did not start. The flag
            // stops a repeat from pausing it twice.
            if (m_iDialogueHandle >= 0 && m_bPauseMusic && !m_bMusicPaused)
            {
                m_bMusicPaused = true;
                Tevra_Music::PauseMusic(false);
            }
            // Play marks the line as played, which would block the next round. The wait counts
            // from the start of the line: with a wait of 5 s, a line of 8 s is cut and begun again
            // after 5.
            if (m_bRepeat)
            {
                m_bPlayed = false;
                m_fCountdown = Tevra_Random::GetFloatInRange(m_fMinDelay, m_fMaxDelay);
            }
            else if (m_iDialogueHandle < 0)
                m_fCountdown = RETRY_SECONDS;
        }
    }
    // Stands outside the m_bOn block and follows whatever line is held, including one started just
    // above.
    if (m_iDialogueHandle >= 0)
    {
        if (GLYNT_Objective_System::HasFailed())
        {
            StopLine();
            SendStatus(GLYNT_DialogueStatusData::CODE_MISSION_FAILED);
        }
        else
        {
            // A line the dialogue controller let go of itself (all dialogue stopped) is over too.
            if (GLYNT_Sound_DialogueController::GetMemory(m_iDialogueHandle))
                GLYNT_Sound_DialogueController::ReleaseFinishedDialogue(m_iDialogueHandle);
            else
                m_iDialogueHandle = -1;
            // The block was entered with a line held, so a negative handle here means it ended
            // during this frame.
            if (m_iDialogueHandle < 0)
            {
                SendStatus(GLYNT_DialogueStatusData::CODE_FINISHED);
                ResumeMusicIfPaused();
            }
        }
    }
    Tevra_Entity_Client::Update();
}

void GLYNT_ClientEntity_Tannoy::Play()
{
    // The old line is reported as restarted before the new one begins. That uses up the
    // conversation GUID, so the new line's ending is not reported.
    if (m_iDialogueHandle >= 0)
    {
        StopLine();
        SendStatus(GLYNT_DialogueStatusData::CODE_RESTARTED);
    }
    // Keeps the outer radius from lying inside the inner one: 20 and 10 become 20 and 20. The
    // change stays in the member.
    if (m_fInnerRadius > m_fOuterRadius)
        m_fOuterRadius = m_fInnerRadius;
    // A radius of 0 is passed on as -1, each on its own: 0 and 15 become -1 and 15.
    const f32 fInner = m_fInnerRadius == 0.0f ? -1.0f : m_fInnerRadius;
    const f32 fOuter = m_fOuterRadius == 0.0f ? -1.0f : m_fOuterRadius;
    // A 2D line is given no position, so the controller receives null in its place.
    m_iDialogueHandle = GLYNT_Sound_DialogueController::PlayTannoyDialogue(m_iLineID, fInner, fOuter, m_fVolume,
                                                                           m_b2D ? nullptr : &m_xPosition);
    if (m_iDialogueHandle >= 0)
        m_bPlayed = true;
    else
        SendStatus(GLYNT_DialogueStatusData::CODE_NOT_STARTED);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Tannoy::SendStatus
//   Every machine plays the line; only the host's own tells the conversation, once per switch-on.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Tannoy::SendStatus(s32 iCode)
{
    // Silent on machines that are not the host, and when no conversation is waiting.
    if (!Tevra_Network::IsNetworkInitialised() || !Tevra_Network::IsServer() ||
        m_uConversation == TEVRA_GUID_UNREGISTERED)
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_DIALOGUE_STATUS, GLYNT_DialogueStatusData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_DialogueStatusData xData;
    xData.m_iCode = iCode;
    xData.m_uConversation = m_uConversation;
    Tevra_WriteMessageData(*pxMessage, xData);
    // Both ends carry the same GUID, because the client half addresses its own server half.
    pxMessage->SetTo(GetGuid());
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    // Forgetting the conversation is what limits the report to one per switch-on. If no message
    // could be made, the early return keeps it for a later status.
    m_uConversation = TEVRA_GUID_UNREGISTERED;
}

void GLYNT_ClientEntity_Tannoy::StopLine()
{
    // The controller may have dropped the line by itself, so it is asked before being told to
    // stop. The handle is cleared either way.
    if (GLYNT_Sound_DialogueController::GetMemory(m_iDialogueHandle))
        GLYNT_Sound_DialogueController::StopDialogue(m_iDialogueHandle);
    m_iDialogueHandle = -1;
}

void GLYNT_ClientEntity_Tannoy::ResumeMusicIfPaused()
{
    // Resumes only what this loudspeaker paused itself.
    if (!m_bMusicPaused)
        return;
    m_bMusicPaused = false;
    Tevra_Music::ResumeMusic(false);
}

// The visitor is called without a null test, so it must be a real function; pUser is handed
// through untouched.
void GLYNT_ClientEntity_Tannoy::VisitAll(Visitor pfnVisit, void* pUser)
{
    using List = decltype(s_xClientTannoys)::List;
    for (List::Iterator xIt(&s_xClientTannoys.GetList(), true); !xIt.Done(); xIt.Next())
        if (const GLYNT_ClientEntity_Tannoy* pxEntity = xIt.GetCurrent())
            pfnVisit(*pxEntity, pUser);
}
