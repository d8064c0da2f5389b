/*
 * Carries look requests, moves and saved state through to an actor's dynamic object. Requests only
 * store a value and raise a priority; Update later turns the winner into target angles, steps the
 * current angles towards them and writes the resulting orientation to the body. MoveTo and Rotate
 * act at once instead, and both leave a refusal in the blocked flag, which the next full Update
 * clears, so it has to be read before then. The movement flags are the source for convoy
 * membership: Update and a load copy that bit into the shared convoy list, which MoveTo consults.
 */
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Convoy_Manager.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

GLYNT_AI_Movement::GLYNT_AI_Movement(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner)
    : m_pxParentSystem(pxParentSystem), m_pxOwner(pxOwner)
{
}

// ---- Saved data -------------------------------------------------------------------------------------------------

// Saved words are outside input: a record cut short is refused here, before the stream would report a read past
// its end.
bool GLYNT_AI_Movement::ReadWord(Tevra_Chunk_Stream& rxCursor, u32& ruValue)
{
    // A negative size skips this check, and the byte count returned by Read below then decides
    // alone. With 10 bytes in the stream and the cursor at 7, 3 remain and the word is refused.
    const s64 iSize = rxCursor.GetStreamSize();
    if (iSize >= 0 && iSize - rxCursor.Tell() < 4)
        return false;
    u8 auBytes[4] = {};
    if (rxCursor.Read(4, auBytes) != 4)
        return false;
    // Built byte by byte so the result does not depend on the machine's byte order: 01 02 00 00
    // gives 1 + 2 * 256 = 513.
    ruValue = static_cast<u32>(auBytes[0]) | (static_cast<u32>(auBytes[1]) << 8) |
              (static_cast<u32>(auBytes[2]) << 16) | (static_cast<u32>(auBytes[3]) << 24);
    return true;
}

bool GLYNT_AI_Movement::ReadFloat(Tevra_Chunk_Stream& rxCursor, f32& rfValue)
{
    u32 uBits = 0;
    if (!ReadWord(rxCursor, uBits))
        return false;
    f32 fValue;
    static_assert(sizeof(fValue) == sizeof(uBits));
    // Copies the bit pattern; a cast would convert the integer's value instead. NaN and infinity
    // are refused next, and the caller's variable is written only after that.
    std::memcpy(&fValue, &uBits, sizeof(fValue));
    if (!std::isfinite(fValue))
        return false;
    rfValue = fValue;
    return true;
}

bool GLYNT_AI_Movement::ReadBaseWords(Tevra_Chunk_Stream& rxCursor, BaseWords& rxWords)
{
    // The order must match Save. Any bit outside the three known flags fails the read, so a flags
    // word of 8 is refused while 7 passes. On failure rxWords may be half filled, which is why
    // callers read into a temporary.
    return ReadFloat(rxCursor, rxWords.m_fPoseScale) && ReadWord(rxCursor, rxWords.m_uMovementFlags) &&
           (rxWords.m_uMovementFlags & ~KNOWN_FLAGS) == 0;
}

// A saved game may flag more convoy members than the list holds (the flag stays set on a member the list refused);
// the load then reports it rather than stopping in the list's assertion, and keeps the flag.
void GLYNT_AI_Movement::ApplyBaseWords(const BaseWords& xWords)
{
    // The flags have to be stored first, because IsConvoyMember below reads them. Without an owner
    // the values are still taken, but there is no guid to list.
    m_fPoseScale = xWords.m_fPoseScale;
    m_uMovementFlags = xWords.m_uMovementFlags;
    if (!m_pxOwner)
        return;
    const Tevra_Guid uGuid = m_pxOwner->GetGuid();
    // An actor already listed passes even when the list is full, since SetConvoyMember then finds
    // it and appends nothing.
    if (IsConvoyMember() && !GLYNT_AI_Convoy_Manager::IsMember(uGuid) &&
        GLYNT_AI_Convoy_Manager::GetNumMembers() >= GLYNT_AI_MAX_NUM_CONVOY_MEMBERS)
    {
        Tevra_NetTransport_System::LogRemote("Saved AI movement of actor %u: the convoy list is full",
                                             static_cast<unsigned>(uGuid));
        return;
    }
    GLYNT_AI_Convoy_Manager::SetConvoyMember(IsConvoyMember(), uGuid);
}

void GLYNT_AI_Movement::Save(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_fPoseScale << m_uMovementFlags;
}

