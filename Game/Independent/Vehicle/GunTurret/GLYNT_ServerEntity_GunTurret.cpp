/*
 * Runs the host's side of a mounted gun: creation, aiming, damage, saving and the messages to
 * clients. A turret comes from a level or save record, or from a start point, and either way its
 * type must be known before it is armed, because the type picks the weapon. On an update an active
 * turret first takes its carrier's orientation, then deals with its gunner, and last runs the
 * vehicle's update. Heading, elevation and limits are the shared state: the turning code changes
 * the angles through the turret body accessors, while the seat marker, the saved record and the
 * client messages read them.
 */
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_GunTurretRecords.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_GunTurret, 3> s_xServerTurrets;

// The rotation about the vertical axis by the angle (rows (c, 0, s), (0, 1, 0), (-s, 0, c)).
Tevra_Matrix GunTurret_Yaw(f32 fAngle)
{
    const f32 c = std::cos(fAngle);
    const f32 s = std::sin(fAngle);
    return Tevra_Matrix(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}
} // namespace

// The starting limits leave the full circle open and the elevation free from straight down to
// straight up, until a start point or a record replaces them. Tevra_Entity_Server is a virtual
// base, so this class has to construct it itself.
GLYNT_ServerEntity_GunTurret::GLYNT_ServerEntity_GunTurret(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                           Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GunTurret),
      GLYNT_ServerEntity_Vehicle(uGuid, GLYNTEntityClass_GunTurret, uSquadManager, uStartPoint),
      m_afLimits{Tevra_Maths::PI, Tevra_Maths::PI, Tevra_Maths::PI * 0.5f, Tevra_Maths::PI * 0.5f},
      m_xInventoryOwner(*this)
{
    SetClassification(GLYNTEntityClass_GunTurret);
    // A second turret with a guid already in the list stays out of it. m_bListed remembers that,
    // so its destructor does not try to remove an entry it never made.
    if (!s_xServerTurrets.GetList().FindObject(GetGuid(), false))
    {
        s_xServerTurrets.Add(this);
        m_bListed = true;
    }
    // A player gunner aims with the turret movement's own turning.
    m_pxAim = TEVRA_NEW GLYNT_AI_Movement_Turret(nullptr, this);
    SetExtentsKind(BOUNDING_BOX_TYPE);
    RequestClientUpdate(true);
}

GLYNT_ServerEntity_GunTurret::~GLYNT_ServerEntity_GunTurret()
{
    // The AI inventory asks its holder, a part of this turret, about the gun: it goes while the turret is whole.
    SetAIInventory(nullptr);
    if (m_bListed)
        s_xServerTurrets.Remove(this);
    TEVRA_DELETE(m_pxAim);
}

GLYNT_ServerEntity_GunTurret* GLYNT_ServerEntity_GunTurret::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerTurrets.Find(uGuid);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_GunTurret::CreateFromChunk
//   The type is read before the turret is armed, so that a minigun gets its own gun.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Server* GLYNT_ServerEntity_GunTurret::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_GunTurret* pxTurret = TEVRA_NEW GLYNT_ServerEntity_GunTurret(uGuid);
    if (!pxTurret)
        return nullptr;
    pxTurret->ReadChunkBuffer(rxRecord);
    // The constructor has already listed the turret by now, so a refused one is taken down with
    // Destroy instead of just being dropped.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_GunTurret, uGuid);
        pxTurret->Destroy();
        return nullptr;
    }
    // An inventory already present after the read is kept, so its rounds are not topped up to
    // MOUNTED_ROUNDS; the AI's inventory is still set up from it.
    if (!pxTurret->GetServerInventory())
        pxTurret->SetUpInventory();
    else
        pxTurret->ArmForAI(&pxTurret->m_xInventoryOwner);
    return pxTurret;
}

void GLYNT_ServerEntity_GunTurret::UnpackLimits(u32 uPackedLimits, f32 (&rafLimits)[4])
{
    for (u32 u = 0; u < 4; ++u)
        rafLimits[u] = static_cast<f32>((uPackedLimits >> (8 * u)) & 0xFFu) * (Tevra_Maths::PI / 180.0f);
}

