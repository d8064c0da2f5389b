/*
 * Runs the server's helicopter: shakes it on top of the course its AI sets, answers messages, and
 * saves, loads and sends its state. UpdateMotion feeds pushes to the self-righting spring, steps
 * it, and swaps the previous shake on the transform for the new one. SetType makes that spring, so
 * both creation paths set the type before they arm or move the helicopter. HandleMessage changes
 * the engine flag and the rope state, which later go out with the update and create messages.
 */
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_BazookaShell.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterMessages.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
// Holds pointers that the constructor adds and the destructor takes out again; FindEntity and
// GetList read from it.
Tevra_EntityKindList<GLYNT_ServerEntity_Helicopter, 3> s_xServerHelicopters;

// A draw in [0, 1).
f32 Helicopter_Draw()
{
    return static_cast<f32>(Tevra_Random::Next() >> 1) * (1.0f / 2147483648.0f);
}

// A draw of 0.25 between -5 and 5 gives -5 + 10 * 0.25 = -2.5.
f32 Helicopter_Between(f32 fLow, f32 fHigh)
{
    return fLow + (fHigh - fLow) * Helicopter_Draw();
}

// A turn about the vertical y axis: the y row and column stay those of the identity, and a heading
// of 0 gives the identity itself.
Tevra_Matrix Helicopter_Yaw(f32 fHeading)
{
    const f32 c = std::cos(fHeading);
    const f32 s = std::sin(fHeading);
    return Tevra_Matrix(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

// Compares without a tolerance, because UpdateMotion asks whether this is the very matrix it
// wrote; even a tiny turn by the AI has to count as a new course.
bool Helicopter_SameOrientation(const Tevra_Matrix& xA, const Tevra_Matrix& xB)
{
    for (u32 uRow = 0; uRow < 3; ++uRow)
        for (u32 uColumn = 0; uColumn < 3; ++uColumn)
            if (xA.Get(uRow, uColumn) != xB.Get(uRow, uColumn))
                return false;
    return true;
}

GLYNT_Dynamics_Push Helicopter_Push(const Tevra_Vector_3& xLinear, const Tevra_Vector_3& xAngular, f32 fDelay,
                                    f32 fDuration)
{
    GLYNT_Dynamics_Push xPush;
    xPush.m_xLinearPush = xLinear;
    xPush.m_xAngularPush = xAngular;
    xPush.m_fDelay = fDelay;
    xPush.m_fDuration = fDuration;
    return xPush;
}
} // namespace

// Tevra_Entity_Server is a virtual base, so this class, when it is the most derived one, has to
// construct it itself. The spring is not made here but in SetType; until then UpdateMotion returns
// early and AddShellPushes does nothing.
GLYNT_ServerEntity_Helicopter::GLYNT_ServerEntity_Helicopter(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                             Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Helicopter),
      GLYNT_ServerEntity_Vehicle(uGuid, GLYNTEntityClass_Helicopter, uSquadManager, uStartPoint)
{
    SetClassification(GLYNTEntityClass_Helicopter);
    // A guid that is already listed is not added a second time. m_bListed then stays false, so
    // this helicopter's destructor does not try to remove an entry it never made.
    if (!s_xServerHelicopters.GetList().FindObject(GetGuid(), false))
    {
        s_xServerHelicopters.Add(this);
        m_bListed = true;
    }
    // The first buffet comes due after 0.3 to 0.7 s, drawn for each helicopter so that several
    // made together do not shake in step.
    m_fBuffetTimer = 0.3f + 0.4f * Helicopter_Draw();
    RequestClientUpdate(true);
}

GLYNT_ServerEntity_Helicopter::~GLYNT_ServerEntity_Helicopter()
{
    TEVRA_DELETE(m_pxSelfRighting);
    if (m_bListed)
        s_xServerHelicopters.Remove(this);
}

GLYNT_ServerEntity_Helicopter* GLYNT_ServerEntity_Helicopter::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerHelicopters.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_Helicopter>& GLYNT_ServerEntity_Helicopter::GetList()
{
    return s_xServerHelicopters.GetList();
}

s32 GLYNT_ServerEntity_Helicopter::GetTeamForType(s32 iType)
{
    return GLYNT_HelicopterTypes::IsType(iType) ? 1 : 0;
}

Tevra_Entity_Server* GLYNT_ServerEntity_Helicopter::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_Helicopter* pxHelicopter = TEVRA_NEW GLYNT_ServerEntity_Helicopter(uGuid);
    if (!pxHelicopter)
        return nullptr;
    pxHelicopter->ReadChunkBuffer(rxRecord);
    // ReadChunkBuffer returns nothing, so a bad record shows up as a mark on the stream. Testing
    // it after the whole read catches a mark set by the helicopter's part or by the vehicle's.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_Helicopter, uGuid);
        pxHelicopter->Destroy();
        return nullptr;
    }
    // Armed after the type is read, so that a gun little bird of a level gets its gun.
    if (!pxHelicopter->GetServerInventory())
        pxHelicopter->SetUpInventory();
    return pxHelicopter;
}

