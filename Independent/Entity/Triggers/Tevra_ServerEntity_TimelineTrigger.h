#pragma once
// Tevra_ServerEntity_TimelineTrigger: sends a list of blocks at set times after it is activated. Each update while
// active adds the game frame time to the elapsed time and sends the block of every enabled event whose time lies
// in [old elapsed, new elapsed); once the elapsed time has passed the last event's time the timeline deactivates
// itself (the events of that update still go). ACTIVATE goes on from the time reached, TEVRA_MSG_RESET starts
// over (and activates). TEVRA_MSG_ACTIVATEEVENT and DEACTIVATEEVENT (u32 event ID) enable and disable the first
// event with that ID: a disabled event is not sent. The events are expected in rising time order. Server only.
//
// Event (12 bytes):  0 u32 event ID   4 f32 time after activation   8 u16 block   10 u16 flags, bit 0 enabled
// Record, after the activatable header: s32 version 0, f32 elapsed, u32 event count, the events, then a
// size-prefixed block (s32 n, n bytes) that is skipped. Saved state: the header, s32 0, elapsed, count, events,
// s32 0 (8 + 16 + 12 x events bytes).

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

constexpr s32 TEVRA_SERVERENTITY_TIMELINETRIGGER_VERSION_NUMBER = 0;

class Tevra_ServerEntity_TimelineTrigger : public Tevra_ServerEntity_Activatable
{
public:
    struct Event
    {
        u32 m_uEventId = 0;
        f32 m_fTime = 0.0f;
        u16 m_uBlock = 0xFFFF;
        u16 m_uFlags = EVENT_ENABLED;
    };
    static constexpr u16 EVENT_ENABLED = 1u << 0;
    static constexpr u32 EVENT_BYTES = 12;

    // Empty and active, a run-time GUID.
    Tevra_ServerEntity_TimelineTrigger();
    Tevra_ServerEntity_TimelineTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_TimelineTrigger() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 16 + EVENT_BYTES * m_uNumberOfEvents; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    f32 GetElapsed() const { return m_fElapsed; }
    u32 GetNumberOfEvents() const { return m_uNumberOfEvents; }
    const Event* GetEvent(u32 uIndex) const { return uIndex < m_uNumberOfEvents ? &m_pxEvents[uIndex] : nullptr; }

private:
    Event* FindEvent(u32 uEventId) const;

    f32 m_fElapsed = 0.0f;
    u32 m_uNumberOfEvents = 0;
    Event* m_pxEvents = nullptr;
};
