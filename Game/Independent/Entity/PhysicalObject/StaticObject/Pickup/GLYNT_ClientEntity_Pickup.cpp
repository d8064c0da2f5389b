/*
 * Keeps the client's pickup in step with the host through messages, and answers use, map and
 * prompt queries from the state they leave behind. A create message sets the static data, item
 * type, light and lifetime; later ones move the pickup, name its weapon, switch its use off or on,
 * or play its take sound. Host messages and the use target both write m_bUsable, which
 * GetInteraction and UseTarget::IsUsable read. Height runs against the y axis, so points above the
 * item are found by subtracting from y.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ClientEntity_Pickup.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_Pickup, GLYNT_ClientEntity_Pickup::LIST_LOG2_BUCKETS> s_xClientPickups;

// With the item at y = 10, the use point lies at 8.8, the light at 8.5 and the prompt at 7.15.
constexpr f32 USE_POINT_RISE = 1.2f;
constexpr f32 PROMPT_RISE = 2.85f;
constexpr u32 PROMPT_COLOUR = 0xFF000000u;
constexpr f32 DEFAULT_RADIUS = -1.0f; // the sound's own
constexpr f32 LIGHT_RISE = 1.5f;
constexpr f32 LIGHT_COLOUR = 0.8f;
constexpr f32 LIGHT_RANGE = 3.0f;
} // namespace

GLYNT_ClientEntity_Pickup::GLYNT_ClientEntity_Pickup() : GLYNT_ClientEntity_StaticObject(GLYNTEntityClass_Pickup)
{
    // A guid that is already listed keeps this half off the list; m_bListed remembers that, so the
    // destructor does not remove what was not added.
    if (TEVRA_VERIFY(!s_xClientPickups.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientPickups.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_Pickup::~GLYNT_ClientEntity_Pickup()
{
    // m_pxLight is a plain pointer, so the light would outlive the pickup if it were not given
    // back here.
    ReleaseLight();
    if (m_bListed)
        s_xClientPickups.Remove(this);
}

GLYNT_ClientEntity_Pickup* GLYNT_ClientEntity_Pickup::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientPickups.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ClientEntity_Pickup>& GLYNT_ClientEntity_Pickup::GetList()
{
    return s_xClientPickups.GetList();
}

Tevra_Entity_Client* GLYNT_ClientEntity_Pickup::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage") ||
        !TEVRA_VERIFY(pxMessage->GetMessageId() == GLYNT_MSG_CLIENTCREATE, "Invalid message ID.") ||
        !TEVRA_VERIFY(pxMessage->GetClassification() == GLYNTEntityClass_Pickup,
                      "pxMessage->GetEntityClassification() == GLYNTEntityClass_Pickup"))
        return nullptr;
    GLYNT_ClientEntity_Pickup* pxPickup = TEVRA_NEW GLYNT_ClientEntity_Pickup();
    if (!TEVRA_VERIFY(pxPickup, "Failed to create client-side pickup object"))
        return nullptr;
    // The result is not looked at: a pickup whose create data was refused is still returned, with
    // its members at their defaults.
    pxPickup->HandleMessage(pxMessage);
    return pxPickup;
}

// Gives HandlePickupMessage the stamp to check a message against. Disable and swap messages have a
// field each, so neither is measured against the other; create and update messages use the static
// object's stamps.
f32* GLYNT_ClientEntity_Pickup::GetMessageTimeStamp(u16 uMessageId)
{
    switch (uMessageId)
    {
    case GLYNT_MSG_PICKUP_DISABLEUSE:
        return &m_fDisableUseTimeStamp;
    case GLYNT_MSG_PICKUP_SWAPPED:
        return &m_fSetWeaponTimeStamp;
    case TEVRA_MSG_PICKUP_COLLECT:
        return nullptr;
    default:
        return GLYNT_ClientEntity_StaticObject::GetMessageTimeStamp(uMessageId);
    }
}

bool GLYNT_ClientEntity_Pickup::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    // True also covers refused and out-of-date messages, so the static object sees only ids that
    // are not the pickup's own.
    if (HandlePickupMessage(*pxMessage))
        return true;
    return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
}

bool GLYNT_ClientEntity_Pickup::HandlePickupMessage(Tevra_Message& rxMessage)
{
    const u16 uId = rxMessage.GetMessageId();
    // Foreign ids leave before the time stamp check, so the static object gets them with no check
    // made here.
    switch (uId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
    case GLYNT_MSG_CLIENTCREATE:
    case GLYNT_MSG_PICKUP_DISABLEUSE:
    case GLYNT_MSG_PICKUP_SWAPPED:
    case TEVRA_MSG_PICKUP_COLLECT:
        break;
    default:
        return false;
    }
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(rxMessage, GetMessageTimeStamp(uId)))
        return true;
    const f32 fTime = rxMessage.GetSentTime();
    switch (uId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        GLYNT_Pickup_UpdateData xData;
        if (!Tevra_ReadMessageData(rxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "pickup update of the wrong size"), true;
        // A half whose create data was refused has no sample yet: the position is taken with no turn.
        const Tevra_PosAndOriInterpolator* pxInterpolator = GetInterpolator();
        // An update carries no orientation, so the sample repeats the last one reported.
        AddPositionSample(xData.m_xPosition,
                          pxInterpolator && pxInterpolator->HasSamples() ? GetLastReportedOrientationQuat()
                                                                         : Tevra_Maths::QUAT_IDENTITY,
                          fTime);
        return true;
    }
    case GLYNT_MSG_CLIENTCREATE:
    {
        GLYNT_Pickup_CreateData xData;
        if (!Tevra_ReadMessageData(rxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "pickup create data of the wrong size"), true;
        // Checked before anything is applied, so a bad type leaves the pickup as it was. NONE (-1)
        // is refused too.
        if (!GLYNT_PickupItems::IsValid(xData.m_iItemType))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid item."), true;
        // The static data goes in first because SetItemType places a flag ball's light from
        // GetPosition.
        ApplyCreateData(xData.m_xStatic, fTime);
        SetItemType(xData.m_iItemType);
        m_fCreationLifetime = xData.m_fLifetime;
        // Life counts from when the host sent the message, so time spent in transit is already
        // taken off.
        m_fCreationTime = fTime;
        return true;
    }
    case GLYNT_MSG_PICKUP_DISABLEUSE:
        // Only a swap notice on a weapon pickup turns use back on; for a notebook or bomb no
        // message does.
        m_bUsable = false;
        return true;
    case GLYNT_MSG_PICKUP_SWAPPED:
    {
        GLYNT_Pickup_WeaponData xData;
        if (!Tevra_ReadMessageData(rxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "pickup weapon of the wrong size"), true;
        // The weapon number is not range-checked here: GetWeaponModelPath gives the generic model
        // for one above its last pickup weapon.
        SetShapeAt(Tevra_HashName(GLYNT_PickupItems::GetWeaponModelPath(xData.m_uWeaponType).c_str()), fTime);
        m_uWeaponType = xData.m_uWeaponType;
        m_bWeaponKnown = true;
        // The host says what lies here now: a weapon this machine's player let go of for another may be taken.
        if (m_iItemType == GLYNT_PICKUPITEM_WEAPON)
            m_bUsable = true;
        return true;
    }
    // Only a collect message gets here, since the first switch turned other ids away. An id added
    // there needs its own case here, or it would be read as a collect record.
    default:
    {
        Tevra_PickupCollect xCollect;
        if (!Tevra_ReadMessageData(rxMessage, xCollect))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "pickup collect record of the wrong size"), true;
        const u32 uSound = GLYNT_PickupItems::GetTakeSound(m_iItemType);
        if (xCollect.m_uCollector != TEVRA_GUID_UNREGISTERED && uSound != 0)
            PlayTakeSound(uSound);
        return true;
    }
    }
}

void GLYNT_ClientEntity_Pickup::ReleaseLight()
{
    if (m_pxLight)
        Tevra_Photon::ReleaseDynamicPhoton(m_pxLight);
    // Cleared so that a second call, from SetItemType or the destructor, does not release the same
    // light again.
    m_pxLight = nullptr;
}

void GLYNT_ClientEntity_Pickup::SetItemType(s32 iItemType)
{
    // Released first, so a repeated create message replaces the light instead of leaving the old
    // one behind.
    ReleaseLight();
    m_iItemType = iItemType;
    if (!GLYNT_PickupItems::IsFlagBall(iItemType))
        return;
    m_pxLight = Tevra_Photon::CreateDynamicPhoton();
    if (!m_pxLight)
        return;
    const Tevra_Vector_3& xPosition = GetPosition();
    m_pxLight->m_xPos = Tevra_Vector_3(xPosition.x, xPosition.y - LIGHT_RISE, xPosition.z);
    m_pxLight->m_fRed = LIGHT_COLOUR;
    m_pxLight->m_fGreen = LIGHT_COLOUR;
    m_pxLight->m_fBlue = LIGHT_COLOUR;
    m_pxLight->m_fRange = LIGHT_RANGE;
}

void GLYNT_ClientEntity_Pickup::PlayTakeSound(u32 uSoundID)
{
    const Tevra_Vector_3 xPosition = GetPosition();
    Tevra_Sound_System::PlayOneShotSound3D(static_cast<s32>(uSoundID), &xPosition, DEFAULT_RADIUS, DEFAULT_RADIUS, 1.0f,
                                           1.0f);
}

s32 GLYNT_ClientEntity_Pickup::GetMapIcon() const
{
    // NONE (-1) passes without a report and gets no icon from the table; types below -1 or from 12
    // up are reported.
    if (!TEVRA_VERIFY(m_iItemType >= GLYNT_PICKUPITEM_NONE && m_iItemType < GLYNT_NUM_PICKUPS, "Invalid item."))
        return -1;
    return GLYNT_PickupItems::GetMapIcon(m_iItemType);
}

// Judges by item type alone, naming the three types with a use action in the item table. Whether
// this pickup can be used at the moment is m_bUsable's to say.
bool GLYNT_ClientEntity_Pickup::IsUsable() const
{
    return m_iItemType == GLYNT_PICKUPITEM_WEAPON || m_iItemType == GLYNT_PICKUPITEM_NOTEBOOK ||
           m_iItemType == GLYNT_PICKUPITEM_BOMB;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Pickup::GetInteraction
//   Within 1.8 of the eye, nearer than the best so far, and inside the 45-degree cone of the view (or closer than
//   1 m, where the cone is not asked).
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ClientEntity_Pickup::eInteraction GLYNT_ClientEntity_Pickup::GetInteraction(const Tevra_Vector_3& xEye,
                                                                                  const Tevra_Vector_3& xView,
                                                                                  f32& rfBestDistance)
{
    if (IsHidden() || !m_bUsable)
        return 0;
    const Tevra_Vector_3& xPosition = GetPosition();
    // Runs from the eye to the use point above the item, so both distance and angle are measured
    // to that point.
    Tevra_Vector_3 xDelta(xPosition.x - xEye.x, xPosition.y - USE_POINT_RISE - xEye.y, xPosition.z - xEye.z);
    const f32 fDistance = std::sqrt(xDelta.DotProduct(xDelta));
    // An equal distance passes, so a tie goes to the pickup asked later.
    if (fDistance > USE_DISTANCE || fDistance > rfBestDistance)
        return 0;
    // The quotient is the cosine of the angle only if xView has length 1. With a view of (0, 0, 1)
    // and a delta of (1.2, 0, 0.9), the distance is 1.5 and the cosine 0.9 / 1.5 = 0.6, so the
    // pickup is turned down. Testing the distance first also keeps zero out of the division.
    if (fDistance >= 1.0f && xView.DotProduct(xDelta) / fDistance <= USE_CONE_COS)
        return 0;
    rfBestDistance = fDistance;
    return GLYNT_PickupItems::GetUseAction(m_iItemType);
}

f32 GLYNT_ClientEntity_Pickup::GetTotalLife() const
{
    TEVRA_ASSERT(m_fCreationLifetime != GLYNT_PICKUP_DEATH_MAGICNUMBER && m_fCreationLifetime != GLYNT_PICKUP_SLEEP_TIME,
                 "Pickup with Death magic number lifetime.");
    return NeverExpires() ? NEVER_EXPIRES_LIFE : m_fCreationLifetime;
}

f32 GLYNT_ClientEntity_Pickup::GetRemainingLife() const
{
    TEVRA_ASSERT(m_fCreationLifetime != GLYNT_PICKUP_DEATH_MAGICNUMBER && m_fCreationLifetime != GLYNT_PICKUP_SLEEP_TIME,
                 "Pickup with Death magic number lifetime.");
    if (NeverExpires())
        return NEVER_EXPIRES_LIFE;
    // A lifetime of 30 sent at time 100 leaves 30 - (112 - 100) = 18 at time 112, and 0 from time
    // 130 on.
    const f32 fLeft = m_fCreationLifetime - (Tevra_Timers::GetGlobalTime() - m_fCreationTime);
    return fLeft > 0.0f ? fLeft : 0.0f;
}

s32 GLYNT_ClientEntity_Pickup::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                         u32& /*ruSecondColour*/, f32& rfScale, bool& /*rbRevive*/, f32& rfDamage)
{
    // IsFlag covers the blue and red flags only, so a flag ball that never expires still gets a
    // marker.
    if (GLYNT_PickupItems::IsFlag(m_iItemType) && NeverExpires())
        return 0;
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - PROMPT_RISE, xPosition.z);
    ruColour = PROMPT_COLOUR;
    rfScale = 1.0f;
    // Zero is caught before GetTotalLife, which asserts against it. The total of 0 then makes the
    // fraction 1 without calling GetRemainingLife, which has the same assert.
    const f32 fTotal = m_fCreationLifetime == GLYNT_PICKUP_DEATH_MAGICNUMBER ? 0.0f : GetTotalLife();
    // With 10 of 40 seconds left the fraction gone is 1 - 10 / 40 = 0.75; a pickup that never
    // expires gives 1 - 666 / 666 = 0.
    f32 fFraction = fTotal > 0.0f ? 1.0f - GetRemainingLife() / fTotal : 1.0f;
    // The low clamp matters when the global time is still behind the sent time: 42 seconds left of
    // 40 would give -0.05.
    rfDamage = fFraction < 0.0f ? 0.0f : (fFraction > 1.0f ? 1.0f : fFraction);
    return static_cast<s32>(PROMPT_SPRITE);
}

