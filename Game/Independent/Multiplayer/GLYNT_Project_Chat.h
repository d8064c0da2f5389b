#pragma once
// The game's answers to the engine chat (Tevra_Multiplayer_Comms_System). Plain functions without state,
// called on the main thread; Register installs the ones the chat asks.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Project_Chat
{
public:
    // For the HUD's chat input element: the chat's input line (zero-terminated, at most 256 characters) and
    // the cursor in it.
    static const char16_t* GetInputLine();
    static u32 GetInputCursor();
    // Every frame, and at the chat's start and the game's render: nothing to do.
    static void Update();
    static void Start();
    // The chat itself sends every typed line as talk, team talk or tell.
    static bool TakeLine(const char16_t* pcLine, u32 uMode);
    // Lines are filtered.
    static bool IsProfanityFilterOn();

    static void Register();
};
