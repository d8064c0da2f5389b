/*
 * Turns entity records and static message chunks into live objects and writes entities and waiting
 * delayed messages back out for a save. One entity record can yield a server half and a client
 * half; for each, the project's factory is asked first and the engine's own switch follows if it
 * declines, with a table of registered makers behind that switch. Extension data lies in front of
 * the entity's own data, so reading and writing both deal with the extension first. Bad input is
 * mostly reported and skipped, and a message set that fails midway is cleared again.
 */
#include "Independent/Entity/Tevra_Chunk_Entity.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Effects/Tevra_ServerEntity_EnvTextureAnimControl.h"
#include "Independent/Entity/EntityTemplate/Tevra_ServerEntity_Template.h"
#include "Independent/Entity/Sound/Tevra_ClientEntity_SoundController.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_FMVTrigger.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_MusicTriggers.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_SoundController.h"
#include "Independent/Entity/Spawners/Tevra_ServerEntity_StartPoint.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_EntityExtension.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Triggers/Tevra_ClientEntity_ClientVolumeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ClientEntity_LookAtTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_ClientVolumeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_ClockTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_CountedTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LogicTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LookAtTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_SplitterBlock.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_TimeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_TimelineTrigger.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Network/Tevra_Network.h"

#include <cstring>

namespace
{
// A stream that stores nothing and counts what is written: the length of an extension's data.
class CountingStream : public Tevra_Chunk_Stream
{
public:
    u32 Read(u32, void*) override { return 0; }
    u32 Skip(u32) override { return 0; }
    u32 Insert(u32 uNumBytes, const void*, s32) override { return uNumBytes; }
    u32 Write(u32 uNumBytes, const void*) override
    {
        // Counts the bytes and claims that the full amount was taken, so the code that writes
        // behaves as it would on a real stream.
        m_uCount += uNumBytes;
        return uNumBytes;
    }
    s32 Tell() override { return static_cast<s32>(m_uCount); }