bool GLYNT_ClientEntity_Pickup::GetWeaponType(u32& ruWeaponType) const
{
    if (m_iItemType != GLYNT_PICKUPITEM_WEAPON || !m_bWeaponKnown)
        return false;
    // Written only on success; on false the caller's value stays as it was.
    ruWeaponType = m_uWeaponType;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The use target
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_ClientEntity_Pickup::UseTarget::GetUseGuid() const
{
    return m_rxPickup.GetGuid();
}

s32 GLYNT_ClientEntity_Pickup::UseTarget::QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward,
                                                   f32& rfBestDistance)
{
    return m_rxPickup.GetInteraction(xCamera, xForward, rfBestDistance);
}

bool GLYNT_ClientEntity_Pickup::UseTarget::IsUsable() const
{
    // The item type is not asked here: for a type without a use action, QueryUse answers 0.
    return m_rxPickup.GetHealth() > 0.0f && !m_rxPickup.IsDestroyPending() && m_rxPickup.m_bUsable;
}

// The item and the space above it up to where its use point lies: the aim crosses it whether the player looks
// down at the item or over it.
bool GLYNT_ClientEntity_Pickup::UseTarget::GetUseBox(Tevra_BoundingBox& rxBox) const
{
    const Tevra_Vector_3& xAt = m_rxPickup.GetPosition();
    // With the item at y = 10 the box spans y from 8.8 to 10.1 and reaches 0.5 to each side in x
    // and z.
    rxBox = Tevra_BoundingBox(xAt.x - USE_BOX_HALF_WIDTH, xAt.x + USE_BOX_HALF_WIDTH, xAt.y - USE_BOX_HEIGHT,
                              xAt.y + USE_BOX_HALF_WIDTH * 0.2f, xAt.z - USE_BOX_HALF_WIDTH,
                              xAt.z + USE_BOX_HALF_WIDTH);
    return true;
}