GLYNT_ServerEntity_Helicopter* GLYNT_ServerEntity_Helicopter::CreateAtStartPoint(
    Tevra_Guid uGuid, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint, const Tevra_Vector_3& xPosition, f32 fHeading,
    s32 iType, bool bFlag)
{
    // Checked before anything is built, so a bad type leaves no half-made entity to destroy.
    if (!Tevra_InputRefusal::Verify(GLYNT_HelicopterTypes::IsType(iType), "Start point %u: unhandled helicopter type %d",
                                    static_cast<unsigned>(uStartPoint), static_cast<int>(iType)))
        return nullptr;
    GLYNT_ServerEntity_Helicopter* pxHelicopter =
        TEVRA_NEW GLYNT_ServerEntity_Helicopter(uGuid, uSquadManager, uStartPoint);
    if (!pxHelicopter)
        return nullptr;
    // The order matters: SetType makes the spring that UpdateMotion needs and supplies the type
    // that SetUpInventory tests, and position and heading must be in place before UpdateMotion
    // takes them as the course.
    pxHelicopter->SetType(iType);
    // Neighbouring f32 values near 1e30 lie about 7.6e22 apart, so subtracting an ordinary amount
    // of damage leaves the health unchanged.
    pxHelicopter->SetHealth(START_POINT_HEALTH);
    pxHelicopter->SetResistanceType(iType == 1 ? 6 : 4);
    pxHelicopter->SetUpInventory();
    pxHelicopter->SetPosition(xPosition);
    pxHelicopter->SetOrientation(Helicopter_Yaw(fHeading));
    pxHelicopter->UpdateMotion();
    pxHelicopter->SetActorFlagBit1(bFlag);
    return pxHelicopter;
}

// Does not check the range itself; CreateAtStartPoint and ReadChunkBuffer do so before they call
// it.
void GLYNT_ServerEntity_Helicopter::SetType(s32 iType)
{
    m_eHelicopterType = iType;
    // Setting a type again drops the old spring together with its pending pushes. The shake it
    // left on the position is still held in m_xAppliedOffset, so the next UpdateMotion that gets
    // past its early return takes it off.
    TEVRA_DELETE(m_pxSelfRighting);
    m_pxSelfRighting = TEVRA_NEW GLYNT_Dynamics_SelfRightingMechanism();
    if (!m_pxSelfRighting)
        return;
    if (iType == 1)
        m_pxSelfRighting->Init(0.3f, 0.3f, 2.0f, 2.0f, 0.99f, 0.98f);
    else
        m_pxSelfRighting->Init(1.0f, 1.0f, 3.0f, 3.0f, 0.98f, 0.96f);
}

void GLYNT_ServerEntity_Helicopter::SetUpInventory()
{
    if (m_eHelicopterType != 2)
        return;
    const auto pfnCreate = GLYNT_Actor_Hooks::Get().pfnCreateServerInventory;
    // An inventory that already exists is kept. Without a creation hook it stays null, the weapon
    // is skipped, and ArmForAI still runs.
    if (!GetServerInventory())
        SetServerInventory(pfnCreate ? pfnCreate(GetGuid()) : nullptr);
    if (GLYNT_ActorInventory* pxInventory = GetServerInventory())
    {
        pxInventory->GiveWeapon(GUN_WEAPON, GUN_ROUNDS);
        pxInventory->SetPrimaryWeapon(GUN_WEAPON);
    }
    ArmForAI();
}

u32 GLYNT_ServerEntity_Helicopter::GetSkinNameHash() const
{
    return GLYNT_HelicopterTypes::IsType(m_eHelicopterType) ? GLYNT_SkinNames::GetHelicopterSkin(m_eHelicopterType) : 0;
}