    u32 m_uCount = 0;
};

// The makers of the engine's kinds above this floor (SetKindMakers).
struct KindMakers
{
    u16 uClassification = 0;
    Tevra_Chunk_Entity::ServerKindMaker pfnServer = nullptr;
    Tevra_Chunk_Entity::ClientKindMaker pfnClient = nullptr;
};
// A slot with both makers null is free, whatever classification it holds, so the table needs no
// setup before its first use.
KindMakers s_axKindMakers[Tevra_Chunk_Entity::MAX_KIND_MAKERS];

// The test for makers must stay beside the classification test: a free slot holds classification 0
// and would otherwise match a search for kind 0.
const KindMakers* FindKindMakers(u16 uClassification)
{
    for (const KindMakers& rxMakers : s_axKindMakers)
        if ((rxMakers.pfnServer || rxMakers.pfnClient) && rxMakers.uClassification == uClassification)
            return &rxMakers;
    return nullptr;
}

// A kind built from its record; a record the kind gave up (or read past) refuses the entity.
template <class T> void BuildServerKind(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The constructor reads the record itself, so whether the record was good is known only
    // afterwards. The pointer is not returned; CreateEntity finds the entity again by its GUID.
    T* pxEntity = TEVRA_NEW T(uGuid, rxRecord);
    if (!pxEntity || !Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    Tevra_EntityRecord::ReportBadRecord(pxEntity->GetClassification(), uGuid);
    pxEntity->Destroy();
}

// The engine's own kinds, server halves. The kinds whose records the engine does not build are refused.
void CreateEngineServerEntity(u16 uClassification, Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    switch (uClassification)
    {
    case TevraEntityClass_TimeTrigger:
        BuildServerKind<Tevra_ServerEntity_TimeTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_VolumeTrigger:
        Tevra_InputRefusal::Report("The old volume trigger class is now redundant (Guid %u) - refused",
                                   static_cast<unsigned>(uGuid));
        break;
    case TevraEntityClass_SplitterBlock:
        BuildServerKind<Tevra_ServerEntity_SplitterBlock>(uGuid, rxRecord);
        break;
    case TevraEntityClass_CountedTrigger:
        BuildServerKind<Tevra_ServerEntity_CountedTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_Template:
        BuildServerKind<Tevra_ServerEntity_Template>(uGuid, rxRecord);
        break;
    case TevraEntityClass_LookAtTrigger:
        BuildServerKind<Tevra_ServerEntity_LookAtTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_ClockTrigger:
        BuildServerKind<Tevra_ServerEntity_ClockTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_LogicTrigger:
        BuildServerKind<Tevra_ServerEntity_LogicTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_ClientVolumeTrigger:
        BuildServerKind<Tevra_ServerEntity_ClientVolumeTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_StartPoint:
        BuildServerKind<Tevra_ServerEntity_StartPoint>(uGuid, rxRecord);
        break;
    case TevraEntityClass_TimelineTrigger:
        BuildServerKind<Tevra_ServerEntity_TimelineTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_EnvTextureAnimControl:
        BuildServerKind<Tevra_ServerEntity_EnvTextureAnimControl>(uGuid, rxRecord);
        break;
    case TevraEntityClass_SoundController:
        BuildServerKind<Tevra_ServerEntity_SoundController>(uGuid, rxRecord);
        break;
    case TevraEntityClass_MusicTrigger:
        BuildServerKind<Tevra_ServerEntity_MusicTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_FMVTrigger:
        BuildServerKind<Tevra_ServerEntity_FMVTrigger>(uGuid, rxRecord);
        break;
    case TevraEntityClass_MetaMusicTrigger:
        BuildServerKind<Tevra_ServerEntity_MetaMusicTrigger>(uGuid, rxRecord);
        break;
    default:
        // The table is asked only for kinds without a case above, so makers registered for a class
        // named there are not reached from here. An entry that has a client maker but no server
        // maker is a known kind and passes without a report.
        if (const KindMakers* pxMakers = FindKindMakers(uClassification))
        {
            if (pxMakers->pfnServer)
                pxMakers->pfnServer(uGuid, rxRecord);
            break;
        }
        Tevra_InputRefusal::Report("Unknown entity type (classification %u, Guid %u)",
                                   static_cast<unsigned>(uClassification), static_cast<unsigned>(uGuid));
        break;
    }
}

// The engine's own kinds, client halves (the game's factory declined); the pending client GUID is the record's.
void CreateEngineClientEntity(u16 uClassification, Tevra_Chunk_Stream& rxRecord)
{
    switch (uClassification)
    {
    case TevraEntityClass_LookAtTrigger:
        // This kind is built without the record, so there is no refusal to test for afterwards.
        TEVRA_NEW Tevra_ClientEntity_LookAtTrigger();
        break;
    case TevraEntityClass_SoundController:
    {
        Tevra_Entity_Client* pxEntity = TEVRA_NEW Tevra_ClientEntity_SoundController(rxRecord);
        // The same test as in BuildServerKind, but the GUID for the report comes from the entity,
        // since this function is not given one.
        if (pxEntity && Tevra_EntityRecord::IsRefused(rxRecord))
        {
            Tevra_EntityRecord::ReportBadRecord(uClassification, pxEntity->GetGuid());
            pxEntity->Destroy();
        }
        break;
    }
    case TevraEntityClass_ClientVolumeTrigger:
    {
        Tevra_Entity_Client* pxEntity = TEVRA_NEW Tevra_ClientEntity_ClientVolumeTrigger(rxRecord);
        if (pxEntity && Tevra_EntityRecord::IsRefused(rxRecord))
        {
            Tevra_EntityRecord::ReportBadRecord(uClassification, pxEntity->GetGuid());
            pxEntity->Destroy();
        }
        break;
    }
    default:
        // A kind with no client half ends here quietly. Start points, for example, have a server
        // case and no client case, so silence is the normal result and not a sign of an unknown
        // kind.
        if (const KindMakers* pxMakers = FindKindMakers(uClassification); pxMakers && pxMakers->pfnClient)
            pxMakers->pfnClient(rxRecord);
        break;
    }
}

// Settles who owns an extension. It is created before its entity, because its data comes first in
// the record, so the entity may turn out not to exist; then the extension is deleted here instead
// of being leaked.
void HandOver(Tevra_Entity* pxEntity, Tevra_EntityExtension* pxExtension)
{
    if (pxEntity)
        pxEntity->SetExtension(pxExtension);
    else
        TEVRA_DELETE(pxExtension);
}

void ReportDuplicate(Tevra_Guid uGuid)
{
    Tevra_InputRefusal::Report("Entity with Guid %d already exists - ignoring subsequent occurences of this entity.",
                               static_cast<int>(uGuid));
}

using Tevra_Maths::RoundUp4;
} // namespace

bool Tevra_Chunk_Entity::SetKindMakers(u16 uClassification, ServerKindMaker pfnServer, ClientKindMaker pfnClient)
{
    // Picks the slot to write. A slot that already serves the classification wins over a free one
    // found earlier: if slot 0 is free and slot 1 holds kind 70, setting kind 70 again rewrites
    // slot 1. Taking slot 0 would leave two entries for one kind, and FindKindMakers would return
    // whichever comes first. Passing two null makers for a registered kind frees its slot.
    KindMakers* pxFree = nullptr;
    for (KindMakers& rxMakers : s_axKindMakers)
    {
        const bool bUsed = rxMakers.pfnServer || rxMakers.pfnClient;
        if (bUsed && rxMakers.uClassification == uClassification)
        {
            pxFree = &rxMakers;
            break;
        }
        if (!bUsed && !pxFree)
            pxFree = &rxMakers;
    }
    if (!TEVRA_VERIFY(pxFree, "no room for another kind's makers"))
        return false;
    *pxFree = KindMakers{uClassification, pfnServer, pfnClient};
    return true;
}

void Tevra_Chunk_Entity::RegisterChunkReaders()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_ENTI, &Tevra_Chunk_Entity::ReadEntityChunk);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SMSG, &Tevra_Chunk_Entity::ReadStaticMessages);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_STPS, &Tevra_StartPositions::ReadChunk);
}