bool GLYNT_AI_Movement::Load(Tevra_Chunk_Stream& rxCursor)
{
    BaseWords xWords;
    if (!ReadBaseWords(rxCursor, xWords))
        return false;
    // Reached only when both words were valid, so a failed load leaves the present scale, flags
    // and convoy list untouched.
    ApplyBaseWords(xWords);
    return true;
}

// ---- Access to the body -----------------------------------------------------------------------------------------

Tevra_Dynamic_Object* GLYNT_AI_Movement::GetDynamicObject() const
{
    if (!TEVRA_VERIFY(m_pxOwner, "Parent system without owner"))
        return nullptr;
    return m_pxOwner->GetDynamicsBlock();
}

Tevra_Vector_3 GLYNT_AI_Movement::GetPosition() const
{
    const Tevra_Dynamic_Object* pxDynamic = GetDynamicObject();
    if (pxDynamic)
        return pxDynamic->GetPosition();
    // The qualified call uses the physical object's own position and bypasses any override further
    // down. Without an owner the result is a default vector, after the report in GetDynamicObject.
    return m_pxOwner ? m_pxOwner->Tevra_ServerEntity_PhysicalObject::GetPosition() : Tevra_Vector_3();
}

Tevra_Matrix GLYNT_AI_Movement::GetOrientation() const
{
    const Tevra_Dynamic_Object* pxDynamic = GetDynamicObject();
    if (pxDynamic)
        return pxDynamic->GetOrientation();
    return m_pxOwner ? m_pxOwner->GetOrientation() : Tevra_Matrix::Identity;
}

void GLYNT_AI_Movement::SetGroundFollowing(bool bOn)
{
    m_uMovementFlags = bOn ? (m_uMovementFlags | FLAG_GROUND_FOLLOWING) : (m_uMovementFlags & ~FLAG_GROUND_FOLLOWING);
}

void GLYNT_AI_Movement::SetConvoyMember(bool bMember)
{
    // Changes only the flag. MoveTo obeys it at once for this actor, but the other members notice
    // the change when the next Update or load refreshes the list.
    m_uMovementFlags = bMember ? (m_uMovementFlags | FLAG_CONVOY_MEMBER) : (m_uMovementFlags & ~FLAG_CONVOY_MEMBER);
}

void GLYNT_AI_Movement::SetOnLinkFlag(bool bOn)
{
    m_uMovementFlags = bOn ? (m_uMovementFlags | FLAG_ON_LINK) : (m_uMovementFlags & ~FLAG_ON_LINK);
}

// ---- Requests ---------------------------------------------------------------------------------------------------

void GLYNT_AI_Movement::Raise(eGLYNT_AI_LookRequest eRequest)
{
    // The enum's numeric order is the priority. A heading (1) asked for after a look-at (3) stores
    // its yaw but does not displace the look-at.
    if (eRequest > m_eLookRequest)
        m_eLookRequest = eRequest;
}

void GLYNT_AI_Movement::SetHeading(f32 fYaw)
{
    m_fRequestedYaw = fYaw;
    Raise(GLYNTAILook_Heading);
}

void GLYNT_AI_Movement::SetOrientation(const Tevra_Quat& xOrientation)
{
    m_xRequestedOrientation = xOrientation;
    Raise(GLYNTAILook_Orientation);
}

void GLYNT_AI_Movement::LookAt(const Tevra_Vector_3& xPoint)
{
    m_xLookAtPoint = xPoint;
    Raise(GLYNTAILook_LookAt);
}

void GLYNT_AI_Movement::FaceStraightAhead()
{
    Raise(GLYNTAILook_TurretStraightAhead);
}

void GLYNT_AI_Movement::SetOrientationMatrix(const Tevra_Matrix& xOrientation)
{
    m_xRequestedOrientation.FromMatrix(xOrientation);
    // A matrix request is taken in world terms, so it drops a reference given earlier in the
    // frame. Giving a reference after it trips the assertion in Update.
    m_bHasParentOrientation = 0;
    Raise(GLYNTAILook_OrientationMatrix);
}

void GLYNT_AI_Movement::SetParentOrientation(const Tevra_Matrix& xOrientation)
{
    m_xReferenceOrientation = xOrientation;
    m_bHasParentOrientation = 1;
}

// ---- The body in the reference orientation ----------------------------------------------------------------------

void GLYNT_AI_Movement::GetOrientationInParent(Tevra_Matrix& rxOrientation) const
{
    // The transpose equals the inverse only for a pure rotation, so the reference must carry no
    // scale.
    Tevra_Matrix xInverse = m_xReferenceOrientation;
    xInverse.Transpose();
    xInverse.Multiply(GetOrientation(), rxOrientation);
}

