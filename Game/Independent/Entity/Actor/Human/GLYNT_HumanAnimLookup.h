#pragma once
// GLYNT_HumanAnimLookup: what the server needs to know of a human animation without playing it. The AI times moves
// that the clients show as one-shot animations (the dives) by the animation itself: how long it lasts and how fast
// its root travels, both read from the level's "human" animation table and the animations it names.
//
// The table has a page per weapon state; a primary type is looked up on the first page that names a real animation
// for it (secondary state 0), since the moves asked about here are the same whatever the hands hold.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Hierarchy_Animation;

class GLYNT_HumanAnimLookup
{
public:
    enum Result : s32
    {
        RESULT_FOUND = 0,
        RESULT_NO_TABLE,     // the level has no human table
        RESULT_NO_ANIMATION, // no page names an animation for the type, or the named one is not loaded
        RESULT_NO_MOVEMENT,  // the animation has no motion track and no natural movement (velocity only)
    };

    // The animation the human table gives a primary type.
    static Result Find(u32 uPrimaryType, const Tevra_Hierarchy_Animation*& rpxAnimation);
    // Its natural length in seconds.
    static Result GetDuration(u32 uPrimaryType, f32& rfSeconds);
    // The velocity of its root (metres a second, in the figure's own axes: +z forward, +x to its side) at a
    // progress of 0..1 through one pass at its natural length. Progress outside 0..1 is taken as the nearer end.
    static Result GetRootVelocity(u32 uPrimaryType, f32 fProgress, Tevra_Vector_3& rxVelocity);
};