void Tevra_Chunk_Entity::UnregisterChunkReaders()
{
    // These are the same three ids as in RegisterChunkReaders; a chunk type added there needs its
    // line here as well.
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_ENTI, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SMSG, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_STPS, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::ReadEntityChunk
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::ReadEntityChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "entity record could not be read"))
        return false;
    // The result is not passed on: a refused or duplicate record must not stop the rest of the
    // level from loading. False from this reader therefore means that the body could not be read.
    // The body must outlive the call, because the record streams work on its bytes directly.
    CreateEntity(rxHeader, xBody.GetBytes(), xBody.GetSize());
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::CreateEntity
//   GUIDs below the entities' ranges name message destinations (and 999 none): such a record would make an
//   entity that messages can never reach, so it is refused.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::CreateEntity(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const Tevra_Guid uGuid = rxHeader.GetWord(TEVRA_CHUNK_ENTI_GUID_OFFSET);
    // The class word packs two values: the low 16 bits are the classification and the next 8 say
    // whether extension data follows. The word 0x00010005 gives classification 5 with extension
    // data. In a version 0 record the upper part is ignored and the extension, if the project
    // makes one, is built without data.
    const u32 uClassWord = rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET);
    const u16 uClassification = static_cast<u16>(uClassWord & 0xFFFF);
    const bool bExtensionData = rxHeader.m_iVersion >= 1 && ((uClassWord >> 16) & 0xFF) != 0;

    if (!Tevra_InputRefusal::Verify(!Tevra_IsDestinationGuid(uGuid) && uGuid != TEVRA_GUID_UNREGISTERED,
                                    "Entity record with a GUID that names no entity (%u) - ignoring it.",
                                    static_cast<unsigned>(uGuid)))
        return true;
    Tevra_Entity_System::NoteRecordGuid(uGuid);
    // The GUID's range decides which bookkeeping call it gets: from the first entity-file number
    // up to, but not including, the first runtime number it is registered as a tools GUID, and
    // from there on it is checked as one created by the game. A GUID below both ranges gets
    // neither call.
    if (uGuid >= TEVRA_GUID_FIRST_ENTITY_FILE && uGuid < TEVRA_GUID_FIRST_RUNTIME)
        Tevra_Entity_System::RegisterToolsGuid(uGuid);
    else if (uGuid >= TEVRA_GUID_FIRST_RUNTIME)
        Tevra_Entity_System::CheckGameCreatedGuid(uGuid);

    const bool bServer = Tevra_Network::IsServer();
    // Glass takes this path on a pure client as well, but there only the project's factory may
    // build it, since the engine's fallback below also asks for bServer.
    if (bServer || uClassification == TevraEntityClass_Glass)
    {
        // Tested before anything is built, so a repeated record creates neither an entity nor an
        // extension. The return also skips the client half of the repeated record.
        if (bServer && Tevra_Entity_System::FindServerEntity(uGuid))
        {
            ReportDuplicate(uGuid);
            return true;
        }
        Tevra_Chunk_MemoryStream xRecord(uBodyBytes, static_cast<const void*>(pucBody));
        // Must run before the entity is built: with extension data present, this moves the stream
        // past it to where the entity's own data begins.
        Tevra_EntityExtension* pxExtension =
            bExtensionData ? Tevra_Project_Entity::CreateServerExtensionFromData(uClassification, xRecord)
                           : Tevra_Project_Entity::CreateServerExtension(uClassification);
        // The stream is shared with the project's factory, so a factory that declines has to leave
        // it where it was; the engine's kinds start reading at the current position.
        if (!Tevra_Project_Chunk_Entity::CreateServerEntity(rxHeader, xRecord) && bServer)
            CreateEngineServerEntity(uClassification, uGuid, xRecord);
        // The entity is looked up by GUID because either factory may have built it and neither
        // hands back a pointer.
        HandOver(Tevra_Entity_System::FindServerEntity(uGuid), pxExtension);
    }

    // A dedicated server keeps no client halves, so its work on the record ends here.
    if (Tevra_Network::IsDedicatedServer())
        return true;
    // A second record of one GUID is refused on the client side too (on a host its first record's server half
    // may have been refused while its client half stands).
    if (Tevra_Entity_System::FindClientEntity(uGuid))
    {
        ReportDuplicate(uGuid);
        return true;
    }
    // A fresh stream over the same bytes: the server half has moved its own stream forward, and
    // the client half must again start at the extension data.
    Tevra_Chunk_MemoryStream xRecord(uBodyBytes, static_cast<const void*>(pucBody));
    Tevra_EntityExtension* pxExtension =
        bExtensionData ? Tevra_Project_Entity::CreateClientExtensionFromData(uClassification, xRecord)
                       : Tevra_Project_Entity::CreateClientExtension(uClassification);
    // The client half built here takes the record's GUID; nothing built leaves the pending GUID unused.
    Tevra_Entity_System::SetPendingClientGuid(uGuid);
    if (!Tevra_Project_Chunk_Entity::CreateClientEntity(rxHeader, xRecord))
        CreateEngineClientEntity(uClassification, xRecord);
    // Cleared straight after the build, so that a client entity made later for another reason does
    // not find this record's GUID still pending.
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    HandOver(Tevra_Entity_System::FindClientEntity(uGuid), pxExtension);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::WriteEntity
//   The chunk-buffer form is written through a bounded stream over exactly the bytes the kind announced: a kind
//   that writes more is stopped at the chunk's end, one that writes less leaves zeros, and either is reported.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::WriteEntity(Tevra_Entity_Server* pxEntity, Tevra_SaveBlock& rxSaveBlock)
{
    if (!TEVRA_VERIFY(pxEntity, "no entity to save"))
        return false;
    const Tevra_EntityExtension* pxExtension = pxEntity->GetExtension();
    // The extension flag in the class word has to agree with whether extension data is written
    // below, because CreateEntity relies on it to decide if it must read that data before the
    // entity's own.
    const u32 uClassWord = Tevra_MakeEntityClassWord(pxEntity->GetClassification(), pxExtension != nullptr);

    // Kinds that do not use the chunk buffer write through a growing stream, so their size need
    // not be known beforehand. Start points take this way although they also announce a buffer
    // size.
    if (!pxEntity->UsesChunkBuffer())
    {
        Tevra_Chunk_SaveBlockWriter xStream(&rxSaveBlock);
        xStream.BeginWriteChunk(TEVRA_CHUNK_ENTI, TEVRA_CHUNK_ENTITY_VERSION, 0);
        xStream << pxEntity->GetGuid() << uClassWord;
        // Extension first, then the entity, in the order in which CreateEntity reads them back.
        if (pxExtension)
            pxExtension->WriteData(xStream);
        pxEntity->WriteToStream(xStream);
        return xStream.EndWriteChunk();
    }

    const u32 uRecordBytes = pxEntity->GetChunkBufferSize();
    // A size of 0 means that the kind has nothing to save. No chunk is written, and that counts as
    // success.
    if (uRecordBytes == 0)
        return true;
    TEVRA_ASSERT((uRecordBytes & 3) == 0, "Chunk size is not a multiple of 4 bytes.  This will crash on the PS2");
    u32 uExtensionBytes = 0;
    if (pxExtension)
    {
        // The extension's data is written twice, here to learn its length and below into the
        // chunk. WriteData must therefore produce the same number of bytes both times, or the
        // entity's data no longer fits the space set aside.
        CountingStream xCounter;
        pxExtension->WriteData(xCounter);
        uExtensionBytes = xCounter.m_uCount;
    }
    // Added up in 64 bits so that the sum cannot wrap. The limit 0x7FFFFFFF is the largest value
    // that the signed size passed to Allocate can hold.
    const u64 uChunkBytes = static_cast<u64>(TEVRA_CHUNK_ENTI_HEADER_BYTES) + uExtensionBytes + uRecordBytes;
    if (!TEVRA_VERIFY(uChunkBytes <= 0x7FFFFFFFu, "entity record too large to save"))
        return false;
    u8* pucChunk = rxSaveBlock.Allocate(static_cast<s32>(uChunkBytes));
    if (!pucChunk)
        return false;
    std::memset(pucChunk, 0, static_cast<size_t>(uChunkBytes));
    Tevra_WriteLE32(pucChunk, TEVRA_CHUNK_ENTI);
    // The size field covers the whole chunk, header included. An entity of 56 bytes with no
    // extension gives the header size plus 56.
    Tevra_WriteLE32(pucChunk + 4, static_cast<u32>(uChunkBytes));
    Tevra_WriteLE32(pucChunk + 8, static_cast<u32>(TEVRA_CHUNK_ENTITY_VERSION));
    Tevra_WriteLE32(pucChunk + 12, 0);
    Tevra_WriteLE32(pucChunk + TEVRA_CHUNK_ENTI_GUID_OFFSET, pxEntity->GetGuid());
    Tevra_WriteLE32(pucChunk + TEVRA_CHUNK_ENTI_CLASS_OFFSET, uClassWord);

    const u32 uBodyBytes = static_cast<u32>(uChunkBytes) - TEVRA_CHUNK_ENTI_HEADER_BYTES;
    // The cursor covers the body alone, so the header fields written above are out of its reach
    // and Tell counts from the first byte after the header.
    Tevra_Chunk_MemoryStream xCursor(uBodyBytes, static_cast<void*>(pucChunk + TEVRA_CHUNK_ENTI_HEADER_BYTES));
    if (pxExtension)
        pxExtension->WriteData(xCursor);
    pxEntity->WriteChunkBuffer(xCursor);
    TEVRA_ASSERT(!xCursor.HasFailed() && static_cast<u32>(xCursor.Tell()) == uBodyBytes,
                 "GetChunkBufferSize returned incorrect value");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::ReadStaticMessages
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::ReadStaticMessages(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "static messages could not be read"))
        return false;
    return ReadStaticMessages(static_cast<const Tevra_Chunk_Header&>(rxHeader), xBody.GetBytes(), xBody.GetSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::ReadStaticMessages (body in memory)
//   The block count and every record are checked against the bytes of the chunk before storage is made for them.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::ReadStaticMessages(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (!TEVRA_VERIFY(pxMessages, "Tevra_StaticMessage_System not initialised"))
        return false;
    // Taken as unsigned so that the shift below brings in zeros and not copies of the sign bit.
    // The masked part is the version, and anything set in the upper 16 bits means that the count
    // table is padded.
    const u32 uVersionWord = static_cast<u32>(rxHeader.m_iVersion);
    const u32 uVersion = uVersionWord & TEVRA_CHUNK_STATICMESSAGES_VERSION_MASK;
    const bool bPadded = (uVersionWord >> 16) != 0;
    const bool bReservedWord = uVersion >= TEVRA_CHUNK_STATICMESSAGES_RESERVED_VERSION &&
                               (rxHeader.m_iFlags & TEVRA_CHUNK_STATICMESSAGES_FLAG_RESERVED) != 0;
    // A newer version is read as the newest known one, as before.
    Tevra_InputRefusal::Verify(uVersion <= TEVRA_CHUNK_STATICMESSAGES_VERSION,
                               "Unknown chunk version %u for static messages", static_cast<unsigned>(uVersion));

    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    // Chunks older than the version that brought in the set index have no such word, so they fill
    // set 0.
    u32 uSet = 0;
    if (uVersion >= TEVRA_CHUNK_STATICMESSAGES_SET_VERSION)
        xStream >> uSet;
    if (!Tevra_InputRefusal::Verify(!xStream.HasFailed(), "static message chunk too short for its set index") ||
        !Tevra_InputRefusal::Verify(uSet < TEVRA_STATICMESSAGE_NUMSETS, "Unknown message set index %u",
                                    static_cast<unsigned>(uSet)))
        return false;

    const u32 uNumBlocks = rxHeader.GetWord(TEVRA_CHUNK_SMSG_COUNT_OFFSET);
    // Brings the count table up to a multiple of 4 bytes. With 5 blocks the inner step gives 3,
    // and with 8 it gives 4, which the outer remainder turns into 0.
    const u32 uPadding = bPadded ? (4u - uNumBlocks % 4u) % 4u : 0u;
    const u32 uLeft = uBodyBytes - static_cast<u32>(xStream.Tell());
    // Written as subtractions so that a huge block count cannot wrap a sum and pass. The first
    // comparison guards the second: with 10 bytes left and 9 blocks, the padding of 3 is held
    // against the 1 byte that remains, and the chunk is refused. AllocateSet comes last, so no
    // storage is requested for a count the chunk cannot hold.
    if (!Tevra_InputRefusal::Verify(uNumBlocks <= uLeft && uPadding <= uLeft - uNumBlocks,
                                    "message counts run past the chunk (%u blocks)",
                                    static_cast<unsigned>(uNumBlocks)) ||
        !pxMessages->AllocateSet(uSet, uNumBlocks))
        return false;
    // The table has one byte per block. The pointer is taken before the skip, so the counts can be
    // read here while the stream itself moves through the records behind the table.
    const u8* pucCounts = xStream.GetCurrentPointer();
    xStream.Skip(uNumBlocks + uPadding);

    for (u32 uBlock = 0; uBlock < uNumBlocks; ++uBlock)
    {
        // One byte limits a block to 255 messages. An empty block gets no storage, but it still
        // uses up its number, so the blocks after it keep their positions.
        const u32 uCount = pucCounts[uBlock];
        if (uCount == 0)
            continue;
        Tevra_StaticMessage* pxBlock = pxMessages->AllocateBlock(uSet, uBlock, uCount);
        if (!pxBlock)
        {
            // Blocks read before this one are already in the set, so the whole set is cleared and
            // no partly filled one is left for use.
            pxMessages->ClearSet(uSet);
            return false;
        }
        for (u32 uMessage = 0; uMessage < uCount && !xStream.HasFailed(); ++uMessage)
        {
            Tevra_StaticMessage& rxMessage = pxBlock[uMessage];
            u16 uDataSize = 0;
            // The fixed start of a record is message id, data size, then destination. In version 0
            // the record ends here, so the size is read to move past it but no data is taken.
            xStream >> rxMessage.m_uMessageId >> uDataSize >> rxMessage.m_uTo;
            if (uVersion == 0)
                continue;
            if (uVersion >= TEVRA_CHUNK_STATICMESSAGES_DELAY_VERSION)
                xStream >> rxMessage.m_fDelay;
            // The reserved word is stepped over, not stored; leaving it in place would make the
            // data below start 4 bytes too early.
            if (bReservedWord)
                xStream.Skip(4);
            if (uDataSize == 0 || xStream.HasFailed())
                continue;
            // Data is stored in multiples of 4 bytes. A size of 6 takes up 8: 6 bytes are read and
            // the last 2 are skipped at the end of the loop. The room is checked with the rounded
            // size and before storage is requested, so a large size in a short chunk allocates
            // nothing.
            const u32 uStored = RoundUp4(uDataSize);
            if (uStored > uBodyBytes - static_cast<u32>(xStream.Tell()))
            {
                xStream.Skip(uStored); // fails the stream: the record runs past the chunk
                break;
            }
            // When no storage can be had, the data is skipped and the read goes on. The stream
            // still ends up at the next record, so the messages that follow are not disturbed.
            if (u8* pucData = pxMessages->AllocateData(rxMessage, uDataSize))
                xStream.Read(uDataSize, pucData);
            else
                xStream.Skip(uDataSize);
            xStream.Skip(uStored - uDataSize);
        }
        // Tested after each block, since the inner loop just stops on a failed stream. Without
        // this the next block would be allocated and left with unread messages.
        if (!Tevra_InputRefusal::Verify(!xStream.HasFailed(), "static message records run past the end of the chunk"))
        {
            pxMessages->ClearSet(uSet);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::WriteStaticMessageState
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::WriteStaticMessageState(Tevra_Chunk_Stream& rxStream)
{
    const Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    // With no message system, or nothing waiting, no chunk is written and the save goes on. A
    // reader therefore cannot count on finding this chunk in a save.
    const u32 uCount = pxMessages ? pxMessages->GetNumberOfPendingDelayedMessages() : 0;
    if (uCount == 0)
        return true;
    rxStream.BeginWriteChunk(TEVRA_CHUNK_SMGM, TEVRA_CHUNK_STATICMESSAGESTATE_VERSION, 0);
    rxStream << uCount;
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_StaticMessage_System::DelayedMessage& rxEntry = pxMessages->GetPendingDelayedMessage(u);
        // ReadStaticMessageState reads these four fields in the same order. A change here needs
        // the same change there, and a new version number so that older readers refuse the chunk.
        rxStream << rxEntry.m_uBlockId << rxEntry.m_uMessageIndex << rxEntry.m_fSecondsLeft << rxEntry.m_uSender;
    }
    return rxStream.EndWriteChunk();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Entity::ReadStaticMessageState
//   A saved count above the table's 100 entries is reported and only the first 100 are read; what the table held
//   before is replaced, not added to.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Entity::ReadStaticMessageState(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream)
{
    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (!TEVRA_VERIFY(pxMessages, "Tevra_StaticMessage_System not initialised"))
        return false;
    // Stricter than ReadStaticMessages, which reads a newer version as the newest it knows: here a
    // newer version is refused before the queue is touched, so the messages already waiting stay.
    if (rxHeader.m_iVersion > TEVRA_CHUNK_STATICMESSAGESTATE_VERSION)
    {
        Tevra_InputRefusal::Report("Unknown chunk version %d for in game static message system",
                                   static_cast<int>(rxHeader.m_iVersion));
        return false;
    }
    // A save holds one such chunk: a second one replaces what the first restored.
    if (!Tevra_InputRefusal::Verify(pxMessages->GetNumberOfPendingDelayedMessages() == 0,
                                    "Delayed message queue should have been cleared out before loading"))
        pxMessages->ClearDelayedMessages();
    u32 uCount = 0;
    rxStream >> uCount;
    if (!Tevra_InputRefusal::Verify(uCount <= TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES,
                                    "Too many messages in save block (%u)", static_cast<unsigned>(uCount)))
        uCount = TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES;
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_StaticMessage_System::DelayedMessage xEntry;
        rxStream >> xEntry.m_uBlockId >> xEntry.m_uMessageIndex >> xEntry.m_fSecondsLeft >> xEntry.m_uSender;
        // Tested before the entry is handed over, so a half-read one is not queued. Entries
        // restored in earlier rounds stay: if the stream ends inside the third, the first two
        // remain and the result is false.
        if (rxStream.HasFailed())
            return false;
        pxMessages->RestoreDelayedMessage(xEntry);
    }
    return true;
}