s32 GLYNT_ServerEntity_Helicopter::GetMaxNumAttachedActors() const
{
    // Indexed by type, so a new type needs an entry here; one left out would count as 0 seats.
    static constexpr s32 s_aiSeats[GLYNT_HelicopterTypes::NUM_TYPES] = {4, 5, 0};
    return GLYNT_HelicopterTypes::IsType(m_eHelicopterType) ? s_aiSeats[m_eHelicopterType] : 0;
}

// False for a helicopter without health, which stops new buffets and lurches while UpdateMotion
// still lets the spring settle.
bool GLYNT_ServerEntity_Helicopter::IsMovementActive() const
{
    const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*this);
    const GLYNT_AI_Movement* pxMovement = pxAI ? pxAI->GetMovement() : nullptr;
    return pxMovement && GetAIUpdate() && GetHealth() > 0.0f && pxMovement->CanUpdate();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Helicopter::GetShellPush
//   A shell within 40 m flying within 22.5 degrees of straight at the helicopter pushes it sideways away from the
//   shell's line and up, with a roll that rights itself in a second push.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Helicopter::GetShellPush(const Tevra_Vector_3& xHelicopter, const Tevra_Vector_3& xShell,
                                                 const Tevra_Vector_3& xShellVelocity, Tevra_Vector_3& rxPush)
{
    const Tevra_Vector_3 xTo = xHelicopter - xShell;
    const f32 fLength = xTo.Magnitude();
    // The negated comparison also refuses a distance that is not a number, and a length of 0 must
    // go because it is divided by below.
    if (!(fLength < SHELL_RANGE) || fLength <= 0.0f)
        return false;
    Tevra_Vector_3 xFlight = xShellVelocity;
    if (xFlight.Normalise() == 0.0f)
        return false;
    // Both vectors have length 1, so the dot product is the cosine of the angle between the flight
    // and the straight line to the helicopter. A larger cosine means a smaller angle, and cos 22.5
    // degrees is about 0.9239.
    const f32 fCosine = xFlight.DotProduct(xTo * (1.0f / fLength));
    if (!(fCosine > SHELL_CONE_COSINE))
        return false;
    // fCosine * fLength is how far along its line the shell comes nearest to the helicopter; fQ
    // and fO are the x and z from that point to the helicopter. For a shell at the origin flying
    // along +x and a helicopter at (30, 0, 4), the nearest point is (30, 0, 0), so fQ is 0 and fO
    // is 4.
    const f32 fQ = xHelicopter.x - (xShell.x + xFlight.x * fCosine * fLength);
    const f32 fO = xHelicopter.z - (xShell.z + xFlight.z * fCosine * fLength);
    // With fQ 0 and fO 4 this is (0, -4.01, 4), about (0, -0.71, 0.71) once normalised. The 0.01
    // keeps the vector from being zero when the shell is dead on, and the push is then straight
    // up.
    rxPush = Tevra_Vector_3(fQ, -(std::fabs(fO) + std::fabs(fQ) + 0.01f), fO);
    rxPush.Normalise();
    return true;
}

// The lurch rolls towards the side it is pushed to, and a second push rights it.
void GLYNT_ServerEntity_Helicopter::AddShellPushes(const Tevra_Vector_3& xPush)
{
    if (!m_pxSelfRighting)
        return;
    const Tevra_Matrix& rxOrientation = GetOrientation();
    // Column 0 of the orientation serves as the side axis. The sign of the push along it picks the
    // direction of the roll; with no part along it the sign is 0 and just the x turn remains.
    const Tevra_Vector_3 xSideAxis(rxOrientation.Get(0, 0), rxOrientation.Get(1, 0), rxOrientation.Get(2, 0));
    const f32 fSide = xPush.DotProduct(xSideAxis);
    const f32 fSign = fSide > 0.0f ? 1.0f : (fSide < 0.0f ? -1.0f : 0.0f);
    if (m_eHelicopterType == 1)
    {
        // Push times duration gives a roll of 4 * 0.5 = 2 one way and 10 * 0.25 = 2.5 back. The
        // second push has a delay of 0.35, so it overlaps the end of the first.
        m_pxSelfRighting->AddPush(Helicopter_Push(xPush * 80.0f, Tevra_Vector_3(1.0f, 0.0f, 4.0f * fSign), 0.0f, 0.5f));
        m_pxSelfRighting->AddPush(
            Helicopter_Push(Tevra_Vector_3(), Tevra_Vector_3(-1.0f, 0.0f, -10.0f * fSign), 0.35f, 0.25f));
    }
    else
    {
        // Gentler than the black hawk's: 2 * 0.75 = 1.5 one way and 5 * 0.3 = 1.5 back, with the
        // second push delayed to 0.8, after the first has run out.
        m_pxSelfRighting->AddPush(Helicopter_Push(xPush * 15.0f, Tevra_Vector_3(0.5f, 0.0f, 2.0f * fSign), 0.0f, 0.75f));
        m_pxSelfRighting->AddPush(
            Helicopter_Push(Tevra_Vector_3(), Tevra_Vector_3(-0.5f, 0.0f, -5.0f * fSign), 0.8f, 0.3f));
    }
}

