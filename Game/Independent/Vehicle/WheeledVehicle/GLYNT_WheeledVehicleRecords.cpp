/*
 * Holds the per-type table of wheeled vehicles and turns their update, create and saved records
 * into bytes and back. The readers share one pattern: they fill a local record, check for read
 * failure and bad ranges, and assign to *this at the very end, so a refused record leaves the
 * target unchanged. Each Write and its Read must list the fields in the same order, and
 * RegisterUpdateMessage describes the update record's layout to the network code, so a changed
 * field touches all three.
 */
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_WheeledVehicleRecords.h"

#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

namespace
{
// One row of the type table. The row's position is the type number, which saves and create
// messages carry, so reordering rows would change what existing records mean. Row 4, for example,
// is team 2 with six seats, 499 health and standing passengers.
struct WheeledTypeRow
{
    s32 iTeam;
    s32 iSeats;
    f32 fMaxHealth;
    bool bCarriesStanding;
};

// Technical, humvee, troop carrier, its twin, militia truck, two UN trucks, a ranger and a neutral truck, two
// more technicals and the covered pickup.
constexpr WheeledTypeRow s_axWheeledTypes[GLYNT_WheeledVehicleTypes::NUM_TYPES] = {
    {2, 1, 249.0f, false}, {1, 1, 249.0f, false}, {1, 0, 499.0f, false}, {1, 0, 499.0f, false},
    {2, 6, 499.0f, true},  {1, 0, 499.0f, false}, {1, 0, 499.0f, false}, {1, 6, 499.0f, true},
    {0, 6, 499.0f, true},  {1, 1, 499.0f, false}, {0, 1, 499.0f, false}, {0, 2, 499.0f, true},
};
// Positive on purpose of use: the health fraction divides by the maximum, and an unhandled type
// still needs a usable divisor.
constexpr f32 UNHANDLED_MAX_HEALTH = 499.0f;
} // namespace

bool GLYNT_WheeledVehicleTypes::IsType(s32 iType)
{
    // This is the bounds check for the table; the getters below go through it before indexing, so
    // any number may be passed to them.
    return iType >= 0 && iType < NUM_TYPES;
}

s32 GLYNT_WheeledVehicleTypes::GetTeam(s32 iType)
{
    // An unhandled type reports team 0, which the neutral rows also use, so it gets neither the
    // team-1 damage reduction nor the team-2 burning.
    return IsType(iType) ? s_axWheeledTypes[iType].iTeam : 0;
}

s32 GLYNT_WheeledVehicleTypes::GetSeats(s32 iType)
{
    return IsType(iType) ? s_axWheeledTypes[iType].iSeats : 0;
}

f32 GLYNT_WheeledVehicleTypes::GetMaxHealth(s32 iType)
{
    return IsType(iType) ? s_axWheeledTypes[iType].fMaxHealth : UNHANDLED_MAX_HEALTH;
}

bool GLYNT_WheeledVehicleTypes::CarriesStanding(s32 iType)
{
    return IsType(iType) && s_axWheeledTypes[iType].bCarriesStanding;
}

// ---- Update record --------------------------------------------------------------------------------------------

void GLYNT_WheeledVehicle_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPhysicalObjectWord);
    rxWriter.WriteU32(m_uActorBits);
    // A word that is written as zero and skipped by Read. It still takes four bytes, which keeps
    // the fields after it at their offsets.
    rxWriter.WriteU32(0);
    rxWriter.WriteU32(m_uState);
    rxWriter.WriteU32(m_uDamageState);
    rxWriter.WriteU32(m_uEvents);
    m_xObject.Write(rxWriter);
}

bool GLYNT_WheeledVehicle_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    GLYNT_WheeledVehicle_UpdateData xData;
    xData.m_uPhysicalObjectWord = rxReader.ReadU32();
    xData.m_uActorBits = rxReader.ReadU32();
    rxReader.Skip(4);
    xData.m_uState = rxReader.ReadU32();
    xData.m_uDamageState = rxReader.ReadU32();
    xData.m_uEvents = rxReader.ReadU32();
    // The object part is read last, and the failure test after it also covers the words before it,
    // so no value is judged from a short record.
    if (!xData.m_xObject.Read(rxReader) || rxReader.Failed())
        return false;
    // States and damage states are bounded here so that later code can rely on them, and an event
    // bit outside EVENT_BITS refuses the whole record.
    if (xData.m_uState >= GLYNT_WheeledVehicleTypes::NUM_STATES ||
        xData.m_uDamageState >= GLYNT_WheeledVehicleTypes::NUM_DAMAGE_STATES || (xData.m_uEvents & ~EVENT_BITS) != 0)
        return false;
    *this = xData;
    return true;
}

