/*
 * Connects the engine's network transport to the game through one static hook object, which
 * Install registers and Remove takes away. It describes the running game as a small session
 * record, and it writes a joining player's connect data. On the host the same connect data is used
 * twice: first to accept or refuse the machine, then to read the name under which the player is
 * added to GLYNT_Server. Records are written and read field by field, so each Write and Read pair
 * must keep the same order.
 */
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace
{
// The transport link holds a bare pointer to this object; static storage keeps it valid for as
// long as it is registered.
GLYNT_NetTransport_System s_xTransportHooks;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_NetworkSession
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_NetworkSession::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uSize);
    rxWriter.WriteU32(m_uMission);
    rxWriter.WriteU32(m_uGameType);
}

void GLYNT_NetworkSession::Read(Tevra_RecordReader& rxReader)
{
    m_uSize = rxReader.ReadU32();
    m_uMission = rxReader.ReadU32();
    m_uGameType = rxReader.ReadU32();
}

// The real length is kept in m_uSize when it is wrong: 8 bytes give {8, 0, 0}, and both getters
// then refuse the record. A 12-byte record whose first word is not SIZE is refused by them as
// well.
GLYNT_NetworkSession GLYNT_NetworkSession::FromBytes(const u8* pData, u32 uSize)
{
    GLYNT_NetworkSession xSession;
    Tevra_RecordReader xReader(pData, uSize);
    xSession.Read(xReader);
    // Whatever its first word says, a record that is not 12 bytes long is not one this game reads.
    if (xReader.Failed() || uSize != SIZE)
        xSession = GLYNT_NetworkSession{uSize, 0, 0};
    return xSession;
}

u32 GLYNT_NetworkSession::GetMission() const
{
    if (m_uSize != SIZE)
    {
        Tevra_NetTransport_System::LogRemote("GLYNT_NetworkSession size differs");
        // 0 is also what MakeSessionData writes when there is no current mission, so a caller
        // can't tell the two cases apart.
        return 0;
    }
    return m_uMission;
}

u32 GLYNT_NetworkSession::GetGameType() const
{
    if (m_uSize != SIZE)
    {
        Tevra_NetTransport_System::LogRemote("GLYNT_NetworkSession size differs");
        return GAME_TYPE_UNKNOWN;
    }
    return m_uGameType;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ConnectData
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ConnectData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iRank);
    rxWriter.WriteWide(m_awcName, NAME_SIZE);
}

void GLYNT_ConnectData::Read(Tevra_RecordReader& rxReader)
{
    m_iRank = rxReader.ReadS32();
    rxReader.ReadWide(m_awcName, NAME_SIZE);
    // The sender may have filled every character, and the name is later passed on as a plain
    // pointer, so the end is forced here.
    m_awcName[NAME_SIZE - 1] = u'\0';
}

