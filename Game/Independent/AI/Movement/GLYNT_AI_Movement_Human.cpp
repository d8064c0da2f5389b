/*
 * Keeps what the AI asks of a human (look, pose, crouch, link flag) until it is read back, and
 * steers the look each frame. The setters only store values. Update acts on two of them: it counts
 * the look behaviour down and turns it into a LookAt point, and it hands the crouch to the NPC as
 * a posture. That behaviour is separate from the mode and direction that SetLook stores and
 * GetLook returns.
 */
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

// ---- Saved data: after the root's, look mode, look direction, pose animation, pose index, look behaviour, its
// time left and the human flags -----------------------------------------------------------------------------------

void GLYNT_AI_Movement_Human::Save(Tevra_Chunk_Stream& rxCursor) const
{
    // Load reads these words in the same order, so a field added here needs its read at the same
    // place there.
    GLYNT_AI_Movement::Save(rxCursor);
    rxCursor << m_uLookMode << m_xLookDirection.x << m_xLookDirection.y << m_xLookDirection.z << m_uPoseAnimation
             << m_uPose << m_uLookBehaviour << m_fLookBehaviourTime << m_uHumanFlags;
}

bool GLYNT_AI_Movement_Human::Load(Tevra_Chunk_Stream& rxCursor)
{
    // Everything is read into locals first, so a short or bad stream returns false with the
    // object's own fields unchanged.
    BaseWords xBase;
    u32 uLookMode = 0;
    Tevra_Vector_3 xLookDirection;
    u32 uPoseAnimation = 0;
    u32 uPose = NO_POSE;
    u32 uLookBehaviour = LOOK_BEHAVIOUR_NONE;
    f32 fLookBehaviourTime = 0.0f;
    u32 uHumanFlags = 0;
    const bool bRead = ReadBaseWords(rxCursor, xBase) && ReadWord(rxCursor, uLookMode) &&
                       ReadFloat(rxCursor, xLookDirection.x) && ReadFloat(rxCursor, xLookDirection.y) &&
                       ReadFloat(rxCursor, xLookDirection.z) && ReadWord(rxCursor, uPoseAnimation) &&
                       ReadWord(rxCursor, uPose) && ReadWord(rxCursor, uLookBehaviour) &&
                       ReadFloat(rxCursor, fLookBehaviourTime) && ReadWord(rxCursor, uHumanFlags);
    // NO_POSE is the highest pose value accepted, while NUM_LOOK_BEHAVIOURS is itself out of
    // range. One unknown flag bit rejects the whole load.
    if (!bRead || uPose > NO_POSE || uLookBehaviour >= NUM_LOOK_BEHAVIOURS || (uHumanFlags & ~KNOWN_HUMAN_FLAGS) != 0)
        return false;
    ApplyBaseWords(xBase);
    m_uLookMode = uLookMode;
    m_xLookDirection = xLookDirection;
    m_uPoseAnimation = uPoseAnimation;
    m_uPose = uPose;
    m_uLookBehaviour = uLookBehaviour;
    m_fLookBehaviourTime = fLookBehaviourTime;
    m_uHumanFlags = uHumanFlags;
    return true;
}

// ---- Requests the NPC reads -------------------------------------------------------------------------------------

void GLYNT_AI_Movement_Human::SetCrouched(bool bCrouched)
{
    m_uHumanFlags = bCrouched ? (m_uHumanFlags | HUMAN_FLAG_CROUCHED) : (m_uHumanFlags & ~HUMAN_FLAG_CROUCHED);
}

void GLYNT_AI_Movement_Human::SetOnLink(bool bOnLink)
{
    m_uHumanFlags = bOnLink ? (m_uHumanFlags | HUMAN_FLAG_ON_LINK) : (m_uHumanFlags & ~HUMAN_FLAG_ON_LINK);
}

void GLYNT_AI_Movement_Human::SetLook(u32 uMode, const Tevra_Vector_3& xDirection)
{
    m_uLookMode = uMode;
    m_xLookDirection = xDirection;
}

// While the look-up pose holds, the NPC looks straight up (y points down).
bool GLYNT_AI_Movement_Human::GetLook(u32& ruMode, Tevra_Vector_3& rxDirection) const
{
    // The stored mode and direction are left alone here, so an earlier SetLook shows again once
    // the pose is cleared.
    if (m_uHumanFlags & HUMAN_FLAG_LOOK_UP_POSE)
    {
        ruMode = LOOK_MODE_UP;
        rxDirection = Tevra_Vector_3(0.0f, -1.0f, 0.0f);
        return true;
    }
    // Mode 0 means no look is asked for, and both outputs keep the caller's values.
    if (m_uLookMode == 0)
        return false;
    ruMode = m_uLookMode;
    rxDirection = m_xLookDirection;
    return true;
}