u32 GLYNT_ServerEntity_Helicopter::ReactToShells()
{
    // Read once for all shells: the pushes go to the spring and do not move the helicopter until
    // UpdateMotion applies them.
    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    u32 uCounted = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIt(&GLYNT_ServerEntity_Projectile::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        // The list holds projectiles of other kinds too; the cast gives null for those, and they
        // are skipped along with shells about to be destroyed.
        const auto* pxShell = dynamic_cast<const GLYNT_ServerEntity_BazookaShell*>(xIt.GetCurrent());
        Tevra_Vector_3 xPush;
        if (!pxShell || pxShell->IsDestroyPending() ||
            !GetShellPush(xHere, pxShell->Tevra_ServerEntity_PhysicalObject::GetPosition(),
                          pxShell->GetMeasuredVelocity(), xPush))
            continue;
        AddShellPushes(xPush);
        ++uCounted;
    }
    return uCounted;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Helicopter::UpdateMotion
//   While the AI flies it: a buffet (or a lurch from shells) whenever the timer runs out. Every frame with time the
//   spring settles and its shake replaces last frame's on the AI's course.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Helicopter::UpdateMotion()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // Without frame time nothing is touched, so the shake already on the transform still matches
    // what m_xAppliedOffset remembers.
    if (fFrameTime == 0.0f || !m_pxSelfRighting)
        return;
    if (IsMovementActive())
    {
        // The timer stands still while the AI is not moving the helicopter.
        m_fBuffetTimer -= fFrameTime;
        if (m_fBuffetTimer < 0.0f)
        {
            // Shells are looked for when the timer runs out, not every frame. One that counts sets
            // the timer to 10 s, which holds off random buffets as well as further lurches.
            if (ReactToShells() > 0)
            {
                m_fBuffetTimer = LURCH_LOCKOUT;
            }
            else
            {
                m_pxSelfRighting->AddPush(Helicopter_Push(
                    Tevra_Vector_3(Helicopter_Between(-5.0f, 5.0f), Helicopter_Between(-2.0f, 2.0f),
                                   Helicopter_Between(-5.0f, 5.0f)),
                    Tevra_Vector_3(Helicopter_Between(-0.15f, 0.15f), Helicopter_Between(-0.2f, 0.2f),
                                   Helicopter_Between(-0.15f, 0.15f)),
                    0.0f, Helicopter_Between(0.1f, 0.3f)));
                m_fBuffetTimer = 0.3f + 0.4f * Helicopter_Draw();
            }
        }
    }
    // Outside the AI test, so pushes already given go on settling after the AI stops.
    m_pxSelfRighting->Update();

    // The course: this frame's transform without last frame's shake (an orientation the AI wrote afresh is the
    // course itself).
    const Tevra_Vector_3 xCourse = Tevra_ServerEntity_PhysicalObject::GetPosition() - m_xAppliedOffset;
    const Tevra_Matrix& rxNow = GetOrientation();
    // On the first pass nothing has been written yet, so the current orientation is the course.
    // Later, a matrix equal to the one last written means nobody turned the helicopter and the
    // stored course stands; taking the current one instead would make the shake part of the course
    // and let it build up.
    if (!m_bShaken || !Helicopter_SameOrientation(rxNow, m_xWrittenOrientation))
        m_xCourseOrientation = rxNow;
    Tevra_Vector_3 xPosition = xCourse;
    Tevra_Matrix xOrientation = m_xCourseOrientation;
    m_pxSelfRighting->Apply(xPosition, xOrientation);
    // With a course x of 100 and a shake of 0.5, 100.5 is written and 0.5 remembered. If the AI
    // then adds 2, the next frame starts from 102.5 - 0.5 = 102.
    m_xAppliedOffset = xPosition - xCourse;
    // Compared exactly next frame, so it has to be the same matrix that is handed to
    // SetOrientation below.
    m_xWrittenOrientation = xOrientation;
    m_bShaken = true;
    SetOrientation(xOrientation);
    SetPosition(xPosition);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Helicopter::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    switch (uId)
    {
    case GLYNT_MSG_HELICOPTER_AIFLAGON:
    case GLYNT_MSG_HELICOPTER_AIFLAGOFF: {
        GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*this);
        if (!pxAI)
            return GLYNT_ServerEntity_Vehicle::HandleMessage(pxMessage);
        // A switch from another machine ends here: the AI is not told, and the vehicle does not
        // see the message either.
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        GLYNT_AI_Message xMessage(GLYNT_AI_MESSAGE_HELICOPTER_SWITCH, uId == GLYNT_MSG_HELICOPTER_AIFLAGON ? 1u : 0u);
        pxAI->HandleMessage(xMessage);
        return true;
    }
    case GLYNT_MSG_VEHICLE_ENGINEOFF:
    case GLYNT_MSG_VEHICLE_ENGINEON:
        // The level's wiring speaks to the helicopter; another machine does not.
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            m_bEngineOn = uId == GLYNT_MSG_VEHICLE_ENGINEON ? 1 : 0;
        return true;
    case GLYNT_MSG_ACTOR_CLIENT_VALUE:
        // The level's rope command, kept for the machines that come later; the actor relays it (or refuses it).
        if (m_eHelicopterType == GLYNT_HelicopterTypes::BLACK_HAWK && Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        {
            Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
            const u32 uState = xReader.ReadU32();
            // A value that cannot be read, or is 3 or more, leaves the remembered state as it was;
            // the message goes on to the vehicle in either case.
            if (!xReader.Failed() && uState < static_cast<u32>(GLYNT_HelicopterTypes::NUM_ROPE_STATES))
                m_iRopeState = static_cast<s32>(uState);
        }
        return GLYNT_ServerEntity_Vehicle::HandleMessage(pxMessage);
    default:
        return GLYNT_ServerEntity_Vehicle::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Helicopter::GetChunkBufferSize() const
{
    // The 4 bytes are the s32 type that WriteChunkBuffer puts first; size, write and read must
    // change together.
    return 4 + GLYNT_ServerEntity_Vehicle::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Helicopter::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Written ahead of the vehicle's part so that ReadChunkBuffer can check the type before it
    // reads the rest.
    rxCursor << m_eHelicopterType;
    GLYNT_ServerEntity_Vehicle::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_Helicopter::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Starts at -1, which is no type, so a read that leaves it untouched is refused.
    s32 iType = -1;
    rxCursor >> iType;
    if (!Tevra_InputRefusal::Verify(!rxCursor.HasFailed() && GLYNT_HelicopterTypes::IsType(iType),
                                    "Helicopter %u: bad helicopter record", static_cast<unsigned>(GetGuid())))
    {
        // Neither SetType nor the vehicle's read runs after this, so the helicopter has no spring
        // from this record; CreateFromChunk finds the mark and destroys it.
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    SetType(iType);
    GLYNT_ServerEntity_Vehicle::ReadChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_Helicopter::FillUpdate(GLYNT_Helicopter_UpdateData& rxData) const
{
    GLYNT_HelicopterMessages::FillUpdate(*this, m_bEngineOn != 0, rxData);
}

void GLYNT_ServerEntity_Helicopter::SendClientUpdate()
{
    GLYNT_HelicopterMessages::SendUpdate(*this, m_bEngineOn != 0);
}

void GLYNT_ServerEntity_Helicopter::WriteCreateMessage(Tevra_Guid uReceiver)
{
    // Sent first, because the rope value that may follow is addressed to the client half this
    // message creates.
    GLYNT_HelicopterMessages::SendCreate(*this, m_bEngineOn != 0, m_eHelicopterType, uReceiver);
    // The rope state was a one-off message: a machine that was not there for it is sent it again.
    if (m_iRopeState < 0)
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_ACTOR_CLIENT_VALUE, 4, GetClassification());
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 4);
    // The state is 0, 1 or 2 here, since -1 has already returned, and it fills the same four bytes
    // HandleMessage reads.
    xWriter.WriteU32(static_cast<u32>(m_iRopeState));
    pxMessage->SetGuaranteed(true);
    // The receiver is mapped as in SendCreate, so the rope state reaches the same machines as the
    // create message before it.
    SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
}