f32 GLYNT_AI_Movement::GetHeadingInParent() const
{
    Tevra_Matrix xInParent;
    // A virtual call, so a kind that overrides it, such as the turret, changes the heading too.
    GetOrientationInParent(xInParent);
    // Column 2 is the forward axis. Forward along +z gives 0, along +x gives pi / 2.
    return std::atan2(xInParent.Get(0, 2), xInParent.Get(2, 2));
}

bool GLYNT_AI_Movement::IsInFront(const Tevra_Vector_3& xPoint) const
{
    // Update clears this flag, so without a fresh SetParentOrientation every point counts as in
    // front. With one, a point exactly to the side gives a dot product of 0 and is not in front.
    if (!m_bHasParentOrientation)
        return true;
    const Tevra_Vector_3 xForward(m_xReferenceOrientation.Get(0, 2), m_xReferenceOrientation.Get(1, 2),
                                  m_xReferenceOrientation.Get(2, 2));
    return (xPoint - GetPosition()).DotProduct(xForward) > 0.0f;
}

// ---- Turning ----------------------------------------------------------------------------------------------------

f32 GLYNT_AI_Movement::AngleDifference(f32 fFrom, f32 fTo)
{
    // The remainder lies in [-pi, pi]; the step below folds -pi onto pi, so a half turn has one
    // fixed direction. From 3.0 to -3.0 the raw -6.0 becomes about 0.283, the short way across the
    // seam.
    f32 fDifference = std::remainder(fTo - fFrom, Tevra_Maths::TWO_PI);
    if (fDifference <= -Tevra_Maths::PI)
        fDifference += Tevra_Maths::TWO_PI;
    return fDifference;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement::TurnTowards
//   Each angle turns the shorter way round by at most pi radians a second.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Movement::TurnTowards(const Tevra_Euler_3& xTarget, bool bInstantly)
{
    if (bInstantly)
    {
        m_xCurrentAngles = xTarget;
        return true;
    }
    // A frame of 0.1 s allows about 0.314 radians: an angle at 1.0 heading for 0 goes to about
    // 0.686.
    const f32 fStep = Tevra_Maths::PI * Tevra_Timers::GetGameFrameTime();
    bool bReached = true;
    f32* const apfCurrent[3] = {&m_xCurrentAngles.x, &m_xCurrentAngles.y, &m_xCurrentAngles.z};
    const f32 afTarget[3] = {xTarget.x, xTarget.y, xTarget.z};
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
    {
        const f32 fDifference = AngleDifference(*apfCurrent[uAxis], afTarget[uAxis]);
        // Snapping to the target prevents overshoot and also brings back an angle that ran past pi
        // while crossing the seam. The three axes step independently, and the result is true only
        // when all of them arrived.
        if (std::fabs(fDifference) <= fStep)
            *apfCurrent[uAxis] = afTarget[uAxis];
        else
        {
            *apfCurrent[uAxis] += fDifference > 0.0f ? fStep : -fStep;
            bReached = false;
        }
    }
    return bReached;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement::Update
//   The frame's strongest request becomes target angles (in the reference orientation when one was given), the
//   body turns towards them and takes the new orientation unless that would push into a player. The requests
//   start again from none.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Movement::Update()
{
    Tevra_Dynamic_Object* pxDynamic = GetDynamicObject();
    if (!pxDynamic)
        return;

    const Tevra_Vector_3 xPosition = pxDynamic->GetPosition();
    // An exact comparison: any change of position, however small, restarts the still time.
    if (xPosition == m_xLastPosition)
        m_fTimeStill += Tevra_Timers::GetGameFrameTime();
    else
    {
        m_xLastPosition = xPosition;
        m_fTimeStill = 0.0f;
    }
    // Done before the CanUpdate test, so the still time and convoy list stay current for a kind
    // that may not turn now. When that test fails the requests stay raised.
    GLYNT_AI_Convoy_Manager::SetConvoyMember(IsConvoyMember(), m_pxOwner->GetGuid());

    if (!CanUpdate())
        return;

    Tevra_Matrix xPresent;
    // Qualified on purpose of the result: the dynamic object's orientation is needed here even for
    // a kind that overrides this method.
    GLYNT_AI_Movement::GetOrientationInParent(xPresent);
    // Set at construction and by UpdateFromBody. It makes turning start from the body's real
    // orientation rather than from angles left by an earlier update.
    if (m_bCaptureOrientation)
    {
        m_bCaptureOrientation = 0;
        m_xCurrentAngles = Tevra_Maths::AnglesOf(xPresent);
    }

    const u32 eRequest = m_eLookRequest;
    const bool bParent = m_bHasParentOrientation != 0;
    const bool bTurret = m_pxOwner->GetClassification() == GLYNTEntityClass_GunTurret;
    // The present angles are the default target, so no request, a heading or quaternion request
    // under a reference, or a look-at point at the body's own position asks for no new direction.
    Tevra_Euler_3 xTarget = Tevra_Maths::AnglesOf(xPresent);
    switch (eRequest)
    {
    case GLYNTAILook_None:
        break;
    case GLYNTAILook_Heading:
        if (!bParent)
            xTarget = Tevra_Euler_3(0.0f, m_fRequestedYaw, 0.0f);
        break;
    case GLYNTAILook_Orientation:
        if (!bParent)
        {
            const Tevra_Vector_3 xAngles = Tevra_Quat::ToEuler(m_xRequestedOrientation);
            xTarget = Tevra_Euler_3(xAngles.x, xAngles.y, xAngles.z);
        }
        break;
    case GLYNTAILook_LookAt:
    {
        // Under a reference the direction is brought into that frame, matching the angles being
        // turned; a turret keeps the world direction.
        Tevra_Vector_3 xDirection = m_xLookAtPoint - xPosition;
        if (bParent && !bTurret)
            xDirection = m_xReferenceOrientation.TransformTransposed(xDirection);
        const f32 fLength = xDirection.Magnitude();
        if (fLength > 0.0f)
        {
            f32 fYaw = std::atan2(xDirection.x, xDirection.z);
            // Under a reference the yaw stays within a quarter turn of its forward: a local
            // direction of (1, 0, -1) gives 3 pi / 4 and is held at pi / 2.
            if (bParent && !bTurret)
                fYaw = std::clamp(fYaw, -Tevra_Maths::HALF_PI, Tevra_Maths::HALF_PI);
            // Negative pitch looks up: (0, 1, 1) has length 1.414 and gives -pi / 4. The clamp
            // keeps rounding from pushing the ratio outside the range of asin, which would yield
            // NaN.
            const f32 fPitch = std::asin(std::clamp(-xDirection.y / fLength, -1.0f, 1.0f));
            xTarget = Tevra_Euler_3(fPitch, fYaw, 0.0f);
        }
        break;
    }
    case GLYNTAILook_TurretStraightAhead:
        // Only the yaw is centred; pitch and roll keep their present values.
        xTarget.y = 0.0f;
        break;
    case GLYNTAILook_OrientationMatrix:
    {
        TEVRA_ASSERT(!m_bHasParentOrientation, "Don't know how to handle this case");
        Tevra_Matrix xRequested;
        m_xRequestedOrientation.ToMatrix(xRequested);
        xTarget = Tevra_Maths::AnglesOf(xRequested);
        break;
    }
    default:
        TEVRA_FAIL("Unhandled");
        break;
    }

    // The reference orientation holds for this frame only.
    const Tevra_Matrix xReference = m_xReferenceOrientation;
    if (bParent)
        m_bHasParentOrientation = 0;
    else
        m_xReferenceOrientation.SetIdentity();

    // Virtual, so turrets and vehicles apply their own turning rules. Only a matrix request asks
    // to arrive at once.
    const bool bReached = TurnTowards(xTarget, eRequest == GLYNTAILook_OrientationMatrix);

    Tevra_Matrix xOrientation;
    // Undoes the change of frame: the angles are relative to the reference, the body needs the
    // world orientation.
    xReference.Multiply(Tevra_Maths::MatrixOf(m_xCurrentAngles), xOrientation);
    m_xAimDirection = xOrientation.Transform(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    // A body without rotated boxes needs no test, and CanOccupy would assert if handed an
    // orientation for one. A refusal holds back only the body; the current angles and aim
    // direction have already advanced.
    if (!pxDynamic->IsUsingRotatedBB() || CanOccupy(xPosition, &xOrientation))
        pxDynamic->SetOrientation(xOrientation);

    m_bAimed = (eRequest == GLYNTAILook_LookAt && bReached) ? 1 : 0;
    // The requested speed is wiped here too, so a derived update that needs it must read it before
    // calling this one.
    m_eLookRequest = GLYNTAILook_None;
    m_fRequestedSpeed = 0.0f;
    m_bMoveBlocked = 0;
}

// ---- Room for the body ------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement::OverlapsPlayer
//   Players riding a vehicle and players whose bodies collide with nothing are left out.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Movement::OverlapsPlayer(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation) const
{
    const Tevra_Dynamic_Object* pxOwnDynamic = GetDynamicObject();
    if (!pxOwnDynamic)
        return false;

    Tevra_BoundingBox xOwnBox;
    if (const Tevra_Collision_Object* pxShape = pxOwnDynamic->GetCollisionObject())
    {
        // The shape's box is relative to the body, so it is rotated about the origin first and
        // translated afterwards; the other order would swing it around the world origin.
        if (pxOrientation)
            xOwnBox.Transform(pxShape->GetBox(), *pxOrientation);
        else
            xOwnBox = pxShape->GetBox();
        xOwnBox.Translate(xPosition);
    }
    else
    {
        xOwnBox = pxOwnDynamic->GetWorldBox();
        // Shifts the present world box by the planned move; the orientation is not used here. A
        // box from 9 to 11 on a body at 10, tested at 12, becomes 11 to 13, then 10.8 to 13.2 with
        // the clearance.
        xOwnBox.Translate(xPosition - pxOwnDynamic->GetPosition());
    }
    xOwnBox.MinX -= PLAYER_CLEARANCE;
    xOwnBox.MinY -= PLAYER_CLEARANCE;
    xOwnBox.MinZ -= PLAYER_CLEARANCE;
    xOwnBox.MaxX += PLAYER_CLEARANCE;
    xOwnBox.MaxY += PLAYER_CLEARANCE;
    xOwnBox.MaxZ += PLAYER_CLEARANCE;

    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        // Only players count here; an NPC does not block through this test.
        if (!pxHuman || pxHuman == m_pxOwner || !pxHuman->IsPlayer() ||
            pxHuman->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
            continue;
        const Tevra_Dynamic_Object* pxDynamic = pxHuman->GetDynamicsBlock();
        if (!pxDynamic || pxDynamic->IsExcluded() || pxDynamic->HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC))
            continue;
        if (!pxOrientation)
            TEVRA_ASSERT(!pxDynamic->IsUsingRotatedBB(), "Rotated BBs for players???");
        if (xOwnBox.Overlaps(pxDynamic->GetWorldBox()))
            return true;
    }
    return false;
}

bool GLYNT_AI_Movement::CanOccupy(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation) const
{
    const Tevra_Dynamic_Object* pxDynamic = GetDynamicObject();
    if (!pxDynamic)
        return false;
    // The orientation must be passed exactly when the body uses rotated boxes. Vehicles override
    // this method to answer true, so players do not stop them here.
    if (pxOrientation)
        TEVRA_ASSERT(GetDynamicObject()->IsUsingRotatedBB(), "Should account for rotation here");
    else
        TEVRA_ASSERT(!GetDynamicObject()->IsUsingRotatedBB(), "Should account for rotation here");
    return !OverlapsPlayer(xPosition, pxOrientation);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement::MoveTo
//   A convoy member also keeps its clearance from the other members it heads towards.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Movement::MoveTo(const Tevra_Vector_3& xPosition)
{
    Tevra_Dynamic_Object* pxDynamic = GetDynamicObject();
    if (!pxDynamic)
        return false;
    const Tevra_Matrix xOrientation = pxDynamic->GetOrientation();
    // Only the destination is tested against players, not the path to it. The convoy test measures
    // from the present position: two vehicles need 8 units (64 squared), so a member 7 units ahead
    // blocks and one 9 units ahead does not.
    const bool bFits =
        CanOccupy(xPosition, pxDynamic->IsUsingRotatedBB() ? &xOrientation : nullptr) &&
        !(IsConvoyMember() &&
          GLYNT_AI_Convoy_Manager::IsBlocked(pxDynamic->GetPosition(), xPosition,
                                             GLYNT_ActorRules::GetActorKind(m_pxOwner->GetClassification())));
    if (!bFits)
    {
        m_bMoveBlocked = 1;
        return false;
    }
    pxDynamic->SetPosition(xPosition);
    return true;
}

void GLYNT_AI_Movement::Rotate(const Tevra_Matrix& xOrientation)
{
    Tevra_Dynamic_Object* pxDynamic = GetDynamicObject();
    if (!pxDynamic)
        return;
    if (pxDynamic->IsUsingRotatedBB() && !CanOccupy(pxDynamic->GetPosition(), &xOrientation))
    {
        m_bMoveBlocked = 1;
        return;
    }
    // The current angles are not touched. UpdateFromBody picks up this orientation, whereas a
    // plain Update continues from the angles it last reached.
    pxDynamic->SetOrientation(xOrientation);
}