GLYNT_ServerEntity_GunTurret* GLYNT_ServerEntity_GunTurret::CreateAtStartPoint(Tevra_Guid uGuid,
                                                                             const Tevra_Vector_3& xPosition,
                                                                             f32 fHeading, s32 iType,
                                                                             Tevra_Guid uSquadManager,
                                                                             Tevra_Guid uStartPoint, u32 uPackedLimits)
{
    // Checked before anything is allocated, so a bad type leaves nothing to take down.
    if (!Tevra_InputRefusal::Verify(iType >= 0 && iType < NUM_TYPES, "Start point %u: unhandled gun turret type %d",
                                    static_cast<unsigned>(uStartPoint), static_cast<int>(iType)))
        return nullptr;
    GLYNT_ServerEntity_GunTurret* pxTurret = TEVRA_NEW GLYNT_ServerEntity_GunTurret(uGuid, uSquadManager, uStartPoint);
    if (!pxTurret)
        return nullptr;
    pxTurret->m_eTurretType = iType;
    UnpackLimits(uPackedLimits, pxTurret->m_afLimits);
    // Beyond these the level's limits are odd but harmless: reported, and applied as they stand.
    const f32* pfLimits = pxTurret->m_afLimits;
    // The margins let 181.8 degrees pass to the sides and 45.9 in elevation, so whole limits of
    // 180 and 45 are not reported through rounding. The result is ignored on purpose: the call is
    // here for its report.
    Tevra_InputRefusal::Verify(pfLimits[0] <= Tevra_Maths::PI * 1.01f && pfLimits[1] <= Tevra_Maths::PI * 1.01f &&
                                   pfLimits[2] <= Tevra_Maths::PI * 0.5f * 0.51f &&
                                   pfLimits[3] <= Tevra_Maths::PI * 0.5f * 0.51f,
                               "Invalid turret constraint (start point %u)", static_cast<unsigned>(uStartPoint));
    pxTurret->ApplyLoadedState();
    pxTurret->SetUpInventory();
    pxTurret->SetPosition(xPosition);
    // The start point's heading turns the body, while m_fTurretHeading stays 0. The gun therefore
    // starts in the middle of its limits, and they are counted from the start point's facing.
    pxTurret->SetOrientation(GunTurret_Yaw(fHeading));
    pxTurret->SetActorFlagBit1(false);
    return pxTurret;
}

// The circle is split at pi and a heading is held to the limit on its own half, which need not be
// the nearer one. With 45 degrees clockwise and 20 anticlockwise, 90 becomes 45, 200 becomes 340,
// and -30 wraps to 330 and then becomes 340.
f32 GLYNT_ServerEntity_GunTurret::ClampHeading(f32 fHeading, f32 fAnticlockwise, f32 fClockwise)
{
    // fmod keeps the sign of its input, so a negative heading still needs a full turn added below.
    fHeading = std::fmod(fHeading, Tevra_Maths::TWO_PI);
    if (fHeading < 0.0f)
        fHeading += Tevra_Maths::TWO_PI;
    if (fHeading < Tevra_Maths::PI)
        return fHeading > fClockwise ? fClockwise : fHeading;
    return fHeading < Tevra_Maths::TWO_PI - fAnticlockwise ? Tevra_Maths::TWO_PI - fAnticlockwise : fHeading;
}

// Applies what depends on the type, so it must run again once the real type is stored; in the
// constructor the type is still 0.
void GLYNT_ServerEntity_GunTurret::ApplyLoadedState()
{
    SetExtentsKind(BOUNDING_BOX_TYPE);
    if (m_eTurretType == 1)
        if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
            pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
}

