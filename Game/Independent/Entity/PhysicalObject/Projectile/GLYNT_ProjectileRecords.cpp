/*
 * Turns projectile state and create data into message bytes and back, and registers the field
 * layout of the update message. Whether the kind is a hand grenade decides if a four-byte smoke
 * word sits before the engine's state. That choice is made separately in the layout, the size,
 * Write and ReadPart, so a change to one must be made in the others. Create data puts the state
 * first, then the velocity and the kind's extra, and its classification has to be right before
 * Write or Read.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

namespace
{
// The smoke word takes the place where other kinds begin their engine state, which moves a hand
// grenade's state to 8 + 4 = 12.
constexpr u32 SMOKE_OFFSET = 8;
constexpr u32 STATE_OFFSET = 8;
constexpr u32 GRENADE_STATE_OFFSET = 12;
} // namespace

bool GLYNT_ClientUpdateMessage_Projectile::IsProjectile(u16 uClassification)
{
    switch (uClassification)
    {
    case GLYNTEntityClass_Grenade:
    case GLYNTEntityClass_BazookaShell:
    case GLYNTEntityClass_SatchelCharge:
    case GLYNTEntityClass_Claymore:
    case GLYNTEntityClass_M203Grenade:
    case GLYNTEntityClass_AmmoPack:
    case GLYNTEntityClass_Medipack:
        return true;
    default:
        return false;
    }
}

bool GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE || !IsProjectile(uClassification))
        return false;
    const bool bGrenade = uClassification == GLYNTEntityClass_Grenade;
    // The count is declared before the fields, so it must match those registered below: by the
    // header's layout 1 + 10 = 11, or 12 with the smoke word.
    const u32 uFields = GLYNT_ClientUpdateMessage_PhysicalObject::NUM_FIELDS + (bGrenade ? 1u : 0u) +
                        Tevra_PhysicalObjectUpdate::NUM_FIELDS;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    if (!pxLayout)
        return false;
    pxLayout->BeginRegistration(uMessageId, uClassification, uFields, GLYNT_Projectile_UpdateData::SizeFor(uClassification));
    GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(*pxLayout);
    if (bGrenade)
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, SMOKE_OFFSET, 32, 1, 1, Tevra_Threshold_AnyChange);
    // The engine's fields are registered relative to this base. It is static rather than part of
    // the layout, so it goes back to 0 afterwards, or the next registration would inherit it.
    Tevra_NetMsg::SetRegistrationBaseOffset(bGrenade ? GRENADE_STATE_OFFSET : STATE_OFFSET);
    Tevra_PhysicalObjectUpdate::RegisterFields(*pxLayout);
    Tevra_NetMsg::SetRegistrationBaseOffset(0);
    pxLayout->EndRegistration();
    return true;
}

u32 GLYNT_Projectile_UpdateData::SizeFor(u16 uClassification)
{
    // Anything but a hand grenade gets 64 here, even a classification that is no projectile; the
    // create data's SizeFor does that check itself.
    return uClassification == GLYNTEntityClass_Grenade ? GRENADE_SIZE : SIZE;
}

void GLYNT_Projectile_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    rxWriter.WriteZeros(4);
    if (m_bHasSmokeWord)
        rxWriter.WriteU32(m_bSmokeBurning ? 1u : 0u);
    m_xObject.Write(rxWriter);
}

// Bytes after the state are left unread, which lets the create data go on from there; Read adds
// the test that nothing follows.
bool GLYNT_Projectile_UpdateData::ReadPart(Tevra_RecordReader& rxReader)
{
    rxReader.ReadU32();
    rxReader.ReadU32();
    if (m_bHasSmokeWord)
        m_bSmokeBurning = (rxReader.ReadU32() & 1u) != 0;
    return m_xObject.Read(rxReader) && !rxReader.Failed();
}

u32 GLYNT_Projectile_CreateData::SizeFor(u16 uClassification)
{
    if (!GLYNT_ClientUpdateMessage_Projectile::IsProjectile(uClassification))
        return 0;
    const bool bExtra = uClassification == GLYNTEntityClass_BazookaShell || uClassification == GLYNTEntityClass_Claymore;
    // An ammo pack gives 64 + 16 = 80, a claymore 64 + 16 + 4 = 84 and a hand grenade 68 + 16 =
    // 84, so equal sizes do not mean equal shapes.
    return GLYNT_Projectile_UpdateData::SizeFor(uClassification) + 16 + (bExtra ? EXTRA_BYTES : 0u);
}

GLYNT_Projectile_CreateData::GLYNT_Projectile_CreateData(u16 uClassification) : m_uClassification(uClassification)
{
    m_xState.m_bHasSmokeWord = uClassification == GLYNTEntityClass_Grenade;
}

void GLYNT_Projectile_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xState.Write(rxWriter);
    rxWriter.WriteZeros(4);
    rxWriter.WriteF32(m_xVelocity.x);
    rxWriter.WriteF32(m_xVelocity.y);
    rxWriter.WriteF32(m_xVelocity.z);
    if (m_uClassification == GLYNTEntityClass_BazookaShell)
    {
        rxWriter.WriteU8(m_bWeaponType31 ? 1 : 0);
        rxWriter.WriteZeros(3);
    }
    else if (m_uClassification == GLYNTEntityClass_Claymore)
        rxWriter.WriteU32(m_uOwner);
}

bool GLYNT_Projectile_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (SizeFor(m_uClassification) == 0)
        return false;
    m_xState.ReadPart(rxReader);
    rxReader.ReadU32();
    m_xVelocity.x = rxReader.ReadF32();
    m_xVelocity.y = rxReader.ReadF32();
    m_xVelocity.z = rxReader.ReadF32();
    if (m_uClassification == GLYNTEntityClass_BazookaShell)
    {
        m_bWeaponType31 = rxReader.ReadU8() != 0;
        rxReader.Skip(3);
    }
    else if (m_uClassification == GLYNTEntityClass_Claymore)
        m_uOwner = rxReader.ReadU32();
    // Both halves matter: the first refuses a record that is too short, the second one with bytes
    // left over.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
