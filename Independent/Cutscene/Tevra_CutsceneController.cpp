/*
 * Connects level logic on the host to a Tevra_Cutscene. The server half reads the controller's
 * record, keeps the flags, time and option mask that are saved, and answers level messages by
 * sending play, stop and option messages to the client halves. A client half is created by a play
 * message when none exists yet; it looks up the cutscene by name hash, starts it, and from then on
 * updates and renders it until it ends. The server never calls the cutscene's Start or Finish
 * itself: it tracks progress with FLAG_PLAYING and m_fTime, which Refresh must bring up to date
 * before they are tested or saved.
 */
#include "Independent/Cutscene/Tevra_CutsceneController.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include <algorithm>
#include <bit>
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstring>

// Writes 16 bytes: three words, the flag byte and three zero bytes that pad to a whole word. Read
// must take the fields in the same order. The time travels as its raw bits, so 1.0 is written as
// 0x3F800000 and loses nothing.
void Tevra_CutscenePlayData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uNameHash);
    rxWriter.WriteU32(std::bit_cast<u32>(m_fStartTime));
    rxWriter.WriteU32(m_uOptionMask);
    rxWriter.WriteU8(m_uFlag);
    rxWriter.WriteU8(0);
    rxWriter.WriteU16(0);
}

// Accepts only data of exactly the written length, since both a short read and leftover bytes give
// false. The fields are assigned before that is known, so a caller must not use them after false.
bool Tevra_CutscenePlayData::Read(Tevra_RecordReader& rxReader)
{
    m_uNameHash = rxReader.ReadU32();
    m_fStartTime = rxReader.ReadF32();
    m_uOptionMask = rxReader.ReadU32();
    m_uFlag = rxReader.ReadU8();
    // The padding is skipped without a look at its value, but it must be present or the read
    // fails.
    rxReader.Skip(3);
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

namespace
{
// A message word (u32 or f32) from the message's data; false after a report when the data is another size.
bool ReadControllerWord(const Tevra_Message& xMessage, u32& ruWord)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize());
    ruWord = xReader.ReadU32();
    // Refuse runs only when the size is wrong, and its result then becomes the return value.
    // ruWord has been overwritten by then, so callers return without using it.
    return (!xReader.Failed() && xReader.IsAtEnd()) || Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid message size.");
}

void ReportController(const char* pcText, const Tevra_String& rxName)
{
    Tevra_InputRefusal::Report("%s '%s'", pcText, rxName.GetTextOrEmpty());
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Server half
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_CutsceneController::Tevra_ServerEntity_CutsceneController(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_CutsceneController)
{
    StopClientUpdates();
    ReadRecord(rxRecord);
}

// Reads every record version up to VERSION; fields that an older version lacks get the defaults
// set here. The order of reads is the order WriteToStream writes in.
void Tevra_ServerEntity_CutsceneController::ReadRecord(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, 0, VERSION, iVersion, "Chunk version is too new; your code is out of date wrt this data."))
        return;
    rxRecord >> m_xCutsceneName;
    m_uNameHash = Tevra_HashName(m_xCutsceneName.GetTextOrEmpty());
    // A version 0 record has no flag word and gets bit 0 alone.
    m_uFlags = 1;
    if (iVersion >= 1)
    {
        rxRecord >> m_uFlags;
        // Version 1 records keep just the start bit and version 2 records lose bit 0x4; from
        // version 3 the word is taken as stored.
        if (iVersion == 1)
            m_uFlags &= FLAG_START_WITH_LEVEL;
        else if (iVersion == 2)
            m_uFlags &= ~0x4u;
    }
    m_fTime = 0.0f;
    if (iVersion >= 4)
        rxRecord >> m_fTime;
    m_uOptionMask = 0xFFFFFFFFu;
    if (iVersion >= 5)
    {
        // A version 5 record holds a mask that is read to move past it and then dropped, so all 32
        // options stay on. The stored mask counts from version 6.
        u32 uMask = 0;
        rxRecord >> uMask;
        if (iVersion >= 6)
            m_uOptionMask = uMask;
    }
    if (Tevra_Cutscene* pxCutscene = Find())
        pxCutscene->SetActivatorValue(m_uOptionMask);
    // The resume bit is derived from the playing bit, whatever the record held for it. A cutscene
    // saved while playing is therefore sent to the clients again by the first Update, from the
    // saved time.
    m_uFlags = (m_uFlags & ~FLAG_RESUME) | ((m_uFlags & FLAG_PLAYING) ? FLAG_RESUME : 0u);
}

