// Every record read from another machine, from the transport's datagrams to the game's messages: what is
// written reads back as the same record, and every truncation of it is refused.

#include "Game/Independent/Rules/GLYNT_Core_Data_NetworkChunk.h"
#include "Game/Independent/Startup/GLYNT_Core_State_Messages.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Messages.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_PhysicalObjectMessages.h"
#include "Independent/Console/Tevra_CommandConsole_RemoteMessages.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetworkMessages.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<u8>;

// One record with its reader and expectations, its type hidden behind std::function so that a
// single loop can test records of unrelated types. An empty pfnSame means the record read is
// written again and compared byte for byte.
struct RecordCase
{
    std::string xName;
    Bytes xBytes; // the record as written
    // Reads the bytes; true when they read as one record. On success the record read is written to xWritten.
    std::function<bool(const Bytes& xBytes, Bytes& xWritten)> pfnRead;
    // Lengths below the whole that are records of their own (a shorter form of the same kind).
    std::vector<u32> xShorterForms;
    // When set, compares the record read with the one written in place of comparing their bytes.
    std::function<bool(const Bytes& xBytes)> pfnSame;
};

// Reading and writing through a record's own pair of operations.
template <class Record, class Write, class Read>
RecordCase Make(const std::string& xName, const Record& xRecord, Write fnWrite, Read fnRead)
{
    // Serialises at once and keeps only bytes, so the caller may change and reuse xRecord for its
    // next case. The 4096 bytes are working room, cut back below to the writer's position so that
    // xBytes ends with the record.
    RecordCase xCase;
    xCase.xName = xName;
    xCase.xBytes.resize(4096);
    Tevra_RecordWriter xWriter(xCase.xBytes.data(), static_cast<u32>(xCase.xBytes.size()));
    fnWrite(xRecord, xWriter);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. xName
    // tells which record did not fit.
    EXPECT_FALSE(xWriter.Failed()) << xName;
    xCase.xBytes.resize(xWriter.GetPosition());
    // Both operations are captured by value, since the case outlives this call. What they carry
    // themselves, such as the bTell of a comms line, travels with them.
    xCase.pfnRead = [fnWrite, fnRead](const Bytes& xBytes, Bytes& xWritten) {
        // An exact copy, so that a read past its end is caught.
        const Bytes xCopy = xBytes;
        // A cut to 0 bytes reaches this line too. data() of an empty vector need not be null, so
        // null is passed outright with the size 0.
        Tevra_RecordReader xReader(xCopy.empty() ? nullptr : xCopy.data(), static_cast<u32>(xCopy.size()));
        // A fresh record for each attempt, so nothing left by an earlier read can fill in for a
        // missing field. xCopy lives until after the rewrite below, which a record that points to
        // its data, like the game message, may rely on.
        Record xRead{};
        // The bytes count as read only if the record accepts them, the reader never ran short and
        // nothing is left over. Without the last condition a record followed by stray bytes would
        // pass.
        if (!fnRead(xRead, xReader) || xReader.Failed() || !xReader.IsAtEnd())
            return false;
        // Reached only on success: a refusal leaves the caller's xWritten as it was.
        xWritten.assign(4096, 0);
        Tevra_RecordWriter xWriter(xWritten.data(), static_cast<u32>(xWritten.size()));
        fnWrite(xRead, xWriter);
        xWritten.resize(xWriter.GetPosition());
        return true;
    };
    return xCase;
}

template <class Record> RecordCase Make(const std::string& xName, const Record& xRecord)
{
    // The two-argument form, for records with Write and Read members. It hands them to the
    // four-argument form, which does the work.
    return Make(
        xName, xRecord, [](const Record& x, Tevra_RecordWriter& rx) { x.Write(rx); },
        [](Record& x, Tevra_RecordReader& rx) { return x.Read(rx); });
}

// The same for records whose operations are called Pack and Unpack. It needs a name of its own
// because its arguments are those of the two-argument Make.
template <class Record> RecordCase MakePacked(const std::string& xName, const Record& xRecord)
{
    return Make(
        xName, xRecord, [](const Record& x, Tevra_RecordWriter& rx) { x.Pack(rx); },
        [](Record& x, Tevra_RecordReader& rx) { return x.Unpack(rx); });
}

// Writer and reader must be given the same bTell, as both take the form of the line from their
// caller. The lambdas keep it by value for the later reads.
RecordCase MakeCommsLine(const std::string& xName, const Tevra_Multiplayer_CommsLine& xLine, bool bTell)
{
    return Make(
        xName, xLine, [bTell](const Tevra_Multiplayer_CommsLine& x, Tevra_RecordWriter& rx) { x.Write(rx, bTell); },
        [bTell](Tevra_Multiplayer_CommsLine& x, Tevra_RecordReader& rx) { return x.Read(rx, bTell); });
}

