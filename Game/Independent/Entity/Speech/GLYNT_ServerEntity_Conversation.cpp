/*
 * Plays a wired sequence of message blocks one at a time, each held back by a delay and then by a
 * report from the speaker it addressed. OnTrigger starts a countdown in m_fTimer, Update runs it
 * down, moves m_iCurrentStep on and sends the block, and OnStatus checks the report and either
 * starts the next countdown or ends the run. Those two fields together are the playing position,
 * which the record saves and the second constructor restores. A file-wide list of the live
 * instances serves lookups by GUID, visits and the question whether a speaker still has lines to
 * come.
 */
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Conversation.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_StaticMessage.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Conversation, 3> s_xConversations;
// The activatable header takes 8 bytes, and version, current step, step count, timer and flags
// take 4 each: 8 + 20 = 28. A field added to WriteChunkBuffer must be counted here too.
constexpr u32 CONVERSATION_FIXED_BYTES = 28;
} // namespace

// Tevra_Entity_Server is not the direct base but a virtual one, so this most derived class has to
// construct it itself.
GLYNT_ServerEntity_Conversation::GLYNT_ServerEntity_Conversation(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Conversation)
{
    SetClassification(GLYNTEntityClass_Conversation);
    s_xConversations.Add(this);
    m_bListed = true;
}

// A constructor cannot return failure, so a bad record is marked as refused on the stream, and the
// object stays listed with step -1 and timer 0 until it is destroyed. The activatable base reads
// its header first, so this body starts at the version.
GLYNT_ServerEntity_Conversation::GLYNT_ServerEntity_Conversation(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Conversation), Tevra_ServerEntity_Activatable(rxRecord)
{
    SetClassification(GLYNTEntityClass_Conversation);
    s_xConversations.Add(this);
    m_bListed = true;
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, 0, CURRENT_VERSION, iVersion,
                                         "ERROR: unknown version number for GLYNT_ServerEntity_Conversation"))
        return;
    s32 iCurrentStep = -1;
    s32 iStepCount = 0;
    f32 fTimer = 0.0f;
    u32 uFlags = 0;
    rxRecord >> iCurrentStep >> iStepCount >> fTimer;
    // A version 0 record has no flags word; uFlags then stays 0, meaning neither protected nor
    // finished.
    if (iVersion >= 1)
        rxRecord >> uFlags;
    // The count comes from the record, so it is checked at 4 bytes a step before it sizes the
    // allocation.
    if (Tevra_EntityRecord::IsRefused(rxRecord) ||
        !Tevra_EntityRecord::CheckCount(rxRecord, iStepCount, 4, "conversation step"))
        return;
    // The timer test is a negated success because NaN fails both comparisons and must be refused
    // too.
    if (!(fTimer >= 0.0f && fTimer < 1.0e9f) || iCurrentStep < -1)
    {
        Tevra_InputRefusal::Report("conversation %u: a timer or current step that cannot be", static_cast<unsigned>(uGuid));
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    if (iStepCount > 0)
    {
        m_puSteps = TEVRA_NEW_ARRAY(u32, static_cast<u32>(iStepCount));
        if (!TEVRA_VERIFY(m_puSteps, "Out of memory"))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return;
        }
        m_iStepCount = iStepCount;
        for (s32 i = 0; i < iStepCount; ++i)
            rxRecord >> m_puSteps[i];
    }
    // Reading can fail part way through the steps. The playing position is taken over only after
    // this test, and the destructor frees the array.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    m_iCurrentStep = iCurrentStep;
    m_fTimer = fTimer;
    m_bProtectSpeakers = (uFlags & 0xFFu) != 0;
    m_bFinished = ((uFlags >> 8) & 0xFFu) != 0;
    m_aucReserved[0] = static_cast<u8>(uFlags >> 16);
    m_aucReserved[1] = static_cast<u8>(uFlags >> 24);
    // A step that was sent and not answered is sent again a second after the level starts.
    if (m_iCurrentStep != -1 && m_fTimer == 0.0f)
    {
        if (m_iCurrentStep < m_iStepCount)
        {
            // Stepping back lets Update send the step again by its normal path: a saved step 2
            // becomes step 1 with 1 s to run, and step 0 becomes -1 with 1 s to run.
            --m_iCurrentStep;
            m_fTimer = RESUME_DELAY;
        }
        else
        {
            m_iCurrentStep = -1;
            m_bFinished = true;
        }
    }
}