// Looks the cutscene up at each use and keeps no pointer, because a level reset can delete the
// cutscenes while this entity still exists. Callers must handle null.
Tevra_Cutscene* Tevra_ServerEntity_CutsceneController::Find() const
{
    return m_xCutsceneName.IsEmpty() ? nullptr : Tevra_Cutscene_System::FindCutscene(m_uNameHash);
}

// Must agree with what WriteToStream writes: the name with its terminator, rounded up to 4 bytes,
// plus four words for version, flags, time and mask. A 5-letter name takes (5 + 4) & ~3 = 8 bytes,
// 24 in all; a 3-letter name takes 4, 20 in all.
u32 Tevra_ServerEntity_CutsceneController::GetChunkBufferSize() const
{
    const u32 uName = m_xCutsceneName.IsEmpty() ? 4u : ((static_cast<u32>(std::strlen(m_xCutsceneName.GetTextOrEmpty())) + 4u) & ~3u);
    return uName + 16;
}

void Tevra_ServerEntity_CutsceneController::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteToStream(rxCursor);
}

// The state is brought up to date before it is written; the write itself changes nothing.
void Tevra_ServerEntity_CutsceneController::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    const_cast<Tevra_ServerEntity_CutsceneController*>(this)->Refresh();
    rxStream << VERSION << m_xCutsceneName << m_uFlags << m_fTime << m_uOptionMask;
}

void Tevra_ServerEntity_CutsceneController::SendToClients(u16 uMessageId, const u8* pucData, u32 uSize) const
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!pxMessage)
        return;
    // Stop sends no data and passes a null pointer, so the copy is skipped for size 0.
    if (uSize > 0)
        std::memcpy(pxMessage->GetData(), pucData, uSize);
    pxMessage->SetGuaranteed(true);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// The cutscene plays through the client halves: message 48 with the time, the mask and the flag.
void Tevra_ServerEntity_CutsceneController::Play(bool bFlag, f32 fTime)
{
    if (m_uFlags & FLAG_DISABLED)
        return;
    Tevra_Cutscene* pxCutscene = Find();
    if (!pxCutscene)
    {
        ReportController("failed to find cutscene", m_xCutsceneName);
        return;
    }
    // In this mode the controller passes on its mask and nothing starts. FLAG_PLAYING stays as it
    // was, and clearing the resume bit keeps Update from trying again.
    if (m_uFlags & FLAG_OPTIONS_ONLY)
    {
        HandOnOptions();
        m_uFlags &= ~FLAG_RESUME;
        return;
    }
    Tevra_CutscenePlayData xData;
    xData.m_uNameHash = m_uNameHash;
    xData.m_fStartTime = fTime;
    xData.m_uOptionMask = m_uOptionMask;
    xData.m_uFlag = bFlag ? 1 : 0;
    u8 aucData[Tevra_CutscenePlayData::SIZE] = {};
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xData.Write(xWriter);
    SendToClients(TEVRA_MSG_CUTSCENE_PLAYFROMTIME, aucData, sizeof(aucData));
    m_uFlags |= FLAG_PLAYING;
    m_uFlags &= ~FLAG_RESUME;
    m_fTime = fTime;
}

// Does not ask whether the cutscene is playing; a client half that has nothing to finish just logs
// the message. m_fTime keeps its value until the next Refresh sets it to 0.
void Tevra_ServerEntity_CutsceneController::Stop()
{
    if (m_uFlags & FLAG_DISABLED)
        return;
    SendToClients(TEVRA_MSG_DEACTIVATE, nullptr, 0);
    m_uFlags &= ~FLAG_PLAYING;
}

// Sends the mask even when the cutscene is not found here. A client half that does not exist yet
// misses this message, but each play message carries the mask too.
void Tevra_ServerEntity_CutsceneController::HandOnOptions()
{
    if (!Find())
        ReportController("failed to find cutscene", m_xCutsceneName);
    u8 aucData[4] = {};
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteU32(m_uOptionMask);
    SendToClients(TEVRA_MSG_CUTSCENE_SETOPTIONS, aucData, sizeof(aucData));
}