// The checksum is a fixed value, not worked out from the contents: here it is one more field that
// has to survive the trip.
Tevra_NetDatagramHead Head(u16 uSequenceNumber, u16 uMessageId)
{
    Tevra_NetDatagramHead xHead;
    xHead.m_uSequenceNumber = uSequenceNumber;
    xHead.m_uChecksum = 0xBEEF;
    xHead.m_uMessageId = uMessageId;
    return xHead;
}

// Each number differs from the others, so two fields swapped on the way would show. The named
// record calls this twice, once to write and once to compare, which keeps both sides on the same
// values.
GLYNT_PlayerInfo MakePlayerInfo(const char16_t* pwcName)
{
    GLYNT_PlayerInfo xInfo;
    xInfo.SetWeapon(0, 7);
    xInfo.SetWeapon(1, 17);
    xInfo.SetWeapon(2, 21);
    xInfo.SetTeam(5);
    xInfo.SetSkill(2);
    xInfo.SetClass(1);
    xInfo.SetSpawnZone(9);
    xInfo.SetTalk(true);
    // A null name leaves the name unset, which is the form whose bytes can be compared directly.
    if (pwcName)
        xInfo.SetName(pwcName);
    return xInfo;
}

// Builds the whole list in one go. Several locals serve two cases in turn, which works because
// Make has already turned the first into bytes.
std::vector<RecordCase> AllRecords()
{
    std::vector<RecordCase> xCases;

    // ---- The transport's datagrams ----
    xCases.push_back(Make("keep-alive", Head(0, TEVRA_NETTRANSPORT_MSG_KEEPALIVE)));
    static const u8 s_acData[5] = {1, 2, 3, 4, 5};
    Tevra_NetMessageDatagram xMessage;
    xMessage.m_uSequenceNumber = 77;
    xMessage.m_uChecksum = 0x1234;
    xMessage.m_xHeader = {0x8001, 3, 1000, 200000, 12.5f, sizeof(s_acData)};
    xMessage.m_pcData = s_acData;
    xCases.push_back(Make("game message", xMessage));
    // The size and the pointer change together: a size of 5 with a null pointer would describe
    // data that is not there.
    xMessage.m_xHeader.m_uDataSize = 0;
    xMessage.m_pcData = nullptr;
    xCases.push_back(Make("game message without data", xMessage));
    Tevra_NetControlWord xWord;
    xWord.m_xHead = Head(5, TEVRA_NETTRANSPORT_MSG_CHALLENGE);
    xWord.m_uVersion = 1000;
    xWord.m_uWord = 0x89ABCDEF;
    xCases.push_back(Make("control word", xWord));
    Tevra_NetCloseDatagram xClose;
    xClose.m_xHead = Head(0, TEVRA_NETTRANSPORT_MSG_CLOSE);
    xClose.m_uVersion = 1000;
    xClose.m_uReason = TEVRA_CLOSE_CHECKSUM;
    xCases.push_back(Make("close", xClose));
    Tevra_NetAckDatagram xAck;
    xAck.m_xHead = Head(0, TEVRA_NETTRANSPORT_MSG_ACK);
    xAck.m_uVersion = 1000;
    // The full count makes the longest form, so cutting it passes through every smaller count as
    // well.
    xAck.m_uCount = Tevra_NetAckDatagram::MAX_NUMBERS;
    for (u32 u = 0; u < xAck.m_uCount; ++u)
        xAck.m_auSequenceNumbers[u] = static_cast<u16>(100 + 3 * u);
    // Fewer numbers make a shorter acknowledgement, and none an empty one.
    RecordCase xAckCase = Make("acknowledgement", xAck);
    // With no numbers the record takes 8 bytes and each number adds 2, so 8, 10, 12 and so on must
    // read, while 9 or 11, which end inside a number, must be refused. The full count is left out
    // because the whole length is never tried as a cut.
    for (u32 u = 0; u < Tevra_NetAckDatagram::MAX_NUMBERS; ++u)
        xAckCase.xShorterForms.push_back(8 + 2 * u);
    // push_back copies the case, so the shorter forms have to be listed before it.
    xCases.push_back(xAckCase);
    Tevra_NetConnectRequest xRequest;
    xRequest.m_xHead = Head(3, TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST);
    xRequest.m_uControlVersion = 1000;
    xRequest.m_uVersion = 1000;
    xRequest.m_uPlayers = 2;
    xRequest.m_uPasswordProof = 0x11223344;
    xRequest.m_uNonce = 0x55667788;
    xRequest.m_uChallengeResponse = 0x99AABBCC;
    xRequest.m_uConnectDataSize = 6;
    for (u32 u = 0; u < 6; ++u)
        xRequest.m_auConnectData[u] = static_cast<u8>('a' + u);
    xCases.push_back(Make("connect request", xRequest));
    Tevra_NetEnumRequest xEnumRequest;
    xEnumRequest.m_xHead = Head(0, TEVRA_NETTRANSPORT_MSG_ENUMHOSTS);
    xEnumRequest.m_uVersion = 1000;
    xEnumRequest.m_uGameIdentifier = 0x474C594E;
    xCases.push_back(Make("enumeration request", xEnumRequest));
    Tevra_NetEnumReply xReply;
    xReply.m_xHead = Head(0, TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY);
    xReply.m_uVersion = 1000;
    xReply.m_uGameIdentifier = 0x474C594E;
    xReply.m_uNonce = 42;
    xReply.SetHostName(u"Host");
    xReply.m_uPlayers = 3;
    xReply.m_uMaxPlayers = 16;
    xReply.m_uSessionDataSize = 4;
    for (u32 u = 0; u < 4; ++u)
        xReply.m_auSessionData[u] = static_cast<u8>(9 - u);
    xCases.push_back(Make("enumeration reply", xReply));

    // ---- The network front's, the remote console's and the chat's messages ----
    xCases.push_back(Make("player GUID", Tevra_Network_PlayerGuidData{1004}));
    xCases.push_back(Make("player disconnected", Tevra_Network_PlayerDisconnectedData{1004, TEVRA_NDR_SERVERKICK}));
    xCases.push_back(Make("remote console challenge", Tevra_CommandConsole_RemoteChallenge{0xFEDCBA98}));
    Tevra_CommandConsole_RemoteCommand xCommand;
    // The multiplier is odd, so the bytes differ from one another and one read into the wrong
    // place changes the record.
    for (u32 u = 0; u < Tevra_CommandConsole_RemoteCommand::DIGEST_BYTES; ++u)
        xCommand.m_auDigest[u] = static_cast<u8>(u * 7);
    const std::u16string xLine = u"ListPlayers all";
    // Copies the characters without a terminator; the rest of m_awcCommand stays as the record was
    // constructed.
    std::copy(xLine.begin(), xLine.end(), xCommand.m_awcCommand);
    xCases.push_back(Make("remote console command", xCommand));
    Tevra_CommandConsole_RemoteReply xRemoteReply;
    xRemoteReply.SetText(u"Access denied.");
    xCases.push_back(Make("remote console reply", xRemoteReply));
    Tevra_Multiplayer_CommsLine xChat;
    xChat.m_uSender = 1001;
    xChat.SetText(u"hello there");
    xCases.push_back(MakeCommsLine("talk", xChat, false));
    // The talk case already has its bytes, so the recipient set here belongs to the tell alone.
    xChat.m_uRecipient = 1002;
    xCases.push_back(MakeCommsLine("tell", xChat, true));

    // ---- The game's messages ----
    RecordCase xTerminated = Make("client terminated with a value", GLYNT_ClientTerminatedData{107, true, 4u << 16});
    // Only the cut to exactly 4 bytes may read; 1 to 3 bytes, and 5 up to one short of the whole,
    // must still be refused.
    xTerminated.xShorterForms = {4}; // the form without a value
    xCases.push_back(xTerminated);
    xCases.push_back(Make("client terminated", GLYNT_ClientTerminatedData{110, false, 0}));
    RecordCase xNewMission = Make("new mission", GLYNT_NewMissionData{0, 4, 6});
    xNewMission.xShorterForms = {GLYNT_NewMissionData::SIZE_WITHOUT_MISSION}; // a host that names no mission
    xCases.push_back(xNewMission);
    xCases.push_back(Make("join retry", GLYNT_JoinRetryData{102}));
    xCases.push_back(Make("game clock", GLYNT_GameClockData{123.25f}));
    xCases.push_back(Make("game state", GLYNT_GameStateData{GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, 0, 0}));
    const u8 uDebriefing = GLYNT_Game_State::GLYNT_GAME_RULE_STATE_DEBRIEFING;
    xCases.push_back(Make("game state in debriefing", GLYNT_GameStateData{uDebriefing, 3, 2}));
    xCases.push_back(Make("game speed", GLYNT_GameSpeedData{150}));
    xCases.push_back(Make("physical object amount", GLYNT_PhysicalObject_AmountData{42.5f}));
    xCases.push_back(Make("physical object resistance", GLYNT_PhysicalObject_ResistanceData{4}));
    xCases.push_back(Make("physical object place", GLYNT_PhysicalObject_PlaceAtData{{1.0f, -2.0f, 300.0f}, 3.0f}));
    GLYNT_Core_Data_NetworkChunk xChunk;
    xChunk.m_uMissionID = 105;
    xChunk.m_eGameType = GLYNT_GAME_TYPE_CTF;
    xChunk.m_iMinIdleTime = 30;
    xChunk.m_iMaxIdleTime = 90;
    xChunk.m_bShowPlayerRanks = 1;
    xChunk.m_fBulletShovePower = 3.0f;
    xChunk.m_fAccuracyScale = 2.0f;
    xChunk.m_fGPSCamperTime = 20.0f;
    xChunk.m_bCCTFScoringRule = 1;
    xChunk.m_uServerPlayerGuid = 1004;
    // The defaults come first, since setting them afterwards could overwrite the score limit
    // chosen below.
    xChunk.m_xRules.SetDefaults(GLYNT_GAME_TYPE_CTF);
    xChunk.m_xRules.m_iScoreLimit = 9;
    xCases.push_back(Make("core data network chunk", xChunk));

    xCases.push_back(MakePacked("player info", MakePlayerInfo(nullptr)));
    // A name that arrives counts as the sender's, so it is not sent on: the record read is compared field by field.
    RecordCase xNamed = MakePacked("player info with a name", MakePlayerInfo(u"Sergeant"));
    // Runs after pfnRead has accepted the same bytes, so it need not check again that the reader
    // reached the end. Unpack stands first in the chain: the getters are asked only once it has
    // succeeded.
    xNamed.pfnSame = [](const Bytes& xBytes) {
        Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
        GLYNT_PlayerInfo xRead;
        const GLYNT_PlayerInfo xSent = MakePlayerInfo(u"Sergeant");
        return xRead.Unpack(xReader) && xRead.GetWeapon(0) == 7 && xRead.GetWeapon(1) == 17 &&
               xRead.GetWeapon(2) == 21 && xRead.GetTeam() == 5 && xRead.GetSkill() == 2 && xRead.GetClass() == 1 &&
               xRead.GetSpawnZone() == 9 && xRead.GetTalk() && std::u16string(xRead.GetName()) == xSent.GetName();
    };
    xCases.push_back(xNamed);
    GLYNT_PlayerStateInfo xStateInfo;
    xStateInfo.m_iFourth = 5;
    xStateInfo.m_iRank = 12;
    xStateInfo.m_xPlayerInfo = MakePlayerInfo(nullptr);
    xCases.push_back(MakePacked("player state info", xStateInfo));
    GLYNT_PlayerJoin xJoin;
    xJoin.m_iNumPlayers = 2;
    xJoin.m_uFirstGuid = 1004;
    // The first player is filled in completely and the second only by rank, so the two entries
    // differ and a mix-up between them would show.
    xJoin.m_axPlayers[0] = xStateInfo;
    xJoin.m_axPlayers[1].m_iRank = 3;
    xCases.push_back(MakePacked("join block", xJoin));
    return xCases;
}
} // namespace