// The pose animation, the pose and the look-up pose are one request: each setter clears the other two.
void GLYNT_AI_Movement_Human::ClearPose()
{
    m_uPoseAnimation = 0;
    m_uPose = NO_POSE;
    m_uHumanFlags &= ~HUMAN_FLAG_LOOK_UP_POSE;
}

void GLYNT_AI_Movement_Human::SetPoseAnimation(u32 uAnimation)
{
    ClearPose();
    m_uPoseAnimation = uAnimation;
}

void GLYNT_AI_Movement_Human::SetPose(u32 uPose)
{
    ClearPose();
    m_uPose = uPose;
}

void GLYNT_AI_Movement_Human::SetLookUpPose()
{
    ClearPose();
    m_uHumanFlags |= HUMAN_FLAG_LOOK_UP_POSE;
}

// Replaces any running behaviour and its time. Update takes a frame off before it looks, so a time
// of zero or less ends without a single look.
void GLYNT_AI_Movement_Human::SetLookBehaviour(u32 uBehaviour, f32 fSeconds)
{
    m_uLookBehaviour = uBehaviour;
    m_fLookBehaviourTime = fSeconds;
}

// ---- The frame --------------------------------------------------------------------------------------------------

bool GLYNT_AI_Movement_Human::FindLookBehaviourTarget(Tevra_Vector_3& rxPoint) const
{
    const Tevra_Vector_3 xOwn = GetPosition();
    bool bFound = false;
    f32 fNearest = 0.0f;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        if (!pxHuman || pxHuman == m_pxOwner || !(pxHuman->GetHealth() > 0.0f))
            continue;
        // Any behaviour other than the nearest NPC selects players here, so Update checks for the
        // two handled values before calling.
        const bool bWanted = m_uLookBehaviour == LOOK_BEHAVIOUR_NEAREST_NPC
                                 ? pxHuman->GetClassification() == GLYNTEntityClass_NPC
                                 : pxHuman->IsPlayer();
        if (!bWanted)
            continue;
        const Tevra_Vector_3 xPosition = pxHuman->Tevra_ServerEntity_PhysicalObject::GetPosition();
        // Squared distances sort like real ones without a root: at 5 and 3 units, 25 and 9 are
        // compared and the second wins. On a tie the first found stays, and with no match rxPoint
        // is not written.
        const f32 fDistance = (xPosition - xOwn).MagnitudeSquared();
        if (!bFound || fDistance < fNearest)
        {
            bFound = true;
            fNearest = fDistance;
            rxPoint = xPosition;
        }
    }
    return bFound;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement_Human::Update
//   A running look behaviour turns the head to the nearest NPC or player unless a stronger request came this
//   frame; then the root's turn, and the NPC takes its posture from the crouched request.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Movement_Human::Update()
{
    if (m_uLookBehaviour != LOOK_BEHAVIOUR_NONE)
    {
        // With 0.02 seconds left and a frame of 0.03, the time becomes -0.01 and the behaviour
        // ends before it can look this frame.
        m_fLookBehaviourTime -= Tevra_Timers::GetGameFrameTime();
        if (m_fLookBehaviourTime <= 0.0f)
            m_uLookBehaviour = LOOK_BEHAVIOUR_NONE;
    }
    // A request of LookAt rank or higher keeps the head, and a search that finds nobody makes no
    // request at all.
    if (m_uLookBehaviour != LOOK_BEHAVIOUR_NONE && m_eLookRequest < GLYNTAILook_LookAt)
    {
        if (m_uLookBehaviour == LOOK_BEHAVIOUR_NEAREST_NPC || m_uLookBehaviour == LOOK_BEHAVIOUR_NEAREST_PLAYER)
        {
            Tevra_Vector_3 xPoint;
            if (FindLookBehaviourTarget(xPoint))
                LookAt(xPoint);
        }
        else
        {
            TEVRA_FAIL("Unhandled look behaviour");
            m_uLookBehaviour = LOOK_BEHAVIOUR_NONE;
        }
    }

    // Null without an owner or when the owner is not classified as an NPC; the posture step is
    // then skipped.
    GLYNT_ServerEntity_NPC* pxNPC = m_pxOwner && m_pxOwner->GetClassification() == GLYNTEntityClass_NPC
                                        ? dynamic_cast<GLYNT_ServerEntity_NPC*>(m_pxOwner)
                                        : nullptr;
    // Runs after the LookAt above so that the root's turn can use this frame's point.
    GLYNT_AI_Movement::Update();
    if (pxNPC)
        pxNPC->SetPosture(IsCrouched() ? GLYNT_ServerEntity_Human::POSTURE_CROUCHING
                                       : GLYNT_ServerEntity_Human::POSTURE_STANDING);
}
