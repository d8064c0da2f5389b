/*
 * Steps an offset and a rotation through time under springs, damping and queued pushes. AddPush
 * copies a push to the tail of the instance's linked list; Update counts the pushes down, feeds
 * the active ones into the velocities, unlinks the spent ones and then moves the state; Apply only
 * reads the result. The list nodes come from one static pool shared by all instances, so
 * InitPushPool has to run before a push can be queued. Reset and the destructor hand the nodes
 * back.
 */
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <new>

namespace
{
Tevra_Mempool* s_pxPushMempool = nullptr;

f32 Clamp01(f32 fValue)
{
    // Limits the damping fraction, so a long step can at most stop the motion and not reverse it:
    // damping 30 over 0.05 s gives 1.5, clamped to 1.
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}

void FreePush(GLYNT_Dynamics_Push* pxPush)
{
    // With no pool there is nothing to return the node to, and the caller simply drops it.
    if (s_pxPushMempool)
        s_pxPushMempool->Free(pxPush);
}
} // namespace

void GLYNT_Dynamics_SelfRightingMechanism::InitPushPool()
{
    if (!TEVRA_VERIFY(!s_pxPushMempool, "Expected a NULL pointer"))
        return;
    s_pxPushMempool =
        TEVRA_NEW Tevra_Mempool(PUSH_POOL_GROWTH, static_cast<s32>(sizeof(GLYNT_Dynamics_Push)));
}

void GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool()
{
    if (!TEVRA_VERIFY(s_pxPushMempool, "Unexpected null pointer"))
        return;
    TEVRA_DELETE(s_pxPushMempool);
}

bool GLYNT_Dynamics_SelfRightingMechanism::HasPushPool()
{
    return s_pxPushMempool != nullptr;
}

GLYNT_Dynamics_SelfRightingMechanism::~GLYNT_Dynamics_SelfRightingMechanism()
{
    Reset();
}

void GLYNT_Dynamics_SelfRightingMechanism::Init(f32 fLinearGain, f32 fAngularGain, f32 fLinearStiffness,
                                                f32 fAngularStiffness, f32 fLinearDamping, f32 fAngularDamping)
{
    Reset();
    SetParameters(fLinearGain, fAngularGain, fLinearStiffness, fAngularStiffness, fLinearDamping, fAngularDamping);
}

void GLYNT_Dynamics_SelfRightingMechanism::SetParameters(f32 fLinearGain, f32 fAngularGain, f32 fLinearStiffness,
                                                         f32 fAngularStiffness, f32 fLinearDamping,
                                                         f32 fAngularDamping)
{
    m_fLinearGain = fLinearGain;
    m_fAngularGain = fAngularGain;
    m_fLinearStiffness = fLinearStiffness;
    m_fAngularStiffness = fAngularStiffness;
    m_fLinearDamping = fLinearDamping;
    m_fAngularDamping = fAngularDamping;
}

void GLYNT_Dynamics_SelfRightingMechanism::Reset()
{
    m_xOffset.Zero();
    m_xRotation.Zero();
    m_xVelocity.Zero();
    m_xAngularVelocity.Zero();
    while (m_pxPushes)
    {
        // The link is read before the node is freed, since the pool may reuse that memory.
        GLYNT_Dynamics_Push* pxNext = m_pxPushes->m_pxNextPush;
        FreePush(m_pxPushes);
        m_pxPushes = pxNext;
    }
}

