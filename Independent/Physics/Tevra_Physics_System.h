#pragma once
// Tevra_Physics_System: the fixed-step clock of the ragdolls. Each game frame adds its time to an accumulator and
// runs 0.02 s steps while a whole step is there, at most 4 a frame (older time is dropped, so a slow frame does not
// snowball), stepping every ragdoll that is awake. It owns the ragdoll pool and the contact pool.
//
// A static system: Initialise in the engine's second start-up phase, Update once per game frame after the
// dynamics step, Reset between levels, Shutdown at exit. Main thread only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

template <class T> class Tevra_MempoolFactory_Template;
class Tevra_Physics_Ragdoll;

class Tevra_Physics_System
{
public:
    static constexpr f32 STEP_LENGTH = 0.02f;
    static constexpr f32 GRAVITY = 20.0f;
    static constexpr u32 MAX_STEPS_PER_FRAME = 4;
    static constexpr s32 RAGDOLLS_PER_BLOCK = 16;

    static void Initialise();
    static bool IsInitialised();
    // Runs the steps that the frame's time makes whole.
    static void Update(f32 fFrameTime);
    // Destroys every ragdoll and empties the contact pool; the clock starts again.
    static void Reset();
    static void Shutdown();

    static f32 GetStepLength() { return s_fStepLength; }
    static f32 GetPreviousStepLength() { return s_fPreviousStepLength; }
    static f32 GetGravity() { return GRAVITY; }
    static f32 GetVelocityScale() { return s_fVelocityScale; }
    static const Tevra_Vector_3& GetGravityPerStep() { return s_xGravityPerStep; }
    static f32 GetAccumulator() { return s_fAccumulator; }
    // Statistics: steps run in all, and environment caches rebuilt in the current frame.
    static u32 GetStepCount() { return s_uStepCount; }
    static u32 GetCacheRebuildCount() { return s_uCacheRebuilds; }
    static void CountCacheRebuild() { ++s_uCacheRebuilds; }

    static Tevra_MempoolFactory_Template<Tevra_Physics_Ragdoll>* GetRagdollPool() { return s_pxRagdollPool; }
    static u32 GetNumberOfRagdolls();

private:
    static void ResetClock();

    static Tevra_MempoolFactory_Template<Tevra_Physics_Ragdoll>* s_pxRagdollPool;
    static f32 s_fStepLength;
    static f32 s_fPreviousStepLength;
    static f32 s_fVelocityScale;
    static f32 s_fAccumulator;
    static Tevra_Vector_3 s_xGravityPerStep;
    static u32 s_uStepCount;
    static u32 s_uCacheRebuilds;
};