// Reads each whole record first and then each of its proper beginnings, from 0 bytes to one byte
// short.
TEST(WireRecords, EveryRecordReadsBackAsWrittenAndRefusesEveryTruncation)
{
    // Refusals of bad records report what they refuse; none of these may stop the test.
    AssertCapture xCapture;
    for (const RecordCase& rxCase : AllRecords())
    {
        SCOPED_TRACE(rxCase.xName);
        // An empty record would give the loop over the cuts nothing to try and pass unnoticed.
        ASSERT_FALSE(rxCase.xBytes.empty());
        Bytes xWritten;
        // Fatal, because after a refusal xWritten holds nothing worth comparing.
        ASSERT_TRUE(rxCase.pfnRead(rxCase.xBytes, xWritten));
        if (rxCase.pfnSame)
        {
            EXPECT_TRUE(rxCase.pfnSame(rxCase.xBytes));
        }
        else
        {
            EXPECT_EQ(xWritten, rxCase.xBytes);
        }

        for (u32 uLength = 0; uLength < rxCase.xBytes.size(); ++uLength)
        {
            // A vector of exactly the cut length, so that the missing bytes do not lie just behind
            // it in the same buffer.
            const Bytes xCut(rxCase.xBytes.begin(), rxCase.xBytes.begin() + uLength);
            const bool bShorterForm = std::find(rxCase.xShorterForms.begin(), rxCase.xShorterForms.end(),
                                                uLength) != rxCase.xShorterForms.end();
            // Compared in both directions: a cut that reads without being listed fails, and so
            // does a listed shorter form that is refused.
            EXPECT_EQ(rxCase.pfnRead(xCut, xWritten), bShorterForm) << "cut to " << uLength << " bytes";
        }
    }
}