bool GLYNT_WheeledVehicle_UpdateData::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    // A layout is registered once per message and class. A second call finds the existing one and
    // returns false, as does a call for another message or class.
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE || uClassification != GLYNTEntityClass_WheeledVehicle ||
        Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    // The field count and size are announced before the fields, so adding a field below means
    // updating NUM_FIELDS as well.
    pxLayout->BeginRegistration(uMessageId, uClassification, NUM_FIELDS, SIZE);
    GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(*pxLayout);
    GLYNT_ClientUpdateMessage_Actor::RegisterFields(*pxLayout);
    for (const u32 uOffset : {EVENTS_OFFSET, STATE_OFFSET, DAMAGE_OFFSET})
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, uOffset, 32, SMALL_FIELD_BITS, 1,
                                    Tevra_Threshold_AnyChange);
    // The object's fields are registered with offsets relative to its own start, so the base is
    // moved to where it sits in this record. The base is static and has to go back to 0, or later
    // registrations would be shifted.
    Tevra_NetMsg::SetRegistrationBaseOffset(OBJECT_OFFSET);
    Tevra_PhysicalObjectUpdate::RegisterFields(*pxLayout);
    Tevra_NetMsg::SetRegistrationBaseOffset(0);
    pxLayout->EndRegistration();
    return true;
}

// ---- Create record --------------------------------------------------------------------------------------------

void GLYNT_WheeledVehicle_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xUpdate.Write(rxWriter);
    m_xVehicle.Write(rxWriter);
    rxWriter.WriteS32(m_iType);
}

bool GLYNT_WheeledVehicle_CreateData::Read(Tevra_RecordReader& rxReader, Tevra_Guid uVehicle)
{
    GLYNT_WheeledVehicle_CreateData xData;
    if (!xData.m_xUpdate.Read(rxReader) || !xData.m_xVehicle.Read(rxReader, uVehicle))
        return false;
    // The type is read unsigned and cast, so 0xFFFFFFFF becomes -1 and IsType refuses it by its
    // lower bound.
    xData.m_iType = static_cast<s32>(rxReader.ReadU32());
    if (rxReader.Failed() || !GLYNT_WheeledVehicleTypes::IsType(xData.m_iType))
        return false;
    *this = xData;
    return true;
}

// ---- Saved state ----------------------------------------------------------------------------------------------

void GLYNT_WheeledVehicle_SavedState::Write(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_iType << m_uState << m_uDamageState << m_fDestroyCountdown << m_uWheeledFlags;
    rxCursor << m_xFrozenPosition.x << m_xFrozenPosition.y << m_xFrozenPosition.z;
    // The matrix goes out row by row, the order in which Read passes the values to the
    // Tevra_Matrix constructor.
    for (u32 uRow = 0; uRow < 3; ++uRow)
        for (u32 uColumn = 0; uColumn < 3; ++uColumn)
            rxCursor << m_xFrozenOrientation.Get(uRow, uColumn);
}

bool GLYNT_WheeledVehicle_SavedState::Read(Tevra_Chunk_Stream& rxCursor)
{
    GLYNT_WheeledVehicle_SavedState xState;
    // Collects the floats for one common check: index 0 is the countdown, 1 to 3 the position and
    // 4 to 12 the matrix. The flags word lies between the countdown and the position in the
    // stream, so it is read in the first statement.
    f32 afFloats[13] = {};
    rxCursor >> xState.m_iType >> xState.m_uState >> xState.m_uDamageState >> afFloats[0] >> xState.m_uWheeledFlags;
    for (u32 u = 1; u < 13; ++u)
        rxCursor >> afFloats[u];
    if (rxCursor.HasFailed())
        return false;
    // This has to come before the countdown test below, because a NaN compared with 0 is not less
    // than it and would pass.
    for (const f32 fValue : afFloats)
        if (!std::isfinite(fValue))
            return false;
    // A flag bit outside KNOWN_FLAGS or a negative countdown refuses the record. A countdown of 0
    // is accepted: it is what a finished burn-out leaves behind.
    if (!GLYNT_WheeledVehicleTypes::IsType(xState.m_iType) || xState.m_uState >= GLYNT_WheeledVehicleTypes::NUM_STATES ||
        xState.m_uDamageState >= GLYNT_WheeledVehicleTypes::NUM_DAMAGE_STATES ||
        (xState.m_uWheeledFlags & ~KNOWN_FLAGS) != 0 || afFloats[0] < 0.0f)
        return false;
    xState.m_fDestroyCountdown = afFloats[0];
    xState.m_xFrozenPosition = Tevra_Vector_3(afFloats[1], afFloats[2], afFloats[3]);
    xState.m_xFrozenOrientation = Tevra_Matrix(afFloats[4], afFloats[5], afFloats[6], afFloats[7], afFloats[8],
                                               afFloats[9], afFloats[10], afFloats[11], afFloats[12]);
    *this = xState;
    return true;
}
