/*
 * Makes, tracks, updates, saves and ends the projectiles of all kinds, and sends them to the
 * clients. Create checks the firer, constructs the kind, finds it a place, launches it, runs one
 * update, announces it and then enforces the live limit. From then on each kind's own Update calls
 * the shared one here, which keeps age, measured velocity and collision flags. Every explosion
 * passes through Explode, which calls the installed hooks and destroys the entity. A file-wide
 * list, joined in the constructor and left in the destructor, serves the searches and the mass
 * removals.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_AmmoPack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_BazookaShell.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Claymore.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_M203Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Medipack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_SatchelCharge.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>
#include <cstdio>

namespace
{
// Holds the projectiles themselves as members, not copies: the constructor adds this and the
// destructor removes it.
Tevra_EntityKindList<GLYNT_ServerEntity_Projectile, GLYNT_ServerEntity_Projectile::LIST_LOG2_BUCKETS>
    s_xServerProjectiles;
GLYNT_ServerEntity_Projectile::Hooks s_xHooks;
GLYNT_ServerEntity_Projectile::ExplosionHooks s_xExplosionHooks;

constexpr f32 RESTING_SPEED_SQUARED = 0.01f;
constexpr f32 STILL_SPEED_SQUARED = 0.001f;

// Makes the entity for a class. The weapon type matters to the grenade, the shell and the launcher
// grenade; the other kinds ignore it. An unknown class gives null, which Create turns into an
// unregistered GUID.
GLYNT_ServerEntity_Projectile* Construct(u16 uClassification, s32 iWeaponType)
{
    switch (uClassification)
    {
    case GLYNTEntityClass_Grenade: return TEVRA_NEW GLYNT_ServerEntity_Grenade(TEVRA_GUID_UNREGISTERED, iWeaponType);
    case GLYNTEntityClass_BazookaShell:
        return TEVRA_NEW GLYNT_ServerEntity_BazookaShell(TEVRA_GUID_UNREGISTERED, iWeaponType);
    case GLYNTEntityClass_SatchelCharge: return TEVRA_NEW GLYNT_ServerEntity_SatchelCharge(TEVRA_GUID_UNREGISTERED);
    case GLYNTEntityClass_Claymore: return TEVRA_NEW GLYNT_ServerEntity_Claymore(TEVRA_GUID_UNREGISTERED);
    case GLYNTEntityClass_M203Grenade:
        return TEVRA_NEW GLYNT_ServerEntity_M203Grenade(TEVRA_GUID_UNREGISTERED, iWeaponType);
    case GLYNTEntityClass_AmmoPack: return TEVRA_NEW GLYNT_ServerEntity_AmmoPack(TEVRA_GUID_UNREGISTERED);
    case GLYNTEntityClass_Medipack: return TEVRA_NEW GLYNT_ServerEntity_Medipack(TEVRA_GUID_UNREGISTERED);
    default: TEVRA_FAIL("Unknown projectile class"); return nullptr;
    }
}
} // namespace

void GLYNT_ServerEntity_Projectile::SetHooks(const Hooks& xHooks)
{
    // The hooks are copied, so the caller's structure need not outlive the call. Members may be
    // null, and the users here test for that before calling.
    s_xHooks = xHooks;
}

const GLYNT_ServerEntity_Projectile::Hooks& GLYNT_ServerEntity_Projectile::GetHooks()
{
    return s_xHooks;
}

void GLYNT_ServerEntity_Projectile::SetExplosionHooks(const ExplosionHooks& xHooks)
{
    s_xExplosionHooks = xHooks;
}

GLYNT_ServerEntity_Projectile::GLYNT_ServerEntity_Projectile(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification), Tevra_ServerEntity_ProjectileObject(uGuid),
      GLYNT_ServerEntity_PhysicalObject(uGuid, uClassification)
{
    SetClassification(uClassification);
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
    {
        // A new projectile starts out ignored as a dynamic obstacle. UpdateVehicleClearance lifts
        // this in the first update, or later if it was fired from a vehicle.
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, true);
        pxBlock->SetIgnoreMask(static_cast<u16>(pxBlock->GetIgnoreMask() | BLOCK_IGNORE_BIT));
    }
    // Asks for GetGuid() and not uGuid, because Create passes TEVRA_GUID_UNREGISTERED for every
    // projectile.
    if (TEVRA_VERIFY(!s_xServerProjectiles.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerProjectiles.Add(this);
        // Remembered for the destructor: an object turned away here as a duplicate must not take
        // the one already listed under its GUID out of the list.
        m_bListed = true;
    }
    RequestClientUpdate(true);
}

GLYNT_ServerEntity_Projectile::~GLYNT_ServerEntity_Projectile()
{
    if (m_bListed)
        s_xServerProjectiles.Remove(this);
}

GLYNT_ServerEntity_Projectile* GLYNT_ServerEntity_Projectile::FindProjectile(Tevra_Guid uGuid)
{
    return s_xServerProjectiles.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_Projectile>& GLYNT_ServerEntity_Projectile::GetList()
{
    return s_xServerProjectiles.GetList();
}

u32 GLYNT_ServerEntity_Projectile::CountLive()
{
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&s_xServerProjectiles.GetList(), true);
         !xIterator.Done(); xIterator.Next())
        ++uCount;
    // Projectiles pending destruction count too while they are still listed.
    return uCount;
}

void GLYNT_ServerEntity_Projectile::DetonateSatchels(Tevra_Guid uOwner)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&s_xServerProjectiles.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Projectile* pxProjectile = xIterator.GetCurrent();
        // The classification test is what makes the downcast valid; charges of other owners are
        // passed over.
        if (pxProjectile->GetClassification() == GLYNTEntityClass_SatchelCharge && pxProjectile->GetOwner() == uOwner)
            static_cast<GLYNT_ServerEntity_SatchelCharge*>(pxProjectile)->Detonate();
    }
}

void GLYNT_ServerEntity_Projectile::RemoveOwnedDevices(Tevra_Guid uOwner)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&s_xServerProjectiles.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Projectile* pxProjectile = xIterator.GetCurrent();
        const u16 uClassification = pxProjectile->GetClassification();
        // The things a character leaves lying about. Ammo packs and anything in flight, such as
        // grenades and shells, stay. Removal goes straight to DestroyAndNotifyClients, so mines
        // and charges go without exploding.
        const bool bDevice = uClassification == GLYNTEntityClass_Claymore ||
                             uClassification == GLYNTEntityClass_SatchelCharge ||
                             uClassification == GLYNTEntityClass_Medipack;
        if (bDevice && pxProjectile->GetOwner() == uOwner && !pxProjectile->IsDestroyPending())
            pxProjectile->DestroyAndNotifyClients();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Projectile::Create
//   The firer is checked before anything is made: a projectile of a firer that has gone would be left unplaced and
//   unseen by the clients, so none is made at all.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_ServerEntity_Projectile::Create(u16 uClassification, const Tevra_Vector_3& xPosition,
                                                 const Tevra_Matrix& xOrientation, f32 fSpeed, Tevra_Guid uFirer,
                                                 Tevra_Guid uVehicle, s32 iWeaponType)
{
    const GLYNT_ServerEntity_Actor* pxFirer = nullptr;
    // An unregistered firer is allowed and means there is none; a registered one that cannot be
    // found stops the creation.
    if (uFirer != TEVRA_GUID_UNREGISTERED)
    {
        pxFirer = GLYNT_ServerEntity_Actor::FindActor(uFirer);
        if (!pxFirer)
        {
            std::fprintf(stderr, "projectile of class 0x%04X not made: its firer %u no longer exists\n",
                         static_cast<unsigned>(uClassification), static_cast<unsigned>(uFirer));
            return TEVRA_GUID_UNREGISTERED;
        }
    }
    GLYNT_ServerEntity_Projectile* pxProjectile = Construct(uClassification, iWeaponType);
    if (!pxProjectile)
        return TEVRA_GUID_UNREGISTERED;

    Tevra_Vector_3 xPlace = xPosition;
    const Tevra_Dynamic_Object* pxFirerBlock = pxFirer ? pxFirer->GetDynamicsBlock() : nullptr;
    Tevra_Dynamic_Object* pxBlock = pxProjectile->GetDynamicsBlock();
    // The place is tested only when the firer has a dynamics block, whose ID goes into the test;
    // without a firer the requested place is used as it is.
    if (pxFirerBlock && pxBlock && pxBlock->GetCollisionObject() &&
        !Tevra_Dynamics_System::CanPlaceCollisionObjectAt(xPlace, pxBlock->GetCollisionObject(), pxFirerBlock->GetID()))
        pxProjectile->PlaceAtFirer(xPlace, pxFirerBlock);

    pxProjectile->SetFirerGuid(uFirer);
    pxProjectile->SetPosition(xPlace);
    pxProjectile->SetOrientation(xOrientation);
    pxProjectile->InitialiseAngles();
    // Elements 2, 5 and 8 are the forward axis, the same ones GetForward reads.
    const Tevra_Vector_3 xDirection(xOrientation.m[2], xOrientation.m[5], xOrientation.m[8]);
    const Tevra_Vector_3 xVelocity = xDirection * fSpeed;
    pxProjectile->m_xVelocity = xVelocity;
    // Without this the first measured velocity would be the jump from wherever the last position
    // stood to the launch place, divided by one time step.
    pxProjectile->m_xLastPosition = xPlace;
    pxProjectile->SetVelocity(xVelocity);
    // Links the projectile to the firer's block. PlaceAtFirer may have put it inside the firer's
    // box and counts on the two not colliding.
    if (pxBlock && pxFirerBlock)
        pxBlock->SetLinkedID(pxFirerBlock->GetID());
    // Has to be set before the update below: with no vehicle recorded, UpdateVehicleClearance
    // would make the projectile an obstacle while it is still inside the one that fired it.
    if (uVehicle != TEVRA_GUID_UNREGISTERED)
        pxProjectile->m_uVehicle = uVehicle;

    const Tevra_Guid uGuid = pxProjectile->GetGuid();
    // A virtual call, so the kind's own step runs once before the clients hear of the projectile.
    // It may already end it, which is why the pending state is tested next.
    pxProjectile->Update();
    // The world has not moved it yet: the clients start it with the launch velocity, not a measured standstill.
    if (!pxProjectile->IsDestroyPending() && pxProjectile->m_xLastPosition == xPlace)
        pxProjectile->m_xVelocity = xVelocity;
    pxProjectile->WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
    // Comes after the creation message and counts the new projectile as well, since the
    // constructor has listed it.
    EnforceLiveLimit(pxProjectile);
    return uGuid;
}

// ---------------------------------------------------------------------------------------------------------------
// PlaceAtFirer
//   The projectile cannot start where it was asked (a wall in front of the firer): it starts inside the firer's own
//   box instead, which it does not collide with, 0.01 in from each face it would cross.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::PlaceAtFirer(Tevra_Vector_3& rxPosition, const Tevra_Dynamic_Object* pxFirerBlock) const
{
    // The projectile's box is relative to its own position, while the firer's is in world
    // coordinates; Fit therefore adds the coordinate to the former.
    const Tevra_BoundingBox& xOwn = GetDynamicsBlock()->GetCollisionObject()->GetBox();
    const Tevra_BoundingBox& xFirer = pxFirerBlock->GetWorldBox();
    TEVRA_ASSERT(xOwn.MaxX - xOwn.MinX < xFirer.MaxX - xFirer.MinX && xOwn.MaxY - xOwn.MinY < xFirer.MaxY - xFirer.MinY &&
                     xOwn.MaxZ - xOwn.MinZ < xFirer.MaxZ - xFirer.MinZ,
                 "Projectile is bigger than firer. Not guaranteed to be able to create safely");
    // With an own extent of -0.1 to 0.1 and a firer from 0 to 1, a coordinate of 1.2 reaches 1.3
    // and is moved back by 0.31 to 0.89. One of -0.2 reaches down to -0.3 and is moved up to 0.11.
    // A coordinate that already fits is left alone. One side is corrected per axis, which is
    // enough because the projectile is smaller than the firer.
    const auto Fit = [](f32& rfCoordinate, f32 fOwnMin, f32 fOwnMax, f32 fFirerMin, f32 fFirerMax) {
        if (rfCoordinate + fOwnMax > fFirerMax)
            rfCoordinate -= rfCoordinate + fOwnMax - fFirerMax + PLACEMENT_MARGIN;
        else if (rfCoordinate + fOwnMin < fFirerMin)
            rfCoordinate += fFirerMin - (rfCoordinate + fOwnMin) + PLACEMENT_MARGIN;
    };
    Fit(rxPosition.x, xOwn.MinX, xOwn.MaxX, xFirer.MinX, xFirer.MaxX);
    Fit(rxPosition.y, xOwn.MinY, xOwn.MaxY, xFirer.MinY, xFirer.MaxY);
    Fit(rxPosition.z, xOwn.MinZ, xOwn.MaxZ, xFirer.MinZ, xFirer.MaxZ);
}

// ---------------------------------------------------------------------------------------------------------------
// EnforceLiveLimit
//   The oldest live projectile makes room; on a tie the first in list order goes.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::EnforceLiveLimit(GLYNT_ServerEntity_Projectile* pxNew)
{
    u32 uCount = 0;
    GLYNT_ServerEntity_Projectile* pxOldest = nullptr;
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&s_xServerProjectiles.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Projectile* pxProjectile = xIterator.GetCurrent();
        ++uCount;
        // The strict comparison keeps the first of equally old projectiles.
        if (!pxOldest || pxProjectile->m_fAge > pxOldest->m_fAge)
            pxOldest = pxProjectile;
    }
    // The new projectile is part of the count, so the limit acts as soon as the count reaches
    // MAX_LIVE_PROJECTILES, not once it is passed.
    if (uCount < MAX_LIVE_PROJECTILES || !pxOldest)
        return;
    // The new projectile can come out as the oldest when ages tie. It is kept then, and nothing is
    // removed.
    if (!TEVRA_VERIFY(pxOldest != pxNew, "ewww... Can;t replace ourselves"))
        return;
    pxOldest->DestroyAndNotifyClients();
}

// ---------------------------------------------------------------------------------------------------------------
// The projectile queries
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::OnContact()
{
    // The first touch stops the spin for good; later ones change nothing. Update and the kinds
    // read this flag to tell a projectile in free flight from one that has hit something.
    if (m_uFlags & FLAG_TOUCHED)
        return;
    m_uFlags |= FLAG_TOUCHED;
    SetAngularVelocity(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
}

bool GLYNT_ServerEntity_Projectile::OnLevelRestart()
{
    // A restart removes projectiles instead of returning them to a starting state.
    DestroyAndNotifyClients();
    return true;
}

void GLYNT_ServerEntity_Projectile::Explode(s32 iExplosionType, s32 iWeaponType)
{
    // Timer, damage and contact can all lead here, and a projectile already pending destruction
    // must not explode again.
    if (IsDestroyPending())
        return;
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // The explosion itself comes first, then the message that shows it to the clients, then the
    // removal. Either hook may be missing; the projectile is destroyed all the same.
    if (s_xExplosionHooks.pfnExplode)
        s_xExplosionHooks.pfnExplode(xPosition, GetOwner(), static_cast<u32>(iExplosionType),
                                     static_cast<u32>(iWeaponType));
    if (s_xExplosionHooks.pfnSendExplosionMessage)
        s_xExplosionHooks.pfnSendExplosionMessage(xPosition, Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                  static_cast<u32>(iExplosionType));
    DestroyAndNotifyClients();
}

void GLYNT_ServerEntity_Projectile::SetBounce(f32 fBounce)
{
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetBounce(fBounce);
}

bool GLYNT_ServerEntity_Projectile::SetUpPlaced(u32 uShape, s32 iExtentsKind, f32 fBounce, f32 fLifetime)
{
    SetShape(uShape);
    SetExtentsKind(iExtentsKind);
    // Follows the shape and the extents kind, so that the collision object is updated with both in
    // place.
    UpdateCollisionObject();
    SetBounce(fBounce);
    // Without the hook explosives count as not destructible. A claymore then gets a timer of 0 and
    // the result false; with destructible explosives it gets 1200 s and true.
    const auto pfnDestructible = GetHooks().pfnAreExplosivesDestructible;
    const bool bDestructible = pfnDestructible && pfnDestructible();
    SetTimer(bDestructible ? fLifetime : 0.0f);
    return bDestructible;
}

void GLYNT_ServerEntity_Projectile::Expire()
{
    // The quiet end: the entity goes without touching the explosion hooks.
    if (!IsDestroyPending())
        DestroyAndNotifyClients();
}

void GLYNT_ServerEntity_Projectile::GoOff(s32 iExplosionType, s32 iWeaponType)
{
    // Named with its class to bypass the virtual call. A plain OnDestroyed() would reach the
    // mine's override, which calls GoOff again without end.
    Tevra_ServerEntity_PhysicalObject::OnDestroyed();
    Explode(iExplosionType, iWeaponType);
}

Tevra_Vector_3 GLYNT_ServerEntity_Projectile::GetForward() const
{
    // Without a dynamics block the orientation is not asked for, and forward is taken as +z.
    if (!GetDynamicsBlock())
        return Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    const Tevra_Matrix& xOrientation = GetOrientation();
    return Tevra_Vector_3(xOrientation.m[2], xOrientation.m[5], xOrientation.m[8]);
}

bool GLYNT_ServerEntity_Projectile::IsLivingPlayer(const GLYNT_ServerEntity_PhysicalObject& rxObject)
{
    // Being of the player class is not enough: the player must also have a link that can be found,
    // be alive and not be pending destruction.
    return rxObject.GetClassification() == GLYNTEntityClass_Player && !rxObject.IsDestroyPending() &&
           rxObject.GetHealth() > 0.0f && GLYNT_ServerPlayerLink::Find(rxObject.GetGuid()) != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Projectile::Update
//   The flight bookkeeping every kind ends its update with. The velocity kept here is the one measured from the
//   change of place, so a bounce or a slide shows in it as it happened.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::Update()
{
    Tevra_ServerEntity_ProjectileObject::Update();
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (pxBlock)
    {
        m_fAge += fTimeStep;
        // Goes before the touched case, which sets FLAG_IGNORE_DYNAMIC again by its own rule and
        // so has the last word.
        UpdateVehicleClearance();
        if (m_uFlags & FLAG_TOUCHED)
        {
            // This is still the velocity measured in the previous update; the new one is worked
            // out at the end.
            const f32 fSpeedSquared = m_xVelocity.MagnitudeSquared();
            // The holder decides which flag can apply. Without one, a projectile slower than 0.1
            // is ignored as a dynamic obstacle; with one, it is excluded once slower than about
            // 0.03. Both flags are written each time, so they clear again when it starts to move.
            pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC,
                             m_uHolder == TEVRA_GUID_UNREGISTERED && fSpeedSquared < RESTING_SPEED_SQUARED);
            pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED,
                             m_uHolder != TEVRA_GUID_UNREGISTERED && fSpeedSquared < STILL_SPEED_SQUARED);
        }
    }
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // A zero time step would divide by zero below; the last measured velocity stays instead.
    if (fTimeStep > 0.0f)
    {
        if (UsesHorizontalDrag())
        {
            Tevra_Vector_3 xVelocity = Tevra_ServerEntity_PhysicalObject::GetVelocity();
            // Drag works on x and z alone. A velocity of (3, -9, 4) has a length of 5 here, and
            // its -9 is untouched.
            const f32 fLength = std::sqrt(xVelocity.x * xVelocity.x + xVelocity.z * xVelocity.z);
            // A projectile moving straight up or down has no horizontal speed to divide by.
            if (fLength > 0.0f)
            {
                const f32 fLoss = fLength * fTimeStep * HORIZONTAL_DRAG;
                // The loss is proportional to the speed, so this comes to 1 - fTimeStep *
                // HORIZONTAL_DRAG and the horizontal direction is kept. A negative loss counts as
                // none, so drag cannot speed the projectile up.
                const f32 fScale = (fLength - (fLoss > 0.0f ? fLoss : 0.0f)) / fLength;
                xVelocity.x *= fScale;
                xVelocity.z *= fScale;
                SetVelocity(xVelocity);
            }
        }
        // A move of 0.5 in a step of 0.1 s gives 5, whatever velocity the dynamics hold.
        m_xVelocity = (xPosition - m_xLastPosition) * (1.0f / fTimeStep);
    }
    m_xLastPosition = xPosition;
}

void GLYNT_ServerEntity_Projectile::MoveWithCarrier(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xTurn)
{
    // Must be taken before PlaceAt, which changes the position it is measured from.
    const Tevra_Vector_3 xShift = xPosition - Tevra_ServerEntity_PhysicalObject::GetPosition();
    PlaceAt(xPosition, 0.0f, false, true);
    Tevra_Matrix xOrientation;
    xTurn.Multiply(GetOrientation(), xOrientation);
    SetOrientation(xOrientation);
    InitialiseAngles(); // a spin it still has goes on from the turned orientation
    // Shifts the reference point along with the projectile, so the ride does not count as its own
    // motion. A carrier that moves it 0.2 in a 0.1 s step would otherwise show as a speed of 2.
    m_xLastPosition += xShift;
}

// ---------------------------------------------------------------------------------------------------------------
// UpdateVehicleClearance
//   While the projectile may still be inside the vehicle it was fired from, it blocks nothing; once its distance
//   from the vehicle's box (in the vehicle's frame) exceeds its own box's diagonal it is an obstacle like any other.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::UpdateVehicleClearance()
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (m_uVehicle == TEVRA_GUID_UNREGISTERED)
    {
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, false);
        return;
    }
    // A vehicle that no longer exists, or has no block or collision object, cannot enclose the
    // projectile and so counts as cleared. While it is not clear, the flag is left as the
    // constructor set it.
    bool bClear = true;
    const GLYNT_ServerEntity_PhysicalObject* pxVehicle = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uVehicle);
    const Tevra_Dynamic_Object* pxVehicleBlock = pxVehicle ? pxVehicle->GetDynamicsBlock() : nullptr;
    if (pxVehicleBlock && pxVehicleBlock->GetCollisionObject())
    {
        const Tevra_Vector_3 xOffset = Tevra_ServerEntity_PhysicalObject::GetPosition() - pxVehicleBlock->GetPosition();
        // The vehicle's box is in its own frame. When the box turns with the vehicle, the offset
        // has to be turned back into that frame before the distance is measured.
        const Tevra_Vector_3 xLocal = pxVehicleBlock->IsUsingRotatedBB()
                                          ? pxVehicleBlock->GetOrientation().TransformTransposed(xOffset)
                                          : xOffset;
        const f32 fDistanceSquared = pxVehicleBlock->GetCollisionObject()->GetBox().DistanceSquaredTo(xLocal);
        // Stays 0 for a projectile without a collision object, which then needs just some distance
        // from the box.
        f32 fDiagonalSquared = 0.0f;
        if (const Tevra_Collision_Object* pxShape = pxBlock->GetCollisionObject())
        {
            const Tevra_BoundingBox& xBox = pxShape->GetBox();
            const Tevra_Vector_3 xDiagonal(xBox.MaxX - xBox.MinX, xBox.MaxY - xBox.MinY, xBox.MaxZ - xBox.MinZ);
            fDiagonalSquared = xDiagonal.MagnitudeSquared();
        }
        // Both sides are squares. An own box of 0.3 by 0.4 by 1.2 gives 0.09 + 0.16 + 1.44 = 1.69,
        // so the projectile has to be more than 1.3 from the vehicle's box.
        bClear = fDistanceSquared > fDiagonalSquared;
    }
    if (bClear)
    {
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, false);
        // Forgotten once cleared, so meeting the same vehicle again later is an ordinary
        // collision.
        m_uVehicle = TEVRA_GUID_UNREGISTERED;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The client halves
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::WriteCreateMessage(Tevra_Guid uReceiver)
{
    GLYNT_Projectile_CreateData xData(GetClassification());
    xData.m_xState.m_bSmokeBurning = IsSmokeBurning();
    FillCreateData(xData.m_xState.m_xObject);
    // The measured velocity goes out, not the one in the dynamics. That is why Create puts the
    // launch velocity back after its first update.
    xData.m_xVelocity = m_xVelocity;
    // Lets the kind add its own data, such as the claymore's owner, before the size is asked for.
    FillCreateExtra(xData);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, xData.GetSize(), GetClassification());
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xData);
    // A client that missed this message would not know the projectile, so delivery is guaranteed.
    pxMessage->SetGuaranteed(true);
    // Two GUIDs stand for all clients, and both are passed on as TEVRA_GUID_UNREGISTERED; any
    // other is a single receiver.
    const bool bEveryone = uReceiver == TEVRA_GUID_CLIENTENTITIES || uReceiver == TEVRA_GUID_UNREGISTERED;
    SendToClientEntities(pxMessage, bEveryone ? TEVRA_GUID_UNREGISTERED : uReceiver);
}

void GLYNT_ServerEntity_Projectile::SendClientUpdate()
{
    GLYNT_Projectile_UpdateData xData;
    // The smoke word belongs to grenade updates alone. It is settled before GetSize is asked for
    // the message's length.
    xData.m_bHasSmokeWord = GetClassification() == GLYNTEntityClass_Grenade;
    xData.m_bSmokeBurning = IsSmokeBurning();
    FillCreateData(xData.m_xObject);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, xData.GetSize(), GetClassification());
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xData);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

// ---------------------------------------------------------------------------------------------------------------
// The saved state
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Projectile::GetChunkBufferSize() const
{
    // Must add up to what WriteChunkBuffer writes. The shared words there are flags 1, velocity 3,
    // last position 3, holder 1, age 1 and vehicle 1, 10 in all, so a new saved member needs a
    // change here, in the writer and in the reader.
    return GetKindChunkSize() + OWN_WORDS * 4 + Tevra_ServerEntity_ProjectileObject::GetChunkBufferSize() +
           GLYNT_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Projectile::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The kind's words come first, then the shared ones, then the two base parts; ReadChunkBuffer
    // depends on the same order.
    WriteKindChunk(rxCursor);
    rxCursor << m_uFlags << m_xVelocity << m_xLastPosition << m_uHolder << m_fAge << m_uVehicle;
    Tevra_ServerEntity_ProjectileObject::WriteChunkBuffer(rxCursor);
    GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// ReadChunkBuffer
//   The shared words are taken only once the engine parts accepted theirs.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Projectile::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // The kind takes its values right here, before the rest has been read, so a refusal further on
    // leaves those changed while the shared members keep their old values.
    ReadKindChunk(rxCursor);
    // Read into locals first, because three refusal tests still lie between here and the
    // assignments.
    u32 uFlags = 0, uHolder = 0, uVehicle = 0;
    Tevra_Vector_3 xVelocity, xLastPosition;
    f32 fAge = 0.0f;
    rxCursor >> uFlags >> xVelocity >> xLastPosition >> uHolder >> fAge >> uVehicle;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    Tevra_ServerEntity_ProjectileObject::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_uFlags = uFlags;
    m_xVelocity = xVelocity;
    // Restored together with the position from the base parts, so the first update after loading
    // measures a normal step and not a jump.
    m_xLastPosition = xLastPosition;
    m_uHolder = uHolder;
    m_fAge = fAge;
    m_uVehicle = uVehicle;
}