void GLYNT_Dynamics_SelfRightingMechanism::AddPush(const GLYNT_Dynamics_Push& rxPush)
{
    if (!TEVRA_VERIFY(s_pxPushMempool, "GLYNT_Dynamics_SelfRightingMechanism not initialised?"))
        return;
    TEVRA_ASSERT(rxPush.m_pxNextPush == nullptr, "xNewPush.m_pxNextPush == NULL");
    void* pStorage = s_pxPushMempool->Allocate();
    if (!pStorage)
        return;
    // The pool gives raw storage, so the copy is constructed in place. FreePush runs no
    // destructor, so the struct must not come to own resources.
    GLYNT_Dynamics_Push* pxPush = new (pStorage) GLYNT_Dynamics_Push(rxPush);
    pxPush->m_pxNextPush = nullptr;
    // Walking the address of each link makes an empty list and an append at the tail the same
    // case.
    GLYNT_Dynamics_Push** ppxLink = &m_pxPushes;
    while (*ppxLink)
        ppxLink = &(*ppxLink)->m_pxNextPush;
    *ppxLink = pxPush;
}

u32 GLYNT_Dynamics_SelfRightingMechanism::GetNumberOfPushes() const
{
    u32 uCount = 0;
    for (const GLYNT_Dynamics_Push* pxPush = m_pxPushes; pxPush; pxPush = pxPush->m_pxNextPush)
        ++uCount;
    return uCount;
}

void GLYNT_Dynamics_SelfRightingMechanism::Update()
{
    Update(Tevra_Timers::GetGameFrameTime());
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_SelfRightingMechanism::Update
//   A push waits out its delay, then drives the velocities while its duration lasts; the springs and the damping
//   act every frame.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Dynamics_SelfRightingMechanism::Update(f32 fTimeStep)
{
    for (GLYNT_Dynamics_Push* pxPush = m_pxPushes; pxPush; pxPush = pxPush->m_pxNextPush)
    {
        // The step that uses up the delay does not act, and its overshoot is not carried over: a
        // delay of 0.05 with steps of 0.04 goes to 0.01, then -0.03, and the push first acts on
        // the third update.
        if (pxPush->m_fDelay > 0.0f)
        {
            pxPush->m_fDelay -= fTimeStep;
            continue;
        }
        m_xVelocity += pxPush->m_xLinearPush * (fTimeStep * m_fLinearGain);
        m_xAngularVelocity += pxPush->m_xAngularPush * (fTimeStep * m_fAngularGain);
        // The last step counts in full: a duration of 0.05 with steps of 0.04 acts twice, ending
        // at -0.03.
        pxPush->m_fDuration -= fTimeStep;
    }
    // Spent pushes go back to the pool.
    GLYNT_Dynamics_Push** ppxLink = &m_pxPushes;
    while (*ppxLink)
    {
        GLYNT_Dynamics_Push* pxPush = *ppxLink;
        // The strict test lets a push of zero duration wait out its delay and act for one step
        // before it is removed.
        if (pxPush->m_fDuration < 0.0f)
        {
            *ppxLink = pxPush->m_pxNextPush;
            FreePush(pxPush);
        }
        else
        {
            ppxLink = &pxPush->m_pxNextPush;
        }
    }

    // The springs change the velocities before these move the offset and rotation. Moving first
    // with the old velocities would feed energy into the oscillation.
    m_xVelocity -= m_xOffset * (m_fLinearStiffness * fTimeStep);
    m_xAngularVelocity -= m_xRotation * (m_fAngularStiffness * fTimeStep);
    m_xOffset += m_xVelocity * fTimeStep;
    m_xRotation += m_xAngularVelocity * fTimeStep;
    // Damping comes last and so affects the next step's movement: damping 5 over 0.02 s keeps 0.9
    // of the velocity.
    m_xVelocity *= 1.0f - Clamp01(m_fLinearDamping * fTimeStep);
    m_xAngularVelocity *= 1.0f - Clamp01(m_fAngularDamping * fTimeStep);
}

void GLYNT_Dynamics_SelfRightingMechanism::Apply(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    // Adds to the caller's values, so pass a fresh position and orientation each time; applying
    // twice to the same pair doubles the effect.
    rxPosition += m_xOffset;
    Tevra_Matrix xTurn;
    Tevra_Euler_3(m_xRotation.x, m_xRotation.y, m_xRotation.z).ToMatrix(xTurn);
    rxOrientation.Multiply(xTurn, rxOrientation);
}
