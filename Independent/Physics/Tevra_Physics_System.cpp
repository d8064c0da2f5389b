// Tevra_Physics_System: the clock and the pools.

#include "Independent/Physics/Tevra_Physics_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandlePool.h"
#include "Independent/Physics/Tevra_Physics_Contact.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"

#include <algorithm>

namespace
{
// Slack on the whole-step test in Update: 0.019995 s in the accumulator passes against 0.02 -
// 0.00001 and runs a step.
constexpr f32 STEP_ROUNDING = 1e-5f;
}

Tevra_MempoolFactory_Template<Tevra_Physics_Ragdoll>* Tevra_Physics_System::s_pxRagdollPool = nullptr;
f32 Tevra_Physics_System::s_fStepLength = Tevra_Physics_System::STEP_LENGTH;
f32 Tevra_Physics_System::s_fPreviousStepLength = Tevra_Physics_System::STEP_LENGTH;
f32 Tevra_Physics_System::s_fVelocityScale = 1.0f;
f32 Tevra_Physics_System::s_fAccumulator = 0.0f;
Tevra_Vector_3 Tevra_Physics_System::s_xGravityPerStep;
u32 Tevra_Physics_System::s_uStepCount = 0;
u32 Tevra_Physics_System::s_uCacheRebuilds = 0;

void Tevra_Physics_System::ResetClock()
{
    s_fAccumulator = 0.0f;
    s_fStepLength = STEP_LENGTH;
    s_fPreviousStepLength = STEP_LENGTH;
    s_fVelocityScale = 1.0f;
    s_uStepCount = 0;
    s_uCacheRebuilds = 0;
    // Acceleration times step length squared, so a distance per step and not a velocity: 0.02 *
    // 0.02 * 20 = 0.008 along y.
    s_xGravityPerStep = {0.0f, STEP_LENGTH * STEP_LENGTH * GRAVITY, 0.0f};
}

void Tevra_Physics_System::Initialise()
{
    // A second call must not replace a live pool, and it leaves the clock running as it was.
    if (s_pxRagdollPool)
        return;
    Tevra_Physics_Contact::InitialisePool();
    s_pxRagdollPool = TEVRA_NEW Tevra_MempoolFactory_Template<Tevra_Physics_Ragdoll>(RAGDOLLS_PER_BLOCK);
    ResetClock();
}

bool Tevra_Physics_System::IsInitialised()
{
    return s_pxRagdollPool != nullptr;
}

// -------------------------------------------------------------------------------------------------------------
// Tevra_Physics_System::Update
//   The accumulator is trimmed to four steps before any runs: a frame that took too long loses the excess rather
//   than making the next frame longer still.
// -------------------------------------------------------------------------------------------------------------
void Tevra_Physics_System::Update(f32 fFrameTime)
{
    if (fFrameTime < 0.00001f || !s_pxRagdollPool)
        return;
    s_fAccumulator += fFrameTime;
    s_fPreviousStepLength = s_fStepLength;
    s_fStepLength = STEP_LENGTH;
    s_fVelocityScale = 1.0f;
    // Whole steps are taken off, so the fraction survives: 0.13 falls to 0.07, three steps run and
    // 0.01 is carried into the next frame.
    while (s_fAccumulator > static_cast<f32>(MAX_STEPS_PER_FRAME) * s_fStepLength)
        s_fAccumulator -= s_fStepLength;
    s_xGravityPerStep = {0.0f, s_fStepLength * s_fStepLength * GRAVITY, 0.0f};
    // Cleared once per frame, not per step, so the count covers all the steps of this Update.
    s_uCacheRebuilds = 0;
    // The accumulator is a sum of frame times: a whole step that rounding left a hair short still runs.
    while (s_fAccumulator >= s_fStepLength - STEP_ROUNDING)
    {
        // A step let through by the rounding slack would leave a tiny negative time; it is held at
        // zero.
        s_fAccumulator = std::max(0.0f, s_fAccumulator - s_fStepLength);
        ++s_uStepCount;
        // All awake ragdolls finish one step before any starts the next. A sleeping one gets no
        // CheckSleep here either, so waking it has to happen outside this loop.
        s_pxRagdollPool->ForEach([](s32, Tevra_Physics_Ragdoll* pxRagdoll) {
            if (pxRagdoll->IsAsleep())
                return;
            pxRagdoll->Step();
            pxRagdoll->CheckSleep();
        });
    }
}

u32 Tevra_Physics_System::GetNumberOfRagdolls()
{
    return s_pxRagdollPool ? s_pxRagdollPool->GetNumInUse() : 0;
}

void Tevra_Physics_System::Reset()
{
    if (!s_pxRagdollPool)
        return;
    // The ragdolls go first, while the contact pool still holds its contents. Both pools stay
    // allocated, so no new Initialise is needed.
    s_pxRagdollPool->DestroyAll();
    Tevra_Physics_Contact::ResetPool();
    ResetClock();
}

void Tevra_Physics_System::Shutdown()
{
    if (!s_pxRagdollPool)
        return;
    // Takes down in the reverse order of Initialise: ragdolls, their pool, then the contact pool.
    s_pxRagdollPool->DestroyAll();
    TEVRA_DELETE(s_pxRagdollPool);
    Tevra_Physics_Contact::ShutdownPool();
}