GLYNT_ServerEntity_Conversation::~GLYNT_ServerEntity_Conversation()
{
    TEVRA_DELETE_ARRAY(m_puSteps);
    if (m_bListed)
        s_xConversations.Remove(this);
}

GLYNT_ServerEntity_Conversation* GLYNT_ServerEntity_Conversation::FindEntity(Tevra_Guid uGuid)
{
    return s_xConversations.Find(uGuid);
}

// Each step packs two values: 0x0005000C is block 12 with a delay of 5 s. An index outside the
// steps gives NO_BLOCK, so callers may pass -1 or the step count.
u16 GLYNT_ServerEntity_Conversation::GetStepBlock(s32 iStep) const
{
    return iStep >= 0 && iStep < m_iStepCount ? static_cast<u16>(m_puSteps[iStep] & 0xFFFFu) : NO_BLOCK;
}

f32 GLYNT_ServerEntity_Conversation::GetStepDelay(s32 iStep) const
{
    const f32 fDelay = iStep >= 0 && iStep < m_iStepCount ? static_cast<f32>(m_puSteps[iStep] >> 16) : 0.0f;
    // A timer of 0 means no countdown, so a wired delay of 0 is raised to 0.001 s; otherwise
    // Update would pass over it and the step would not be sent.
    return fDelay < SHORTEST_DELAY ? SHORTEST_DELAY : fDelay;
}

bool GLYNT_ServerEntity_Conversation::HandleMessage(Tevra_Message* pxMessage)
{
    if (pxMessage && pxMessage->GetMessageId() == GLYNT_MSG_DIALOGUE_STATUS)
    {
        OnStatus(*pxMessage);
        return true;
    }
    return Tevra_ServerEntity_Activatable::HandleMessage(pxMessage);
}

void GLYNT_ServerEntity_Conversation::OnTrigger()
{
    // A step from 0 up means the sequence is under way, and the trigger is ignored. During step
    // 0's own countdown the step is still -1, so a trigger then starts that delay afresh.
    if (m_iCurrentStep != -1)
        return;
    if (m_iStepCount == 0)
    {
        m_bFinished = true;
        m_fTimer = 0.0f;
        return;
    }
    m_fTimer = GetStepDelay(0);
}

void GLYNT_ServerEntity_Conversation::Update()
{
    if (m_fTimer != 0.0f)
    {
        m_fTimer -= Tevra_Timers::GetGameFrameTime();
        if (m_fTimer < 0.0f)
        {
            m_fTimer = 0.0f;
            // The step moves on before its block goes out, so that a report is matched against the
            // step just sent.
            ++m_iCurrentStep;
            const u16 uBlock = GetStepBlock(m_iCurrentStep);
            if (uBlock != NO_BLOCK)
                SendBlock(uBlock);
        }
    }
    Tevra_ServerEntity_Activatable::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Conversation::OnStatus
//   The speakers that report are the client halves of this machine; another machine's report is refused, so no
//   peer can move a conversation on.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Conversation::OnStatus(const Tevra_Message& xMessage)
{
    if (xMessage.IsFromRemoteMachine())
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "dialogue status from another machine");
        return;
    }
    if (IsDestroyPending() || m_iCurrentStep == -1 || GetStepBlock(m_iCurrentStep) == NO_BLOCK)
        return;
    // Message ID 0 accepts a message of any kind, since a step may address a loudspeaker as well
    // as a speaking NPC.
    if (!StepAddresses(m_iCurrentStep, xMessage.GetFrom(), 0))
        return;
    // With three steps, a report for step 1 starts step 2's delay (2 < 3), and one for step 2 ends
    // the run. The current step is left alone here because Update advances it when the delay is
    // over.
    if (m_iCurrentStep + 1 < m_iStepCount)
    {
        m_fTimer = GetStepDelay(m_iCurrentStep + 1);
        return;
    }
    m_iCurrentStep = -1;
    m_bFinished = true;
    m_fTimer = 0.0f;
}

