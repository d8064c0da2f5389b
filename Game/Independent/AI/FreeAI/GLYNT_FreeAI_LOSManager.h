#pragma once
// GLYNT_FreeAI_LOSManager: spreads the free AI's costly line-of-sight tests over frames. One NPC a frame may make its
// tests; the others take a ticket that counts the frames until their turn, in the order they asked. A granted NPC
// may test as often as it likes in its frame; one that does not ask in the frame its ticket reaches 0 loses its turn
// and queues again when it next asks. The tickets live in the NPCs' free-AI systems.
//
// It also answers the side-step sight questions of the alerted and buddy states: would the NPC see its threat one
// step to a side (family A), is there close cover between a side point and the threat (family B), and does a line
// from beside the NPC reach a human.
//
// Static; main thread, server only. The game core calls FrameStart once a frame and Reset at each level start.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_FreeAI_LOSManager
{
public:
    static constexpr s32 NO_TICKET = -1;
    static constexpr f32 SIDE_EYE_HEIGHT = 1.4f;      // the side point's eye above the NPC's feet
    static constexpr f32 LOW_EYE_DROP = 0.5f;         // crouching (and prone) eyes sit this much lower
    static constexpr f32 STEP_TEST_HEIGHT = 0.5f;     // the sideways step is tested this high above the feet
    static constexpr f32 STEP_TEST_MARGIN = 0.2f;     // and this far beyond the step
    static constexpr f32 CLOSE_COVER_DISTANCE = 4.0f; // family B: a hit nearer than this is close cover
    static constexpr f32 FAR_THREAT_DISTANCE = 8.0f;  // from a threat farther than this
    static constexpr f32 SIDE_SIGHT_HEIGHT = 1.5f;    // CanSeeFrom: both ends this high
    static constexpr f32 SIDE_SIGHT_SHIFT = 0.3f;     // and the start this far to the side
    static constexpr f32 SIDE_SIGHT_MARGIN = 0.1f;

    // Each level: no grant, no NPC granted, the queue empty, every NPC without a ticket.
    static void Reset();
    // Each frame: the queue moves up one place (the last ticket and every NPC's ticket go down by 1) and no one holds
    // the grant.
    static void FrameStart();
    // Whether the NPC may make its line-of-sight tests now; otherwise it is queued (or stays queued). An NPC not in
    // the server's NPC list is refused with "Unknown NPC passed to LOS Manager".
    static bool RequestLOSCheck(Tevra_Guid uNPC);

    // Family A: would the NPC see its threat from one offset (metres) to its right or left? The step itself must be
    // free as well.
    static bool CanSeeThreatFromRight(Tevra_Guid uNPC, f32 fOffset)
    {
        return CanSeeThreatFromSide(false, uNPC, fOffset);
    }
    static bool CanSeeThreatFromLeft(Tevra_Guid uNPC, f32 fOffset) { return CanSeeThreatFromSide(true, uNPC, fOffset); }
    // Family B: from one offset to the right or left, does something lie closer than 4 between the NPC and a threat
    // farther than 8?
    static bool HasCloseCoverRight(Tevra_Guid uNPC, f32 fOffset) { return HasCloseCover(false, uNPC, fOffset); }
    static bool HasCloseCoverLeft(Tevra_Guid uNPC, f32 fOffset) { return HasCloseCover(true, uNPC, fOffset); }
    // Whether a line from 0.3 beside the NPC (bSide true: to one side, false: the other) at 1.5 above its feet
    // reaches the human first. False when either is missing.
    static bool CanSeeFrom(Tevra_Guid uNPC, Tevra_Guid uHuman, bool bSide);

    static bool IsGrantedThisFrame() { return s_bLOSGrantedThisFrame; }
    static Tevra_Guid GetGrantedNPC() { return s_uLOSNPCGuid; }
    static s32 GetLastTicket() { return s_iLastTicket; }

private:
    static bool CanSeeThreatFromSide(bool bSide, Tevra_Guid uNPC, f32 fOffset);
    static bool HasCloseCover(bool bSide, Tevra_Guid uNPC, f32 fOffset);

    static bool s_bLOSGrantedThisFrame;
    static Tevra_Guid s_uLOSNPCGuid;
    static s32 s_iLastTicket;
};