bool GLYNT_ConnectData::FromBytes(const u8* pData, u32 uSize)
{
    // The length must match exactly; a refusal here leaves the object as it was.
    if (!pData || uSize != SIZE)
        return false;
    Tevra_RecordReader xReader(pData, uSize);
    Read(xReader);
    return !xReader.Failed();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_NetTransport_System
// ---------------------------------------------------------------------------------------------------------------
GLYNT_NetTransport_System& GLYNT_NetTransport_System::GetInstance()
{
    return s_xTransportHooks;
}

void GLYNT_NetTransport_System::Install()
{
    Tevra_Network_TransportLink::SetHooks(&s_xTransportHooks);
}

void GLYNT_NetTransport_System::Remove()
{
    // The object itself lives on, so Install can register it again.
    Tevra_Network_TransportLink::SetHooks(nullptr);
}

GLYNT_NetworkSession GLYNT_NetTransport_System::MakeSessionData()
{
    const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    // m_uSize is left as constructed, and Write sends it as the record's first word.
    GLYNT_NetworkSession xSession;
    const GLYNT_Mission* pxMission = rxCoreData.GetCurrentMission();
    xSession.m_uMission = pxMission ? pxMission->m_uMissionID : 0;
    xSession.m_uGameType = static_cast<u32>(rxCoreData.GetGameType());
    return xSession;
}

u32 GLYNT_NetTransport_System::GetSessionData(u8* pBuffer, u32 uMaxSize)
{
    Tevra_RecordWriter xWriter(pBuffer, uMaxSize);
    MakeSessionData().Write(xWriter);
    // A buffer too small for the record is reported and gives a length of 0.
    return TEVRA_VERIFY(!xWriter.Failed(), "wrong session data size") ? GLYNT_NetworkSession::SIZE : 0;
}

// pData must have room for GLYNT_ConnectData::SIZE bytes, as no length is passed in. The name
// comes from the first local player slot.
void GLYNT_NetTransport_System::FillConnectData(u8* pData)
{
    GLYNT_ConnectData xData;
    xData.m_iRank = 0;
    const char16_t* pwcName = GLYNT_Core_Data::Get().GetLocalPlayerSlot(0).m_wszName;
    // Stops one short of the array so that the last element is never overwritten. A null name
    // copies nothing, and a name that arrives empty is refused by ValidateConnectData.
    for (u32 u = 0; pwcName && u < GLYNT_ConnectData::NAME_SIZE - 1 && pwcName[u]; ++u)
        xData.m_awcName[u] = pwcName[u];
    Tevra_RecordWriter xWriter(pData, GLYNT_ConnectData::SIZE);
    xData.Write(xWriter);
}

// The first failed check sets the reason: the record's size, then the rank limits, then an empty
// name. The limits count only in a ranked game; a minimum of 5 refuses the machine, since the rank
// held is 0.
bool GLYNT_NetTransport_System::ValidateConnectData(const u8* pData, u32 uSize, u32* puReason)
{
    u32 uReason = 0;
    GLYNT_ConnectData xData;
    if (!xData.FromBytes(pData, uSize))
    {
        Tevra_NetTransport_System::LogRemote("connect data of %u bytes refused", static_cast<unsigned>(uSize));
        uReason = TEVRA_NDR_CHECKSUM;
    }
    else
    {
        // The rank a client writes is its own claim: the host holds 0 for it, as every client writes.
        const s32 iRank = 0;
        const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
        if (rxCoreData.GetIsRanked() && iRank < rxCoreData.GetMinRank())
            uReason = GLYNT_CONNECTION_PROBLEM_RANK_TOO_LOW;
        else if (rxCoreData.GetIsRanked() && iRank > rxCoreData.GetMaxRank())
            uReason = GLYNT_CONNECTION_PROBLEM_RANK_TOO_HIGH;
        else if (xData.m_awcName[0] == u'\0')
            uReason = TEVRA_NDR_CHECKSUM;
    }
    // The reason is optional for the caller; on success it receives 0.
    if (puReason)
        *puReason = uReason;
    return uReason == 0;
}

void GLYNT_NetTransport_System::OnPlayerConnected(u32 uAddress, u16 uPort, Tevra_Guid uPlayer,
                                                  const u8* pConnectData, u32 uConnectDataSize)
{
    // The transport checked the data before it accepted the machine; the host's own players bring none.
    GLYNT_ConnectData xData;
    // A failed read may have filled some fields, so the record is put back to its defaults before
    // the name is used.
    if (!xData.FromBytes(pConnectData, uConnectDataSize))
        xData = GLYNT_ConnectData{};
    GLYNT_Server::AddPlayer(uPlayer, xData.m_awcName, 0);
}

// uPlayer must be the GUID given to AddPlayer on connection, as nothing else identifies the player
// here.
void GLYNT_NetTransport_System::OnPlayerDisconnected(Tevra_Guid uPlayer)
{
    // The network front tells the server handler itself, with one TEVRA_MSG_PLAYERDISCONNECTED per player of the
    // machine, once the machine is gone.
    GLYNT_Server::RemovePlayer(uPlayer);
}