void GLYNT_ServerEntity_GunTurret::SetUpInventory()
{
    const auto pfnCreate = GLYNT_Actor_Hooks::Get().pfnCreateServerInventory;
    // Without a creation hook there is no inventory, and the arming below is skipped.
    if (!GetServerInventory())
        SetServerInventory(pfnCreate ? pfnCreate(GetGuid()) : nullptr);
    m_iMountedWeapon = m_eTurretType == 1 ? WEAPON_MINIGUN : WEAPON_50CAL;
    if (GLYNT_ActorInventory* pxInventory = GetServerInventory())
    {
        // The gun is given and selected before ArmForAI, or the AI's copy would be taken without
        // it.
        pxInventory->GiveWeapon(m_iMountedWeapon, MOUNTED_ROUNDS);
        pxInventory->SetPrimaryWeapon(m_iMountedWeapon);
    }
    // An NPC gunner's AI fires the gun through the turret's own AI inventory, a copy of this one.
    ArmForAI(&m_xInventoryOwner);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_GunTurret::LendGunnerAccuracy
//   An NPC gunner lends the gun his hand: a gunner of team 1 halves its spread, any other scales it by his own
//   spread factor.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_GunTurret::LendGunnerAccuracy(const GLYNT_ServerEntity_NPC& rxGunner)
{
    // The cast gives null both for a missing AI inventory and for one of another kind; the spread
    // is then left as it is.
    auto* pxInventory = dynamic_cast<GLYNT_ControlledInventory_System*>(GetAIInventory());
    if (pxInventory)
        pxInventory->MultiplySpread(rxGunner.GetTeam() == 1 ? TEAM_1_GUNNER_SPREAD : rxGunner.GetSpreadFactor());
}

bool GLYNT_ServerEntity_GunTurret::InventoryOwner::GetTargetInfo(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition,
                                                                 f32& rfDiagonal, f32& rfExtentX, f32& rfExtentZ,
                                                                 f32& rfHeight) const
{
    const GLYNT_ServerEntity_NPC* pxGunner = GLYNT_ServerEntity_NPC::FindEntity(m_rxTurret.GetAttachedActorGuid(0));
    // An empty seat, a gunner who is not an NPC, or a dead one gives no target. The gunner himself
    // is refused too, so the gun's rounds are not directed at the man firing it.
    if (!pxGunner || pxGunner->GetHealth() <= 0.0f || uEntity == pxGunner->GetGuid())
        return false;
    return GLYNT_ServerActor_InventoryOwner::GetTargetInfo(uEntity, rxPosition, rfDiagonal, rfExtentX, rfExtentZ,
                                                           rfHeight);
}

// Called for sitting down and for leaving, with bSeated passed on to take up or give back the gun.
// The weapon is worked out from the type, by the same rule as in SetUpInventory; the two must stay
// in step.
void GLYNT_ServerEntity_GunTurret::OnPlayerSeated(GLYNT_ServerEntity_Actor& rxPlayer, bool bSeated)
{
    if (GLYNT_ActorInventory* pxInventory = rxPlayer.GetServerInventory())
        pxInventory->HoldMountedWeapon(m_eTurretType == 1 ? WEAPON_MINIGUN : WEAPON_50CAL, bSeated);
}

// The turret has no team of its own: it takes its gunner's, and counts as team 0 when the seat is
// empty or the guid finds no human.
s32 GLYNT_ServerEntity_GunTurret::GetTeam() const
{
    const Tevra_Guid uGunner = GetAttachedActorGuid(0);
    if (uGunner == TEVRA_GUID_UNREGISTERED)
        return 0;
    const GLYNT_ServerEntity_Human* pxHuman = GLYNT_ServerEntity_Human::FindHuman(uGunner);
    return pxHuman ? pxHuman->GetTeam() : 0;
}

u32 GLYNT_ServerEntity_GunTurret::GetSkinNameHash() const
{
    return m_eTurretType >= 0 && m_eTurretType < NUM_TYPES ? GLYNT_SkinNames::GetGunTurretSkin(m_eTurretType) : 0;
}

void GLYNT_ServerEntity_GunTurret::GetPosition(Tevra_Vector_3& rxPosition) const
{
    rxPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // Callers of this overload get a point below the physical object's own position: an object at
    // height 10 reports 8.6 for the stand-alone gun and 9.6 for the other types. SetPosition takes
    // the undropped position, so the two must not be fed into each other.
    rxPosition.y -= m_eTurretType == 0 ? 1.4f : 0.4f;
}

bool GLYNT_ServerEntity_GunTurret::PlacesSeatedActorsGently() const
{
    // True just for the stand-alone .50 cal while it is not mounted on another vehicle.
    return m_eTurretType == 0 && GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_GunTurret::GetMarkerTransform
//   The gunner's seat turns with the gun: the skin's marker turned about the vertical by the heading (a minigun in
//   a carrier's seat 3 or 4 faces out at a fixed quarter turn; a gun on the technical is mounted back to front).
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_GunTurret::GetMarkerTransform(u32 uMarkerHash, Tevra_Vector_3& rxPosition,
                                                      Tevra_Matrix* pxOrientation) const
{
    Tevra_Matrix xMarker;
    if (!GLYNT_ServerEntity_Vehicle::GetMarkerTransform(uMarkerHash, rxPosition, &xMarker))
        return false;
    f32 fAngle = m_fTurretHeading;
    // With no carrier, or one that can no longer be found, the seat simply follows the gun's
    // heading.
    if (const GLYNT_ServerEntity_Vehicle* pxCarrier = FindVehicle(GetVehicleAttachedTo()))
    {
        const s32 iSeat = pxCarrier->FindSeat(GetGuid());
        if (m_eTurretType == 1 && iSeat == 3)
            fAngle = Tevra_Maths::PI * 0.5f;
        else if (m_eTurretType == 1 && iSeat == 4)
            fAngle = Tevra_Maths::PI * 1.5f;
        else if (m_eTurretType != 1 && pxCarrier->GetClassification() == GLYNTEntityClass_WheeledVehicle &&
                 pxCarrier->GetVehicleKind() == 0)
            fAngle = m_fTurretHeading - Tevra_Maths::PI;
    }
    // The angle may be negative here, as heading 0 on the technical gives -pi. It needs no
    // wrapping, because sine and cosine repeat every full turn.
    const f32 c = std::cos(fAngle);
    const f32 s = std::sin(fAngle);
    // Copied first, because x and z of the result each need both old values.
    const Tevra_Vector_3 xPosition = rxPosition;
    // The same turn as GunTurret_Yaw, with the height kept. A marker at (0, 1, -1) turned by a
    // quarter circle lands at (-1, 1, 0), so a gunner behind the gun stays behind it.
    rxPosition = Tevra_Vector_3(xPosition.x * c + xPosition.z * s, xPosition.y, -xPosition.x * s + xPosition.z * c);
    if (pxOrientation)
        xMarker.Multiply(GunTurret_Yaw(fAngle), *pxOrientation);
    return true;
}

bool GLYNT_ServerEntity_GunTurret::GetDetachPoint(s32 iSeat, Tevra_Vector_3& rxPosition, f32& rfHeading) const
{
    // The humvee's gunner gets out where the carrier says. The turret's own point is the fallback
    // when it is not mounted, the carrier is gone, or the carrier offers no point.
    if (m_eTurretType == 2)
        if (const GLYNT_ServerEntity_Vehicle* pxCarrier = FindVehicle(GetVehicleAttachedTo()))
            if (pxCarrier->GetDetachPoint(iSeat, rxPosition, rfHeading))
                return true;
    return GLYNT_ServerEntity_Vehicle::GetDetachPoint(iSeat, rxPosition, rfHeading);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_GunTurret::ApplyDamage
//   A living NPC gunner shares a hostile attacker's hits on his gun.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_GunTurret::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    GLYNT_ServerEntity_Vehicle::ApplyDamage(rxRecord);
    GLYNT_ServerEntity_NPC* pxGunner = GLYNT_ServerEntity_NPC::FindEntity(GetAttachedActorGuid(0));
    const GLYNT_ServerEntity_Human* pxAttacker = GLYNT_ServerEntity_Human::FindHuman(rxRecord.m_uAttacker);
    // The gunner receives the full record on top of the turret's own damage; the hit is not split
    // between them. Damage without a human attacker, or from one who is not hostile, stays with
    // the gun.
    if (pxGunner && pxAttacker && pxGunner->GetHealth() > 0.0f &&
        GLYNT_Teams::AreHostile(pxAttacker->GetTeam(), pxGunner->GetTeam()))
        pxGunner->ApplyDamage(rxRecord);
}

bool GLYNT_ServerEntity_GunTurret::TurnTowards(const Tevra_Vector_3& xDirection, f32 fRate)
{
    return m_pxAim && m_pxAim->TurnTowards(xDirection, fRate);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_GunTurret::AimForPlayer
//   A player aims along his view: the humvee's gun takes it as it is, the others in the turret's base frame.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_GunTurret::AimForPlayer(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    const Tevra_Dynamic_Object* pxBlock = pxPlayer ? pxPlayer->GetDynamicsBlock() : nullptr;
    // Without a player or a dynamics block the aim falls back to the identity, whose third column,
    // used as the direction below, is (0, 0, 1).
    Tevra_Matrix xAim = pxBlock ? pxBlock->GetOrientation() : Tevra_Matrix::Identity;
    // GetOrientation() is the base frame here. On a carrier it is the orientation Update has just
    // copied, so that copy has to come first.
    if (m_eTurretType != 2)
    {
        Tevra_Matrix xBased;
        GetOrientation().Multiply(xAim, xBased);
        xAim = xBased;
    }
    TurnTowards(Tevra_Vector_3(xAim.Get(0, 2), xAim.Get(1, 2), xAim.Get(2, 2)), PLAYER_TURN_RATE);
}

void GLYNT_ServerEntity_GunTurret::Update()
{
    if (IsActive())
    {
        // Done before the gunner is handled, so that aiming and limits work in the carrier's
        // present frame and not the one from the update before. If the carrier is missing, the
        // last orientation stays.
        if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
        {
            const GLYNT_ServerEntity_Vehicle* pxCarrier = FindVehicle(GetVehicleAttachedTo());
            if (pxCarrier)
                SetOrientation(pxCarrier->GetOrientation());
            else
                TEVRA_ASSERT_FORMATTED(false, ("Turret(%d) still attached to deleted vehicle(%d). Destroy all attached "
                                               "actors when destroying vehicles.",
                                               static_cast<s32>(GetGuid()), static_cast<s32>(GetVehicleAttachedTo())));
        }
        const Tevra_Guid uGunner = GetAttachedActorGuid(0);
        if (uGunner != TEVRA_GUID_UNREGISTERED)
        {
            // A player's view turns the gun here. For an NPC just the spread is set, since his AI
            // does the turning elsewhere through the turret body.
            if (GLYNT_ServerEntity_Player::FindPlayer(uGunner))
                AimForPlayer(uGunner);
            else if (const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uGunner))
                LendGunnerAccuracy(*pxNPC);
            else
                // A gunner deleted without leaving his seat: the seat is freed.
                DetachDeletedActor(uGunner);
        }
    }
    // Outside the IsActive test, so the vehicle's update also runs for an inactive turret.
    GLYNT_ServerEntity_Vehicle::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_GunTurret::GetChunkBufferSize() const
{
    // The 28 bytes are seven values of four bytes: type, heading, elevation and the four limits. A
    // field added to WriteChunkBuffer must be added to OWN_RECORD_BYTES and ReadChunkBuffer as
    // well.
    return OWN_RECORD_BYTES + GLYNT_ServerEntity_Vehicle::GetChunkBufferSize();
}

void GLYNT_ServerEntity_GunTurret::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The turret's own values go before the vehicle's record, in the order ReadChunkBuffer takes
    // them; there is no version word to tell another order apart.
    rxCursor << m_eTurretType << m_fTurretHeading << m_fTurretElevation;
    for (const f32 fLimit : m_afLimits)
        rxCursor << fLimit;
    GLYNT_ServerEntity_Vehicle::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_GunTurret::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Everything is read into locals, so a refused record does not change this class's own
    // members.
    s32 iType = 0;
    f32 fHeading = 0.0f;
    f32 fElevation = 0.0f;
    f32 afLimits[4] = {};
    rxCursor >> iType >> fHeading >> fElevation;
    for (f32& rfLimit : afLimits)
        rxCursor >> rfLimit;
    bool bSound = !rxCursor.HasFailed() && std::isfinite(fHeading) && std::isfinite(fElevation);
    for (const f32 fLimit : afLimits)
        bSound = bSound && std::isfinite(fLimit) && fLimit >= 0.0f;
    if (!Tevra_InputRefusal::Verify(bSound && iType >= 0 && iType < NUM_TYPES,
                                    "Gun turret %u: bad turret record (type %d)", static_cast<unsigned>(GetGuid()),
                                    static_cast<int>(iType)))
    {
        // Marks the stream itself, which is how CreateFromChunk learns of the refusal, as this
        // method returns nothing.
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    GLYNT_ServerEntity_Vehicle::ReadChunkBuffer(rxCursor);
    // The vehicle's part can refuse the record too, so the turret's values are stored only after
    // this test.
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_eTurretType = iType;
    // Uses the limits just read, since m_afLimits still holds the old ones at this point.
    m_fTurretHeading = ClampHeading(fHeading, afLimits[0], afLimits[1]);
    m_fTurretElevation = fElevation;
    for (u32 u = 0; u < 4; ++u)
        m_afLimits[u] = afLimits[u];
    // Must follow the type's assignment, or a loaded minigun would be treated as type 0.
    ApplyLoadedState();
}

// Shared by the update and create messages, so a new client starts from the same fields that later
// updates change.
void GLYNT_ServerEntity_GunTurret::FillUpdate(GLYNT_GunTurret_UpdateData& rxData) const
{
    rxData.m_uPhysicalObjectWord = 0;
    rxData.m_uActorBits = GetUpdateBits();
    rxData.m_fHeading = m_fTurretHeading;
    rxData.m_fElevation = m_fTurretElevation;
    FillCreateData(rxData.m_xObject);
}

void GLYNT_ServerEntity_GunTurret::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_GunTurret_UpdateData::SIZE, GetClassification());
    // Without a message this update is dropped and no state changes.
    if (!pxMessage)
        return;
    GLYNT_GunTurret_UpdateData xData;
    FillUpdate(xData);
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_GunTurret_UpdateData::SIZE);
    xData.Write(xWriter);
    SendToClientEntities(pxMessage);
}

void GLYNT_ServerEntity_GunTurret::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_GunTurret_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_GunTurret_CreateData xData;
    FillUpdate(xData.m_xUpdate);
    xData.m_xVehicle.m_uAttachedTo = GetVehicleAttachedTo();
    // All MAX_SEATS entries are filled although a turret seats one actor, because the vehicle part
    // has a fixed size shared with other vehicles.
    for (s32 i = 0; i < MAX_SEATS; ++i)
        xData.m_xVehicle.m_auSeats[i] = GetAttachedActorGuid(i);
    xData.m_iType = m_eTurretType;
    for (u32 u = 0; u < 4; ++u)
        xData.m_afLimits[u] = m_afLimits[u];
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_GunTurret_CreateData::SIZE);
    xData.Write(xWriter);
    // Marked guaranteed, unlike the update message: a client that missed the creation would have
    // no turret to apply updates to.
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    // A caller who means every client passes TEVRA_GUID_CLIENTENTITIES, which gets past the assert
    // and is turned into the unregistered guid here. An unregistered receiver trips the assert, so
    // a broadcast has to be asked for by name.
    SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
}
