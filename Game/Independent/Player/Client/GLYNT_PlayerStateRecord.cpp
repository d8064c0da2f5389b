/*
 * Converts a player's state info to its fixed 124-byte form and back. Write emits the values in
 * record order and Read takes them in the same order, so a change to one needs the same change in
 * the other. Read gathers the values into locals, checks them, and copies a finished info to the
 * caller only at the end.
 */
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"

#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"

#include <cmath>

void GLYNT_PlayerStateRecord::Write(Tevra_RecordWriter& rxWriter, const GLYNT_PlayerStateInfo& rxInfo)
{
    // The mission travels as its ID, since a pointer means nothing on another machine; a null
    // mission becomes GLYNT_MISSION_ID_NONE, which Read turns back into null.
    rxWriter.WriteU32(rxInfo.m_pxMission ? rxInfo.m_pxMission->m_uMissionID : GLYNT_MISSION_ID_NONE);
    rxWriter.WriteS32(rxInfo.m_iReserved);
    rxWriter.WriteS32(rxInfo.m_iCarriedItem);
    rxWriter.WriteF32(rxInfo.m_fCarryTime);
    rxWriter.WriteF32(rxInfo.m_fFlagPickupDelay);
    rxWriter.WriteS32(rxInfo.m_iFourth);
    rxWriter.WriteS32(rxInfo.m_iRank);
    const GLYNT_PlayerInfo& rxPlayer = rxInfo.m_xPlayerInfo;
    for (u32 u = 0; u < 3; ++u)
        rxWriter.WriteS32(rxPlayer.GetWeapon(u));
    rxWriter.WriteS32(rxPlayer.GetTeam());
    rxWriter.WriteS32(rxPlayer.GetSkill());
    rxWriter.WriteS32(rxPlayer.GetClass());
    rxWriter.WriteS32(rxPlayer.GetSpawnZone());
    rxWriter.WriteWide(rxPlayer.GetName(), GLYNT_PlayerInfo::NAME_SIZE);
    rxWriter.WriteU8(rxPlayer.GetNameChanged() ? 1 : 0);
    rxWriter.WriteU8(rxPlayer.GetTalk() ? 1 : 0);
    // Fills offsets 122 and 123, bringing the record to its 124 bytes.
    rxWriter.WriteZeros(2);
}

void GLYNT_PlayerStateRecord::Read(Tevra_RecordReader& rxReader, GLYNT_PlayerStateInfo& rxInfo)
{
    GLYNT_PlayerStateInfo xInfo;
    xInfo.Clear();
    const u32 uMissionID = rxReader.ReadU32();
    xInfo.m_iReserved = rxReader.ReadS32();
    xInfo.m_iCarriedItem = rxReader.ReadS32();
    xInfo.m_fCarryTime = rxReader.ReadF32();
    xInfo.m_fFlagPickupDelay = rxReader.ReadF32();
    xInfo.m_iFourth = rxReader.ReadS32();
    xInfo.m_iRank = rxReader.ReadS32();
    s32 aiWeapons[3];
    for (s32& riWeapon : aiWeapons)
        riWeapon = rxReader.ReadS32();
    const s32 iTeam = rxReader.ReadS32();
    const s32 iSkill = rxReader.ReadS32();
    const s32 iClass = rxReader.ReadS32();
    const s32 iZone = rxReader.ReadS32();
    char16_t awcName[GLYNT_PlayerInfo::NAME_SIZE] = {};
    rxReader.ReadWide(awcName, GLYNT_PlayerInfo::NAME_SIZE);
    // The terminator replaces the last character, so a name that arrives with all 32 places filled
    // keeps 31.
    awcName[GLYNT_PlayerInfo::NAME_SIZE - 1] = 0;
    // Both flags are kept as raw bytes so that values other than 0 and 1 can be refused below.
    const u8 uNameChanged = rxReader.ReadU8();
    const u8 uTalk = rxReader.ReadU8();
    rxReader.ReadU8();
    rxReader.ReadU8();
    // A record cut short ends here, before its values are judged or reach a setter.
    if (rxReader.Failed())
        return;
    GLYNT_PlayerInfo& rxPlayer = xInfo.m_xPlayerInfo;
    // Checked here before the setters, which would report a bad value as this program's fault.
    bool bValid = uNameChanged <= 1 && uTalk <= 1 && std::isfinite(xInfo.m_fCarryTime) &&
                  std::isfinite(xInfo.m_fFlagPickupDelay) &&
                  (xInfo.m_iCarriedItem == -1 || (xInfo.m_iCarriedItem >= 2 && xInfo.m_iCarriedItem <= 5)) &&
                  ((iTeam >= 0 && iTeam <= 5) || iTeam == 7) && iSkill >= 0 && iSkill <= 3 && iClass >= 0 &&
                  iClass <= 1 && iZone >= -1 && iZone <= 9;
    // Folding bValid in keeps an earlier refusal; one weapon outside 0..48 is enough to reject the
    // whole record.
    for (s32 iWeapon : aiWeapons)
        bValid = bValid && iWeapon >= 0 && iWeapon <= 48;
    if (!bValid)
    {
        rxReader.Fail();
        return;
    }
    for (u32 u = 0; u < 3; ++u)
        rxPlayer.SetWeapon(u, aiWeapons[u]);
    rxPlayer.SetTeam(iTeam);
    rxPlayer.SetSkill(iSkill);
    rxPlayer.SetClass(iClass);
    rxPlayer.SetSpawnZone(iZone);
    rxPlayer.SetName(awcName);
    rxPlayer.SetNameChanged(uNameChanged != 0);
    rxPlayer.SetTalk(uTalk != 0);
    xInfo.m_pxMission = uMissionID == GLYNT_MISSION_ID_NONE ? nullptr : GLYNT_Mission_Table::FindMission(uMissionID);
    rxInfo = xInfo;
}