// While playing: this machine's own client half knows where the cutscene is; without one, the stored time says
// whether it can still be playing.
void Tevra_ServerEntity_CutsceneController::Refresh()
{
    // While a resume is pending the clients have not been told to play yet. Asking the cutscene
    // now would find it idle, clear FLAG_PLAYING and lose the saved time.
    if ((m_uFlags & FLAG_PLAYING) && !(m_uFlags & FLAG_RESUME))
    {
        Tevra_Cutscene* pxCutscene = Find();
        if (!pxCutscene)
            ReportController("failed to find cutscene", m_xCutsceneName);
        else if (Tevra_Network::IsClient())
        {
            m_uFlags = pxCutscene->IsPlaying() ? (m_uFlags | FLAG_PLAYING) : (m_uFlags & ~FLAG_PLAYING);
            m_fTime = pxCutscene->GetTimer();
        }
        else if (!pxCutscene->IsBeforeEnd(m_fTime))
            m_uFlags &= ~FLAG_PLAYING;
    }
    // A stopped or ended cutscene is saved with time 0, so no old position is carried into a later
    // save.
    if (!(m_uFlags & FLAG_PLAYING))
        m_fTime = 0.0f;
}

// The first switch picks out the messages that only the host may send and passes the others to the
// base class; the second acts on them. Returning true means the message is dealt with, even when
// it was refused. A disabled controller ignores activate, deactivate and play-at-time, but still
// changes options and answers state requests.
bool Tevra_ServerEntity_CutsceneController::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    switch (uMessageId)
    {
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
    case TEVRA_MSG_CUTSCENE_PLAYATTIME:
    case TEVRA_MSG_CUTSCENE_SETOPTION:
    case TEVRA_MSG_CUTSCENE_CLEAROPTION:
    case TEVRA_MSG_CUTSCENE_REQUESTSTATE:
        // Level logic on the host starts and stops cutscenes; another machine may not.
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        break;
    default:
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    }
    switch (uMessageId)
    {
    case TEVRA_MSG_ACTIVATE:
        if (m_uFlags & FLAG_DISABLED)
            return true;
        // Without this, a cutscene that has run out would still count as playing and could not be
        // activated again.
        Refresh();
        if (!(m_uFlags & FLAG_PLAYING))
            Play(false, 0.0f);
        return true;
    case TEVRA_MSG_DEACTIVATE:
        Stop();
        return true;
    case TEVRA_MSG_CUTSCENE_PLAYATTIME:
    {
        u32 uWord = 0;
        if ((m_uFlags & FLAG_DISABLED) || !ReadControllerWord(*pxMessage, uWord))
            return true;
        Refresh();
        // Negative times become 0, so -2.5 plays from the start. The order of the arguments
        // matters: std::max returns its first argument when the comparison fails, so a NaN also
        // becomes 0.
        if (!(m_uFlags & FLAG_PLAYING))
            Play(false, std::max(0.0f, std::bit_cast<f32>(uWord)));
        return true;
    }
    case TEVRA_MSG_CUTSCENE_SETOPTION:
    case TEVRA_MSG_CUTSCENE_CLEAROPTION:
    {
        u32 uOption = 0;
        if (!ReadControllerWord(*pxMessage, uOption))
            return true;
        // Options count from 1: option 1 is bit 0, option 3 is 0x4, and clearing 3 in a full mask
        // leaves 0xFFFFFFFB. The & 31 keeps the shift in range, so 33 wraps to bit 0, and 0 falls
        // on bit 31, the same as 32.
        const u32 uBit = 1u << ((uOption - 1u) & 31u);
        m_uOptionMask = uMessageId == TEVRA_MSG_CUTSCENE_SETOPTION ? (m_uOptionMask | uBit) : (m_uOptionMask & ~uBit);
        HandOnOptions();
        return true;
    }
    case TEVRA_MSG_CUTSCENE_REQUESTSTATE:
    {
        // The start time is left at its default because the client half ignores it for this
        // message and starts from the beginning. A missing cutscene just leaves the flag at 0.
        Tevra_CutscenePlayData xData;
        xData.m_uNameHash = m_uNameHash;
        xData.m_uOptionMask = m_uOptionMask;
        const Tevra_Cutscene* pxCutscene = Find();
        xData.m_uFlag = pxCutscene && (pxCutscene->GetFlags() & Tevra_Cutscene::FLAG_AUTO_START) ? 1 : 0;
        u8 aucData[Tevra_CutscenePlayData::SIZE] = {};
        Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
        xData.Write(xWriter);
        SendToClients(TEVRA_MSG_CUTSCENE_PLAY, aucData, sizeof(aucData));
        return true;
    }
    default:
        return true;
    }
}

