#pragma once
// Writers of the level records of the game's speech objects, each matching its reader and able to write any
// version number (a reader refuses the versions it does not know): the loudspeaker (0x800A) and the conversation
// (0x8018), Game/Independent/Entity/Speech.

#include "Independent/Core/Tevra_Types.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include <vector>

namespace GLYNT_SpeechRecords
{
using Record = std::vector<u8>;

// Class 0x800A: version, then the 40 bytes of settings.
struct Tannoy
{
    s32 iVersion = 0;
    f32 afPosition[3] = {};
    s32 iLineID = 0;
    f32 fInnerRadius = 0.0f;
    f32 fOuterRadius = 0.0f;
    f32 fMinDelay = 0.0f;
    f32 fMaxDelay = 0.0f;
    f32 fVolume = 1.0f;
    u32 uFlags = 0; // bit 0 pause music, 1 repeat, 2 without position, 3 on, 4 switched on by a conversation
};
Record Write(const Tannoy& xRecord);

// A conversation's step: its block and the delay before it in whole seconds.
struct Step
{
    u16 uBlock = 0xFFFF;
    u16 uDelaySeconds = 0;
};

// Class 0x8018: the activatable header, version, current step, step count, timer, flags (version 1), steps.
struct Conversation
{
    Tevra_LogicRecords::Header xHeader;
    s32 iVersion = 1;
    s32 iCurrentStep = -1;
    f32 fTimer = 0.0f;
    u32 uFlags = 0; // byte 0 protect speakers, byte 1 finished
    std::vector<Step> xSteps;
    s64 iCount = -1; // the number of steps when negative
};
Record Write(const Conversation& xRecord);
} // namespace GLYNT_SpeechRecords
