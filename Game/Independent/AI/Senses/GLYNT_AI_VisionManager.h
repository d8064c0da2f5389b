#pragma once
// GLYNT_AI_VisionManager: sight tests are costly, so each frame it chooses the few AI actors that may look: the
// three that waited longest (two when two or more players are in), alternating between frames where they look at
// the players and frames where they look at other actors. The senses stop looking at other actors after three
// line-of-sight tests in a frame. Run by the game core once per frame in campaign games, after the entity system.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

// One per senses object: how long it has waited for each kind of look, and whether it looks this frame.
struct GLYNT_AI_VisionQueueEntry
{
    static constexpr u32 FLAG_LOOKS = 1u;

    s32 m_iPlayerFramesWaited = -1;
    s32 m_iNPCFramesWaited = -1;
    u32 m_uResumeIndex = 0; // where in the actor list the next look at other actors resumes
    u32 m_uFlags = 0;

    bool IsChosen() const { return (m_uFlags & FLAG_LOOKS) != 0; }
};

class GLYNT_AI_VisionManager
{
public:
    static constexpr u32 NUM_SLOTS = 3;
    static constexpr s32 MAX_LOS_CHECKS_PER_FRAME = 3;

    // One choice slot: the best waiting scores so far, highest first.
    struct Slot
    {
        s32 m_iScore = -1;
        Tevra_Guid m_uActor = TEVRA_GUID_UNREGISTERED;
    };

    // Flips the kind of look, clears the frame's line-of-sight count and chooses who looks.
    static void Update();
    // A candidate with this score takes the first slot whose score is below its own; the score it displaces from
    // slot 0 or 1 moves down one place when the next slot's score is below it. False when it took no slot.
    static bool OfferCandidate(Slot (&raxSlots)[NUM_SLOTS], s32 iScore, Tevra_Guid uActor);

    static bool IsNPCLookFrame() { return s_bNPCLookFrame; }
    static s32 GetLOSChecksThisFrame() { return s_iLOSChecksThisFrame; }
    static void CountLOSCheck() { ++s_iLOSChecksThisFrame; }
    // Back to the start state (a player-look frame comes first), at each level and in tests.
    static void Reset(bool bNPCLookFrame = true);

private:
    static s32 s_iLOSChecksThisFrame;
    static bool s_bNPCLookFrame;
};
