// Every record read from another machine or a save, fed arbitrary bytes: the first byte picks the record (the join
// block, the player info, the transport's datagrams, the network front's, the remote console's, the chat's and the
// game's messages, the player's save words and his squad's record), the rest is the record. Whatever the bytes, a record is either read whole or refused, without
// a read past them; a record that was read writes again to bytes that read back to the same record.
// The join block is never written longer than it was read: a name that arrived is not sent on.

#include "FuzzSupport.h"

#include "Game/Independent/Rules/GLYNT_Core_Data_NetworkChunk.h"
#include "Game/Independent/Startup/GLYNT_Core_State_Messages.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Messages.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Independent/Console/Tevra_CommandConsole_RemoteMessages.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetworkMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr u32 WRITE_SPACE = 8192;

template <class Record> bool ReadRecord(Record& rxRecord, Tevra_RecordReader& rxReader)
{
    return rxRecord.Read(rxReader);
}
template <class Record> void WriteRecord(const Record& xRecord, Tevra_RecordWriter& rxWriter)
{
    xRecord.Write(rxWriter);
}
// The game's player records read and write as Unpack and Pack.
bool ReadRecord(GLYNT_PlayerInfo& rxRecord, Tevra_RecordReader& rxReader)
{
    return rxRecord.Unpack(rxReader);
}
void WriteRecord(const GLYNT_PlayerInfo& xRecord, Tevra_RecordWriter& rxWriter)
{
    xRecord.Pack(rxWriter);
}
bool ReadRecord(GLYNT_PlayerStateInfo& rxRecord, Tevra_RecordReader& rxReader)
{
    return rxRecord.Unpack(rxReader);
}
void WriteRecord(const GLYNT_PlayerStateInfo& xRecord, Tevra_RecordWriter& rxWriter)
{
    xRecord.Pack(rxWriter);
}
bool ReadRecord(GLYNT_PlayerJoin& rxRecord, Tevra_RecordReader& rxReader)
{
    return rxRecord.Unpack(rxReader);
}
void WriteRecord(const GLYNT_PlayerJoin& xRecord, Tevra_RecordWriter& rxWriter)
{
    xRecord.Pack(rxWriter);
}

// Records that fail their reader instead of answering.
bool ReadRecord(GLYNT_PlayerSaveWords& rxRecord, Tevra_RecordReader& rxReader)
{
    rxRecord.Read(rxReader);
    return !rxReader.Failed();
}

// The squad's record reads and writes whole blocks of its own size.
bool ReadRecord(GLYNT_Squad_Record& rxRecord, Tevra_RecordReader& rxReader)
{
    u8 aucBytes[GLYNT_Squad_Record::SIZE] = {};
    rxReader.ReadBytes(aucBytes, sizeof(aucBytes));
    return !rxReader.Failed() && rxRecord.Read(aucBytes, sizeof(aucBytes));
}
void WriteRecord(const GLYNT_Squad_Record& xRecord, Tevra_RecordWriter& rxWriter)
{
    u8 aucBytes[GLYNT_Squad_Record::SIZE];
    xRecord.Write(aucBytes);
    rxWriter.WriteBytes(aucBytes, sizeof(aucBytes));
}

// Reads the bytes as a record; when they read, writes it, and the written bytes must read back and write the
// same bytes again. Returns the bytes written (0 when the input was refused).
template <class Record> u32 Check(const u8* pcData, u32 uSize)
{
    Tevra_RecordReader xReader(pcData, uSize);
    Record xRead{};
    if (!ReadRecord(xRead, xReader) || xReader.Failed())
        return 0;
    if (xReader.GetPosition() > uSize)
        std::abort();
    std::vector<u8> xFirst(WRITE_SPACE);
    Tevra_RecordWriter xWriter(xFirst.data(), WRITE_SPACE);
    WriteRecord(xRead, xWriter);
    if (xWriter.Failed())
        std::abort();
    xFirst.resize(xWriter.GetPosition());

    Tevra_RecordReader xAgain(xFirst.data(), static_cast<u32>(xFirst.size()));
    Record xReread{};
    if (!ReadRecord(xReread, xAgain) || !xAgain.IsAtEnd())
        std::abort();
    std::vector<u8> xSecond(WRITE_SPACE);
    Tevra_RecordWriter xRewriter(xSecond.data(), WRITE_SPACE);
    WriteRecord(xReread, xRewriter);
    xSecond.resize(xRewriter.GetPosition());
    if (xSecond != xFirst)
        std::abort();
    return static_cast<u32>(xFirst.size());
}

