#pragma once
// GLYNT_AI_Message: what level logic, vehicles, scripted-scene widgets and the AI itself tell an actor's AI. A 32-bit
// message ID followed by five 32-bit parameter words whose meaning depends on the ID (floats travel as their bits).
// The AI system takes it by reference (GLYNT_AI_System::HandleMessage) and hands it to its strategy and, for the
// attractor messages, to the NPC's free AI.
//
//  ID  name                    parameters
//   0  ATTACHED_TO_VEHICLE     none (the actor was seated in a vehicle or gun turret)
//   1  DETACHED_FROM_VEHICLE   word 1: guid of the node, start point or attractor to continue from
//   2  NODE_TRIGGERED          word 1: the node's guid (releases the wait there)
//   3  GOTO_NODE               word 1: guid of a node to head for
//   4  ATTRACTOR_NODE_PULSE    word 1: the attractor's guid; words 2-4: its position; word 5: the pulse kind
//   5  ATTRACTOR_NODE_CANCEL   word 1: the attractor's guid
//   6  START_TAKEDOWN          none
//   7  SPECIAL_ATTACK          words 1-5: the special-attack request (type, position x, y, z, target guid)
//   8  HELICOPTER_SWITCH       word 1, low byte: the value

#include "Independent/Core/Tevra_Types.h"

#include <bit>

enum GLYNT_AI_MessageID : u32
{
    GLYNT_AI_MESSAGE_ATTACHED_TO_VEHICLE = 0,
    GLYNT_AI_MESSAGE_DETACHED_FROM_VEHICLE = 1,
    GLYNT_AI_MESSAGE_NODE_TRIGGERED = 2,
    GLYNT_AI_MESSAGE_GOTO_NODE = 3,
    GLYNT_AI_MESSAGE_ATTRACTOR_NODE_PULSE = 4,
    GLYNT_AI_MESSAGE_ATTRACTOR_NODE_CANCEL = 5,
    GLYNT_AI_MESSAGE_START_TAKEDOWN = 6,
    GLYNT_AI_MESSAGE_SPECIAL_ATTACK = 7,
    GLYNT_AI_MESSAGE_HELICOPTER_SWITCH = 8,
    GLYNT_AI_MESSAGE_COUNT = 9,
};

struct GLYNT_AI_Message
{
    static constexpr u32 NUM_WORDS = 5;

    u32 m_eMessageID = GLYNT_AI_MESSAGE_COUNT;
    u32 m_auWords[NUM_WORDS] = {}; // m_auWords[0] is word 1

    GLYNT_AI_Message() = default;
    explicit GLYNT_AI_Message(u32 eMessageID, u32 uWord1 = 0, u32 uWord2 = 0, u32 uWord3 = 0, u32 uWord4 = 0,
                              u32 uWord5 = 0)
        : m_eMessageID(eMessageID), m_auWords{uWord1, uWord2, uWord3, uWord4, uWord5}
    {
    }

    static bool IsKnownID(u32 eMessageID) { return eMessageID < GLYNT_AI_MESSAGE_COUNT; }
    bool IsKnown() const { return IsKnownID(m_eMessageID); }
    u32 GetID() const { return m_eMessageID; }

    // Word uWord, counted 1..5 as the table above does; 0 outside.
    u32 GetWord(u32 uWord) const { return (uWord >= 1 && uWord <= NUM_WORDS) ? m_auWords[uWord - 1] : 0u; }
    f32 GetFloat(u32 uWord) const { return std::bit_cast<f32>(GetWord(uWord)); }
    void SetWord(u32 uWord, u32 uValue)
    {
        if (uWord >= 1 && uWord <= NUM_WORDS)
            m_auWords[uWord - 1] = uValue;
    }
    void SetFloat(u32 uWord, f32 fValue) { SetWord(uWord, std::bit_cast<u32>(fValue)); }
};

static_assert(sizeof(GLYNT_AI_Message) == 24, "an AI message is an ID and five words");