void Tevra_ServerEntity_CutsceneController::Update()
{
    // On a machine without a client this is the only clock, and Refresh tests it against the
    // cutscene's end. With a client, Refresh replaces it with the cutscene's own timer, which can
    // lag behind while a soundtrack is not ready.
    if (m_uFlags & FLAG_PLAYING)
        m_fTime += Tevra_Timers::GetGameFrameTime();
    if (m_uFlags & FLAG_START_WITH_LEVEL)
    {
        // Cleared before the conditions are tested, so the start is tried once only. The cleared
        // bit is also what gets saved, so loading that save does not start the cutscene over.
        m_uFlags &= ~FLAG_START_WITH_LEVEL;
        const Tevra_Cutscene* pxCutscene = Find();
        if (pxCutscene && (pxCutscene->GetFlags() & Tevra_Cutscene::FLAG_AUTO_START) &&
            Tevra_Project_Cutscene::MayStartWithLevel())
            Play(true, 0.0f);
    }
    // A start with the level just above has already cleared this bit in Play, so the cutscene is
    // not sent twice in one update.
    if (m_uFlags & FLAG_RESUME)
    {
        m_uFlags &= ~FLAG_RESUME;
        // A Stop that arrives before the first Update clears FLAG_PLAYING but not the resume bit;
        // this test then keeps the cutscene stopped.
        if (m_uFlags & FLAG_PLAYING)
            Play(false, m_fTime);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Client half
// ---------------------------------------------------------------------------------------------------------------
Tevra_ClientEntity_CutsceneController::Tevra_ClientEntity_CutsceneController()
{
    SetClassification(TevraEntityClass_CutsceneController);
    // Paired with the removal in the destructor, which must run on every path or the entity system
    // would go on updating a deleted object.
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_CutsceneController::~Tevra_ClientEntity_CutsceneController()
{
    // The cutscene is looked up again before it is touched: a level reset deletes the cutscenes before the
    // entities, and then this half's pointer names nothing.
    if (m_pxCutscene && m_bPlaying)
    {
        Tevra_Cutscene* pxFound = Tevra_Cutscene_System::FindCutscene(m_uNameHash);
        if (pxFound == m_pxCutscene)
        {
            if (pxFound->IsPlaying())
                pxFound->Finish();
        }
        else if (pxFound)
            Tevra_InputRefusal::Report("Found a different cutscene from expected one");
    }
    Tevra_Entity_System::RemoveClientUpdateable(this);
}

// Binds this half to a cutscene on the first successful lookup; later messages reuse it and their
// name hash is not read. A failed lookup is tried again with the next message. While the cutscene
// plays, a further play message changes nothing, not even the mask.
void Tevra_ClientEntity_CutsceneController::Play(const Tevra_CutscenePlayData& rxData, bool bFromTime)
{
    if (!m_bFound)
    {
        m_uNameHash = rxData.m_uNameHash;
        m_pxCutscene = Tevra_Cutscene_System::FindCutscene(rxData.m_uNameHash);
        m_bFound = m_pxCutscene != nullptr;
    }
    if (!m_pxCutscene)
        return;
    if (m_pxCutscene->IsPlaying())
    {
        Tevra_PlatformLogfile::DebugPrintf("cutscene already playing when activated\n");
        return;
    }
    // The mask goes in before Start, so whatever Start or the skipped-over events ask for already
    // sees the new value.
    m_pxCutscene->SetActivatorValue(rxData.m_uOptionMask);
    m_pxCutscene->Start();
    m_bPlaying = true;
    // Only play-from-time moves ahead, and only after Start. If that takes the cutscene to its
    // end, the next Update sees that it is no longer playing and clears m_bPlaying.
    if (bFromTime && rxData.m_fStartTime > 0.0f)
        m_pxCutscene->AdvanceToTime(rxData.m_fStartTime);
}

bool Tevra_ClientEntity_CutsceneController::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    switch (uMessageId)
    {
    case TEVRA_MSG_CUTSCENE_PLAY:
    case TEVRA_MSG_CUTSCENE_PLAYFROMTIME:
    {
        Tevra_CutscenePlayData xData;
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        // The comma drops Refuse's own result and returns true, so a message of the wrong size
        // counts as handled and does not go on to the base class.
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size."), true;
        Play(xData, uMessageId == TEVRA_MSG_CUTSCENE_PLAYFROMTIME);
        return true;
    }
    case TEVRA_MSG_DEACTIVATE:
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        if (m_pxCutscene && m_pxCutscene->IsPlaying())
            m_pxCutscene->Finish();
        else
            Tevra_PlatformLogfile::DebugPrintf("cutscene not playing when deactivated\n");
        m_bPlaying = false;
        return true;
    case TEVRA_MSG_CUTSCENE_SETOPTIONS:
    {
        u32 uMask = 0;
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage) || !ReadControllerWord(*pxMessage, uMask))
            return true;
        // Before the first play message has found a cutscene there is nothing to set, and the mask
        // is dropped; Play sets it from its own message.
        if (m_pxCutscene)
            m_pxCutscene->SetActivatorValue(uMask);
        return true;
    }
    case TEVRA_MSG_CUTSCENE_NOTFOUND:
        Tevra_PlatformLogfile::DebugPrintf("Unable to find cutscene\n");
        return true;
    default:
        return Tevra_Entity_Renderable::HandleMessage(pxMessage);
    }
}

