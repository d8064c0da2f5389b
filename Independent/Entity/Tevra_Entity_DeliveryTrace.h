#pragma once
// The order of one frame's deliveries to server halves, kept to bring the next frame's targets toward the cache.
//
// A message to a server half is handled as it is sent, so its target is looked up at once: the GUID's index slot,
// then the entity, two cache misses in a row in a large level, at places no walk can foresee. In steady play,
// though, a frame's messages go where the last frame's went, in the same order: the same entities update in the
// same order and message the same partners. So each frame's deliveries are noted in order, and while the next
// frame delivers its k-th message, the last frame's (k + SLOT_AHEAD)-th target has its index slot brought toward
// the cache and the (k + ENTITY_AHEAD)-th (its slot there by now) its entity. A guess that fails costs two hints
// and an index read; the messages, their order and their handling are untouched.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

#include <vector>

class Tevra_Entity_DeliveryTrace
{
public:
    // A frame's deliveries past this many are not noted (the guide then ends there).
    static constexpr u32 MAX_NOTED = 1u << 16;
    static constexpr u32 SLOT_AHEAD = 12;
    static constexpr u32 ENTITY_AHEAD = 6;

    // Starts a frame: what the last one noted becomes the guide.
    void BeginFrame();
    // Notes a delivery To this GUID and brings the guide's coming targets toward the cache.
    void Note(Tevra_Guid uTo);
    // Forgets both frames and gives the memory back.
    void Reset();

    u32 GetNotedCount() const { return static_cast<u32>(m_xNoted.size()); }
    u32 GetGuideCount() const { return static_cast<u32>(m_xGuide.size()); }

private:
    std::vector<Tevra_Guid> m_xGuide; // the last frame's targets, in delivery order
    std::vector<Tevra_Guid> m_xNoted; // this frame's so far
};
