/*
 * Packs and unpacks the player's part of the client update: nine small values share one 15-bit
 * word, and three floats travel beside it after the human record. The message struct holds the
 * finished word, not the separate values, so a sender needs GLYNT_PlayerBits::Encode before Write,
 * and a receiver that wants the values needs Decode after Read. RegisterFields, Write and Read
 * must agree on the order, because the layout names fixed byte offsets.
 */
#include "Game/Independent/Player/Client/GLYNT_ClientUpdateMessage_Player.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientUpdateMessage_Human.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_NetMsg.h"

#include <cmath>

namespace
{
constexpr u32 BIT_MOVING = 1u << 0;
constexpr u32 ITEM_SHIFT = 1;
constexpr u32 BIT_SHOCK = 1u << 4;
constexpr u32 STATE_SHIFT = 5;
constexpr u32 BIT_OUTSIDE = 1u << 9;
constexpr u32 SKILL_SHIFT = 10;
constexpr u32 BIT_CLASS = 1u << 12;
constexpr u32 BIT_TALKING = 1u << 13;
constexpr u32 BIT_OUTSIDE_COOP = 1u << 14;
constexpr s32 MAX_STATE = 8;
} // namespace

// Ranges are tested before packing, since an oversized value would spill into its neighbour's
// bits. Example: moving, item 5, state 8 and skill 2 give 1 + (4 << 1) + (8 << 5) + (2 << 10) =
// 2313.
bool GLYNT_PlayerBits::Encode(u32& ruBits) const
{
    if (!TEVRA_VERIFY(m_iState >= 0 && m_iState < 16, "Not enough bits in playerstate bitfield."))
        return false;
    // States 9 to 15 fit the four bits and pass the assert above, but are refused here without
    // one.
    if (m_iState > MAX_STATE || !(m_iCarriedItem == -1 || (m_iCarriedItem >= 2 && m_iCarriedItem <= 5)) ||
        m_iSkill < 0 || m_iSkill > 3 || m_iClass < 0 || m_iClass > 1)
        return false;
    u32 uBits = 0;
    uBits |= m_bMovingInVehicle ? BIT_MOVING : 0u;
    uBits |= static_cast<u32>(m_iCarriedItem < 0 ? 0 : m_iCarriedItem - 1) << ITEM_SHIFT;
    uBits |= m_bShock ? BIT_SHOCK : 0u;
    uBits |= static_cast<u32>(m_iState) << STATE_SHIFT;
    uBits |= m_bOutsideMissionArea ? BIT_OUTSIDE : 0u;
    uBits |= static_cast<u32>(m_iSkill) << SKILL_SHIFT;
    uBits |= m_iClass ? BIT_CLASS : 0u;
    uBits |= m_bTalking ? BIT_TALKING : 0u;
    uBits |= m_bOutsideCoopArea ? BIT_OUTSIDE_COOP : 0u;
    ruBits = uBits;
    return true;
}

bool GLYNT_PlayerBits::Decode(u32 uBits)
{
    const u32 uItem = (uBits >> ITEM_SHIFT) & 7u;
    const u32 uState = (uBits >> STATE_SHIFT) & 15u;
    // Skill and class need no test, as every pattern of their bits is a legal value. The last test
    // refuses a word with anything set above bit 14. Nothing is assigned before this point, so a
    // refused word leaves the members as they were.
    if (uItem > 4 || uState > MAX_STATE || uBits >= (1u << GLYNT_ClientUpdateMessage_Player::PLAYER_BITS))
        return false;
    // Codes 1..4 are items 2..5.
    m_iCarriedItem = uItem == 0 ? -1 : static_cast<s32>(uItem) + 1;
    m_bMovingInVehicle = (uBits & BIT_MOVING) != 0;
    m_bShock = (uBits & BIT_SHOCK) != 0;
    m_iState = static_cast<s32>(uState);
    m_bOutsideMissionArea = (uBits & BIT_OUTSIDE) != 0;
    m_iSkill = static_cast<s32>((uBits >> SKILL_SHIFT) & 3u);
    m_iClass = (uBits & BIT_CLASS) ? 1 : 0;
    m_bTalking = (uBits & BIT_TALKING) != 0;
    m_bOutsideCoopArea = (uBits & BIT_OUTSIDE_COOP) != 0;
    return true;
}

void GLYNT_ClientUpdateMessage_Player::RegisterFields(Tevra_NetMsg& rxLayout)
{
    GLYNT_ClientUpdateMessage_Human::RegisterFields(rxLayout);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 52, 32, 5, -1.0f, 1.0f, 1,
                                          Tevra_Threshold_Magnitude, 0.1f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 56, 32, 4, 0.0f, 1.0f, 1,
                                          Tevra_Threshold_Magnitude, 0.1f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 60, 32, 4, 0.0f, 1.0f, 1,
                                          Tevra_Threshold_Magnitude, 0.1f);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 64, 32, PLAYER_BITS, 1, Tevra_Threshold_AnyChange);
}

void GLYNT_ClientUpdateMessage_Player::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xHuman.Write(rxWriter);
    rxWriter.WriteF32(m_fLeanAmount);
    rxWriter.WriteF32(m_fLeanForward);
    rxWriter.WriteF32(m_fArmour);
    rxWriter.WriteU32(m_uPlayerBits);
}

void GLYNT_ClientUpdateMessage_Player::Read(Tevra_RecordReader& rxReader)
{
    m_xHuman.Read(rxReader);
    m_fLeanAmount = rxReader.ReadF32();
    m_fLeanForward = rxReader.ReadF32();
    m_fArmour = rxReader.ReadF32();
    m_uPlayerBits = rxReader.ReadU32();
    GLYNT_PlayerBits xBits;
    // The ranges are negated inclusions so that a NaN, which fails each comparison, is refused
    // too. xBits serves only to test the word. The members already hold the new values when the
    // reader fails, so a caller must check the reader before using them.
    if (!(m_fLeanAmount >= -1.0f && m_fLeanAmount <= 1.0f) || !(m_fLeanForward >= 0.0f && m_fLeanForward <= 1.0f) ||
        !(m_fArmour >= 0.0f && m_fArmour <= 1.0f) || !xBits.Decode(m_uPlayerBits))
        rxReader.Fail();
}
