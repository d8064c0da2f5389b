#pragma once
// The game's answers to the engine chat (Tevra_Multiplayer_Comms_System). Plain functions without state,
// called on the main thread. The game installs them with the rest of its hooks (GLYNT_GameHooks).

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"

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

    // Puts the answers the chat asks into the chat part of the game's hooks.
    static void FillHooks(Tevra_Multiplayer_Comms_System::ProjectHooks& rxHooks);
    // Installs them alone: for running the chat without the rest of the game.
    static void Register();
};