bool GLYNT_ClientEntity_Pickup::UseTarget::IsWeaponPickup() const
{
    return m_rxPickup.m_iItemType == GLYNT_PICKUPITEM_WEAPON;
}

// The rounds in a pickup are the host's to know: the request leaves them to it.
bool GLYNT_ClientEntity_Pickup::UseTarget::GetPickupWeapon(s32& riWeaponType, u16& rusAmmo) const
{
    u32 uType = 0;
    // Fails until a swap notice or TakeSwappedWeapon has named the weapon, and then leaves both
    // outputs untouched.
    if (!m_rxPickup.GetWeaponType(uType))
        return false;
    riWeaponType = static_cast<s32>(uType);
    rusAmmo = 0xFFFF;
    return true;
}

// Taken by this machine's player: it offers nothing more while the host removes it.
void GLYNT_ClientEntity_Pickup::UseTarget::SetTaken()
{
    m_rxPickup.m_bUsable = false;
}

// The player's old weapon now lies here; the host's notice confirms it to every machine.
void GLYNT_ClientEntity_Pickup::UseTarget::TakeSwappedWeapon(s32 iWeaponType, s32 /*iLoadedAmmo*/)
{
    // A negative number would become a huge unsigned type, so it is dropped and the pickup keeps
    // the weapon it had.
    if (iWeaponType < 0)
        return;
    // Only the weapon's identity changes here; the model and m_bUsable wait for the host's swap
    // notice.
    m_rxPickup.m_uWeaponType = static_cast<u32>(iWeaponType);
    m_rxPickup.m_bWeaponKnown = true;
}
