/*
 * Writes a player into saved data and rebuilds him from it. The data is a fixed head (player
 * state, squad record, save words) followed by the records of two base classes;
 * GetChunkBufferSize, WriteChunkBuffer and ReadChunkBuffer must agree on its sizes and order.
 * Reading parses the head into local copies, and the player's members change only once the head's
 * values and the squad's record are accepted. Failure travels as a refusal marked on the stream,
 * which CreateFromLevel tests to decide whether the new player is kept.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// Save data
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The squad's record as the squad writes it; without a squad, that of one that has had no order (its three order
// words -1, the rest 0).
void PlayerSaveWriteSquadRecord(Tevra_Guid uPlayer, u8* pucRecord)
{
    // Cleared first, so bytes the hook leaves alone are saved as 0 and not as whatever the
    // caller's stack held.
    std::memset(pucRecord, 0, GLYNT_PLAYER_SQUAD_RECORD_SIZE);
    if (GLYNT_ServerPlayer_Parts::Hooks().pfnWriteSquadRecord)
    {
        GLYNT_ServerPlayer_Parts::Hooks().pfnWriteSquadRecord(uPlayer, pucRecord);
        return;
    }
    // Bytes of 0xFF make each word -1: 12 of the 72 bytes are set and the other 60 stay 0.
    std::memset(pucRecord, 0xFF, 3 * sizeof(u32));
}
} // namespace

void GLYNT_PlayerSaveWords::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uAttachedVehicle);
    rxWriter.WriteF32(m_fAir);
    rxWriter.WriteS32(m_iNearestWaypoint);
    rxWriter.WriteU32(m_uFlags);
    for (u32 uWord : m_auFurther)
        rxWriter.WriteU32(uWord);
}

// Takes the words in the order Write puts them, then checks their ranges. A bad value fails the
// reader, not this call, so the caller must test Failed() before using any field.
void GLYNT_PlayerSaveWords::Read(Tevra_RecordReader& rxReader)
{
    m_uAttachedVehicle = rxReader.ReadU32();
    m_fAir = rxReader.ReadF32();
    m_iNearestWaypoint = rxReader.ReadS32();
    m_uFlags = rxReader.ReadU32();
    for (u32& ruWord : m_auFurther)
        ruWord = rxReader.ReadU32();
    // The running time travels as the raw bits of one further word, so it is copied out bytewise;
    // a cast would convert the integer's value instead.
    f32 fRunningTime = 0.0f;
    std::memcpy(&fRunningTime, &m_auFurther[RUNNING_TIME_WORD], sizeof(fRunningTime));
    // The comparisons are negated so that a NaN, which compares false with everything, is refused
    // too. Flags may use the lowest three bits only (7 passes, 8 does not), and a waypoint of -1
    // is allowed.
    if (!(m_fAir >= 0.0f && m_fAir <= 1.0f) || m_uFlags > 7u || m_iNearestWaypoint < -1 ||
        !(std::isfinite(fRunningTime) && fRunningTime >= 0.0f))
        rxReader.Fail();
}

u32 GLYNT_ServerEntity_Player::GetChunkBufferSize() const
{
    return GLYNT_PlayerStateRecord::SIZE + GLYNT_PLAYER_SQUAD_RECORD_SIZE + GLYNT_PlayerSaveWords::SIZE +
           GLYNT_ServerEntity_NetworkFPSPlayer::GetChunkBufferSize() + GLYNT_ServerEntity_Human::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Player::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    u8 auHead[GLYNT_PlayerStateRecord::SIZE + GLYNT_PLAYER_SQUAD_RECORD_SIZE + GLYNT_PlayerSaveWords::SIZE];
    Tevra_RecordWriter xWriter(auHead, sizeof(auHead));
    GLYNT_PlayerStateRecord::Write(xWriter, m_pxPlayerState->GetStateInfo());
    u8 auSquad[GLYNT_PLAYER_SQUAD_RECORD_SIZE];
    PlayerSaveWriteSquadRecord(GetGuid(), auSquad);
    xWriter.WriteBytes(auSquad, sizeof(auSquad));
    GLYNT_PlayerSaveWords xWords;
    xWords.m_uAttachedVehicle = m_uAttachedVehicle;
    xWords.m_fAir = m_fAir;
    xWords.m_iNearestWaypoint = m_iNearestWaypoint;
    xWords.m_uFlags = m_uFlags;
    for (u32 u = 0; u < GLYNT_PlayerSaveWords::NUM_FURTHER; ++u)
        xWords.m_auFurther[u] = m_auSaveWords[u];
    // Has to follow the loop, which also copies the old stored word into this slot; the other way
    // round, a stale running time would be saved.
    std::memcpy(&xWords.m_auFurther[GLYNT_PlayerSaveWords::RUNNING_TIME_WORD], &m_fRunningTime, sizeof(f32));
    xWords.Write(xWriter);
    rxCursor.Write(sizeof(auHead), auHead);
    GLYNT_ServerEntity_NetworkFPSPlayer::WriteChunkBuffer(rxCursor);
    GLYNT_ServerEntity_Human::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_Player::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u8 auHead[GLYNT_PlayerStateRecord::SIZE + GLYNT_PLAYER_SQUAD_RECORD_SIZE + GLYNT_PlayerSaveWords::SIZE];
    // A short read is refused before any of the buffer is parsed.
    if (rxCursor.Read(sizeof(auHead), auHead) != sizeof(auHead))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    Tevra_RecordReader xReader(auHead, sizeof(auHead));
    GLYNT_PlayerStateInfo xInfo;
    xInfo.Clear();
    GLYNT_PlayerStateRecord::Read(xReader, xInfo);
    u8 auSquad[GLYNT_PLAYER_SQUAD_RECORD_SIZE];
    xReader.ReadBytes(auSquad, sizeof(auSquad));
    GLYNT_PlayerSaveWords xWords;
    xWords.Read(xReader);
    // One test covers the state record, the squad's bytes and the save words, as all three come
    // through the same reader.
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Player save data out of range - refused"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // The squad checks its own record; one it refuses refuses the player's, as any other bad word does.
    if (GLYNT_ServerPlayer_Parts::Hooks().pfnReadSquadRecord &&
        !Tevra_InputRefusal::Verify(GLYNT_ServerPlayer_Parts::Hooks().pfnReadSquadRecord(GetGuid(), auSquad),
                                    "Player's squad save data out of range - refused"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    m_pxPlayerState->SetStateInfo(xInfo, GetGuid());
    m_uAttachedVehicle = xWords.m_uAttachedVehicle;
    m_fAir = xWords.m_fAir;
    m_iNearestWaypoint = xWords.m_iNearestWaypoint;
    m_uFlags = xWords.m_uFlags;
    // The further words are kept as they were read, so that the next save can write them back.
    for (u32 u = 0; u < GLYNT_PlayerSaveWords::NUM_FURTHER; ++u)
        m_auSaveWords[u] = xWords.m_auFurther[u];
    std::memcpy(&m_fRunningTime, &xWords.m_auFurther[GLYNT_PlayerSaveWords::RUNNING_TIME_WORD], sizeof(f32));
    // The base records follow in the order WriteChunkBuffer wrote them. Either may still refuse
    // the stream after the members above have changed, so a refused player must not be used.
    GLYNT_ServerEntity_NetworkFPSPlayer::ReadChunkBuffer(rxCursor);
    // A fresh inventory from the loadout, which the actor record then fills with what was carried.
    SetLoadoutFromInfo(xInfo.m_xPlayerInfo);
    GLYNT_ServerEntity_Human::ReadChunkBuffer(rxCursor);
    // In a campaign, Respawn answers this state by asking for no spawn position, so the player
    // stays where the save put him with his saved health and weapons.
    m_iCampaignSpawnState = CAMPAIGN_RESTORED;
    // A campaign player comes back with at least the health its difficulty guarantees.
    if (GLYNT_GameContext::GetIsCampaign() && GLYNT_ServerPlayer_Parts::Hooks().pfnGetMinimumHealth && !Tevra_EntityRecord::IsRefused(rxCursor))
    {
        // The minimum is capped at full health: with a maximum of 100, a minimum of 150 becomes
        // 100. With a minimum of 60, a saved health of 35 rises to 60 and one of 80 stands.
        const f32 fMinimum = std::min(
            GLYNT_ServerPlayer_Parts::Hooks().pfnGetMinimumHealth(static_cast<s32>(GLYNT_Core_Data::Get().GetDifficulty())), GetMaxHealth());
        // A NaN from the hook comes through std::min and is stopped here, leaving the saved
        // health.
        if (std::isfinite(fMinimum) && GetHealth() < fMinimum)
            SetHealth(fMinimum);
    }
}

void GLYNT_ServerEntity_Player::OnLoadedFromSave()
{
    // The squad is told before the base class does its own work after loading.
    if (GLYNT_ServerPlayer_Parts::Hooks().pfnSquadRestored)
        GLYNT_ServerPlayer_Parts::Hooks().pfnSquadRestored(GetGuid());
    GLYNT_ServerEntity_Human::OnLoadedFromSave();
}

Tevra_Entity_Server* GLYNT_ServerEntity_Player::CreateFromLevel(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // Refused before anything is allocated, so a second record for the same GUID cannot make a
    // second player.
    if (!GLYNT_HumanRules::IsPlayerGuid(uGuid) || FindPlayer(uGuid))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_Player, uGuid);
        Tevra_EntityRecord::Refuse(rxRecord);
        return nullptr;
    }
    GLYNT_ServerEntity_Player* pxPlayer = TEVRA_NEW GLYNT_ServerEntity_Player(uGuid);
    pxPlayer->ReadChunkBuffer(rxRecord);
    // ReadChunkBuffer returns nothing; the mark on the stream is its result and also covers a
    // refusal by a base class.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_Player, uGuid);
        pxPlayer->Destroy();
        return nullptr;
    }
    // Asked for only once the whole record has been accepted.
    pxPlayer->m_pxPlayerState->RequestState(GLYNT_PLAYERSTATE_PLAYING, 0);
    return pxPlayer;
}