bool GLYNT_ServerEntity_Conversation::StepAddresses(s32 iStep, Tevra_Guid uGuid, u16 uMessageId) const
{
    const u16 uBlock = GetStepBlock(iStep);
    const Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (uBlock == NO_BLOCK || !pxMessages)
        return false;
    const u32 uCount = pxMessages->GetNumberOfMessagesInBlock(uBlock);
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_StaticMessage* pxMessage = pxMessages->GetMessage(uBlock, u);
        if (!pxMessage || (uMessageId != 0 && pxMessage->m_uMessageId != uMessageId))
            continue;
        // A message To 500 matches reporters 500 and 501, the server and client GUIDs of one
        // speaker.
        if (pxMessage->m_uTo == uGuid || pxMessage->m_uTo == uGuid - 1)
            return true;
    }
    return false;
}

bool GLYNT_ServerEntity_Conversation::IsSpeakerInConversation(Tevra_Guid uSpeaker)
{
    using List = decltype(s_xConversations)::List;
    for (List::Iterator xIt(&s_xConversations.GetList(), true); !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_Conversation* pxConversation = xIt.GetCurrent();
        if (!pxConversation || pxConversation->IsDestroyPending() || !pxConversation->m_bProtectSpeakers ||
            pxConversation->m_bFinished)
            continue;
        // During the countdown to step 2 the current step is still 1, so step 1's speaker stays
        // covered until step 2 is sent.
        const s32 iFirst = pxConversation->m_iCurrentStep < 0 ? 0 : pxConversation->m_iCurrentStep;
        for (s32 iStep = iFirst; iStep < pxConversation->m_iStepCount; ++iStep)
            if (pxConversation->StepAddresses(iStep, uSpeaker, GLYNT_MSG_PLAY_SCRIPTED_DIALOGUE))
                return true;
    }
    return false;
}

u32 GLYNT_ServerEntity_Conversation::GetChunkBufferSize() const
{
    return CONVERSATION_FIXED_BYTES + 4u * static_cast<u32>(m_iStepCount);
}

void GLYNT_ServerEntity_Conversation::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    // The layout mirrors the constructor's unpacking: protected and finished with zero reserved
    // bytes gives 0x00000101. The reserved bytes go back as they were read.
    const u32 uFlags = (m_bProtectSpeakers ? 1u : 0u) | (m_bFinished ? 1u : 0u) << 8 |
                       static_cast<u32>(m_aucReserved[0]) << 16 | static_cast<u32>(m_aucReserved[1]) << 24;
    rxCursor << CURRENT_VERSION << m_iCurrentStep << m_iStepCount << m_fTimer << uFlags;
    for (s32 i = 0; i < m_iStepCount; ++i)
        rxCursor << m_puSteps[i];
}

// Unlike IsSpeakerInConversation, this also hands over conversations that are finished or waiting
// to be destroyed.
void GLYNT_ServerEntity_Conversation::VisitAll(Visitor pfnVisit, void* pUser)
{
    using List = decltype(s_xConversations)::List;
    for (List::Iterator xIt(&s_xConversations.GetList(), true); !xIt.Done(); xIt.Next())
        if (const GLYNT_ServerEntity_Conversation* pxEntity = xIt.GetCurrent())
            pfnVisit(*pxEntity, pUser);
}
