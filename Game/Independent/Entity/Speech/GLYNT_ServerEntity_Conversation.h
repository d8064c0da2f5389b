#pragma once
// GLYNT_ServerEntity_Conversation (classification 0x8018): a scripted exchange played as a sequence of steps, on
// the host only. A step is an editor-wired message block (a scripted line for an NPC, a loudspeaker switched on)
// sent after the step's delay; the conversation then waits until a speaker that the step addresses reports that
// its line is over (GLYNT_MSG_DIALOGUE_STATUS, any code), and counts down to the next step.
//
//   waiting for its trigger   current step -1, timer 0      a trigger while active starts step 0's delay
//   counting down to step k   current step k - 1, timer > 0  the timer running out sends step k's block
//   waiting for step k        current step k, timer 0       a matching report starts step k + 1's delay,
//                                                             or ends the sequence after the last step
//   finished                  current step -1, finished      a new trigger runs it again
//
// A report matches when the current step's block has a message To the reporter's GUID or to that GUID minus one
// (a speaker's client and server GUIDs lie side by side). A step whose block names no speaker never advances.
// Reports are made on this machine only: another machine's is refused. Switching it off only stops new triggers.
// While it runs with the protect flag, the NPCs its remaining steps make speak cannot be killed
// (IsSpeakerInConversation).
//
// Record and saved state (after the entity's GUID):
//   the activatable header (s32 2, s32 active)
//   0  s32 version, 0 or 1       4  s32 current step (-1 not started)   8  s32 step count
//   12 f32 timer (s)             16 u32 flags (version 1 only): byte 0 protect speakers, byte 1 finished, bytes 2
//                                   and 3 kept as read
//   then one u32 per step: low 16 bits the block (0xFFFF none), high 16 bits the delay in whole seconds
// Another version is refused. A record with a current step and no timer resumes that step one second after
// the level starts (or is finished when the step lies past the end).

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

class GLYNT_ServerEntity_Conversation : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr s32 CURRENT_VERSION = 1;
    static constexpr u16 NO_BLOCK = 0xFFFF;
    static constexpr f32 SHORTEST_DELAY = 0.001f;
    static constexpr f32 RESUME_DELAY = 1.0f;

    explicit GLYNT_ServerEntity_Conversation(Tevra_Guid uGuid);
    GLYNT_ServerEntity_Conversation(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~GLYNT_ServerEntity_Conversation() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    s32 GetCurrentStep() const { return m_iCurrentStep; }
    s32 GetStepCount() const { return m_iStepCount; }
    f32 GetTimer() const { return m_fTimer; }
    bool IsFinished() const { return m_bFinished; }
    bool ProtectsSpeakers() const { return m_bProtectSpeakers; }
    u16 GetStepBlock(s32 iStep) const;
    f32 GetStepDelay(s32 iStep) const;

    // Whether a running conversation with the protect flag still has, from its current step on (every step before
    // it starts), a scripted line for the speaker (its GUID, or the GUID after it).
    static bool IsSpeakerInConversation(Tevra_Guid uSpeaker);
    static GLYNT_ServerEntity_Conversation* FindEntity(Tevra_Guid uGuid);

    // Every listed one in turn (reports and diagnostics).
    using Visitor = void (*)(const GLYNT_ServerEntity_Conversation& rxEntity, void* pUser);
    static void VisitAll(Visitor pfnVisit, void* pUser);

protected:
    void OnTrigger() override;

private:
    void OnStatus(const Tevra_Message& xMessage);
    // Whether the step's block has a message To the GUID or the GUID minus one (of the ID, or any ID for 0).
    bool StepAddresses(s32 iStep, Tevra_Guid uGuid, u16 uMessageId) const;
    void ScheduleStep(s32 iStep);

    s32 m_iCurrentStep = -1;
    s32 m_iStepCount = 0;
    u32* m_puSteps = nullptr;
    f32 m_fTimer = 0.0f;
    bool m_bProtectSpeakers = false;
    bool m_bFinished = false;
    u8 m_aucReserved[2] = {};
    bool m_bListed = false;
};
