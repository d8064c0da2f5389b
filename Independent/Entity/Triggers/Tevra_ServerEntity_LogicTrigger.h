#pragma once
// Tevra_ServerEntity_LogicTrigger: an AND or OR gate over inputs named by GUID. TEVRA_MSG_LOGICINPUT_TRUE and
// FALSE (u32 input GUID) set or clear the first input with that GUID; when the result changes and the gate is
// active, it sends its true block on becoming true and its false block on becoming false. Inputs keep changing
// while it is inactive, without sending. No inputs give false. Server only; every logic trigger is in the
// logic-trigger list.
//
// Record, after the activatable header: s32 version 1; u32 type (0 AND, 1 OR); u32 input count; u32 blocks (low
// 16 bits true block, high 16 bits false block); per input u32 GUID and u32 state (bit 0 set); then a
// size-prefixed block that is skipped. Saved state: the header, s32 1, type, count, blocks, inputs, s32 0.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

constexpr s32 TEVRA_SERVERENTITY_LOGICTRIGGER_VERSION_NUMBER = 1;

class Tevra_ServerEntity_LogicTrigger : public Tevra_ServerEntity_Activatable
{
public:
    enum eType : u32
    {
        TYPE_AND = 0,
        TYPE_OR = 1,
    };
    struct Input
    {
        Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
        u32 m_uState = 0;
    };
    static constexpr u32 INPUT_SET = 1u << 0;

    // No inputs, active, both blocks empty, a run-time GUID.
    Tevra_ServerEntity_LogicTrigger();
    Tevra_ServerEntity_LogicTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_LogicTrigger() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 20 + 8 * m_uNumberOfInputs; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    bool Evaluate() const;
    u32 GetType() const { return m_uType; }
    u32 GetNumberOfInputs() const { return m_uNumberOfInputs; }
    const Input* GetInput(u32 uIndex) const { return uIndex < m_uNumberOfInputs ? &m_pxInputs[uIndex] : nullptr; }
    u16 GetTrueBlock() const { return m_uTrueBlock; }
    u16 GetFalseBlock() const { return m_uFalseBlock; }

    static Tevra_ServerEntity_LogicTrigger* Find(Tevra_Guid uGuid);

private:
    u32 m_uNumberOfInputs = 0;
    Input* m_pxInputs = nullptr;
    u32 m_uType = TYPE_AND;
    u16 m_uTrueBlock = 0xFFFF;
    u16 m_uFalseBlock = 0xFFFF;
};