// The chat line's form depends on its message: a tell carries its recipient.
template <bool TELL> u32 CheckCommsLine(const u8* pcData, u32 uSize)
{
    Tevra_RecordReader xReader(pcData, uSize);
    Tevra_Multiplayer_CommsLine xLine;
    if (!xLine.Read(xReader, TELL))
        return 0;
    if (xLine.m_acText[TEVRA_MPCOMMS_MAX_MSG_SIZE - 1] != 0)
        std::abort();
    std::vector<u8> xWritten(WRITE_SPACE);
    Tevra_RecordWriter xWriter(xWritten.data(), WRITE_SPACE);
    xLine.Write(xWriter, TELL);
    if (xWriter.Failed() || xWriter.GetPosition() != uSize)
        std::abort();
    return uSize;
}

u32 CheckJoinBlock(const u8* pcData, u32 uSize)
{
    const u32 uWritten = Check<GLYNT_PlayerJoin>(pcData, uSize);
    if (uWritten > uSize)
        std::abort();
    return uWritten;
}

using CheckFunction = u32 (*)(const u8*, u32);
constexpr CheckFunction s_apfnChecks[] = {
    &CheckJoinBlock,
    &Check<GLYNT_PlayerInfo>,
    &Check<GLYNT_PlayerStateInfo>,
    &Check<Tevra_NetDatagramHead>,
    &Check<Tevra_NetMessageDatagram>,
    &Check<Tevra_NetControlWord>,
    &Check<Tevra_NetCloseDatagram>,
    &Check<Tevra_NetAckDatagram>,
    &Check<Tevra_NetConnectRequest>,
    &Check<Tevra_NetEnumRequest>,
    &Check<Tevra_NetEnumReply>,
    &Check<Tevra_Network_PlayerGuidData>,
    &Check<Tevra_Network_PlayerDisconnectedData>,
    &Check<Tevra_CommandConsole_RemoteChallenge>,
    &Check<Tevra_CommandConsole_RemoteCommand>,
    &Check<Tevra_CommandConsole_RemoteReply>,
    &CheckCommsLine<false>,
    &CheckCommsLine<true>,
    &Check<GLYNT_ClientTerminatedData>,
    &Check<GLYNT_NewMissionData>,
    &Check<GLYNT_JoinRetryData>,
    &Check<GLYNT_GameClockData>,
    &Check<GLYNT_GameStateData>,
    &Check<GLYNT_GameSpeedData>,
    &Check<GLYNT_Core_Data_NetworkChunk>,
    &Check<GLYNT_PlayerSaveWords>,
    &Check<GLYNT_Squad_Record>,
};
constexpr u32 NUM_CHECKS = sizeof(s_apfnChecks) / sizeof(s_apfnChecks[0]);
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals report what they refuse, never by an assertion.
    FuzzSupport::Quiet();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    if (uSize == 0 || uSize > 0x10000)
        return 0;
    // A copy of exactly the record's bytes, so that any read past them is caught.
    const std::vector<u8> xRecord(pData + 1, pData + uSize);
    s_apfnChecks[pData[0] % NUM_CHECKS](xRecord.empty() ? nullptr : xRecord.data(), static_cast<u32>(xRecord.size()));
    return 0;
}