void Tevra_ClientEntity_CutsceneController::Update()
{
    if (!m_bPlaying)
        return;
    if (!m_pxCutscene)
    {
        m_bPlaying = false;
        return;
    }
    // The negative step makes the cutscene use the frame's game time step.
    if (m_pxCutscene->IsPlaying())
        m_pxCutscene->Update(-1.0f);
    // Asked again because the update above may have ended the cutscene; m_bPlaying then drops in
    // the same frame and Render does nothing.
    if (!m_pxCutscene->IsPlaying())
        m_bPlaying = false;
}

void Tevra_ClientEntity_CutsceneController::Render()
{
    if (!m_bPlaying || !m_pxCutscene)
        return;
    if (m_pxCutscene->IsPlaying())
        m_pxCutscene->PrepareRender();
    else
        m_bPlaying = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_CutsceneController
// ---------------------------------------------------------------------------------------------------------------
void Tevra_CutsceneController::CreateServerHalf(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    Tevra_ServerEntity_CutsceneController* pxEntity = TEVRA_NEW Tevra_ServerEntity_CutsceneController(uGuid, rxRecord);
    // A constructor cannot return failure, so the record is asked afterwards whether it was
    // refused, and the half-read entity is destroyed.
    if (pxEntity && Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(TevraEntityClass_CutsceneController, uGuid);
        pxEntity->Destroy();
    }
}

// Handles messages that no existing entity took; pxMessage must not be null. Only the two play
// messages create a client half, so a stop or an option change without one returns false.
bool Tevra_CutsceneController::HandleUntargetedMessage(Tevra_Message* pxMessage)
{
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_CUTSCENE_PLAY && uMessageId != TEVRA_MSG_CUTSCENE_PLAYFROMTIME)
        return false;
    // Checked before the allocation, so a refused sender creates no entity.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    Tevra_ClientEntity_CutsceneController* pxEntity = TEVRA_NEW Tevra_ClientEntity_CutsceneController();
    if (pxEntity)
        pxEntity->HandleMessage(pxMessage);
    return true;
}

void Tevra_CutsceneController::RegisterEntityKind(bool bRegister)
{
    // The client half is made by the first play message for its GUID, not by the record.
    Tevra_Chunk_Entity::SetKindMakers(TevraEntityClass_CutsceneController, bRegister ? &CreateServerHalf : nullptr,
                                      nullptr);
    Tevra_Entity_System::SetUpperUntargetedHandler(bRegister ? &HandleUntargetedMessage : nullptr);
}
