/*
 * Answers the engine chat on the game's behalf without keeping any state: the input line and
 * cursor are read straight from the comms system, and four functions go to it as hooks.
 */
#include "Game/Independent/Multiplayer/GLYNT_Project_Chat.h"

#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"

const char16_t* GLYNT_Project_Chat::GetInputLine()
{
    return Tevra_Multiplayer_Comms_System::GetLine();
}

u32 GLYNT_Project_Chat::GetInputCursor()
{
    return Tevra_Multiplayer_Comms_System::GetCursor();
}

void GLYNT_Project_Chat::Update() {}

void GLYNT_Project_Chat::Start() {}

bool GLYNT_Project_Chat::TakeLine(const char16_t* pcLine, u32 uMode)
{
    return false;
}

bool GLYNT_Project_Chat::IsProfanityFilterOn()
{
    return true;
}

void GLYNT_Project_Chat::FillHooks(Tevra_Multiplayer_Comms_System::ProjectHooks& rxHooks)
{
    // Only these four members are written, so anything else the caller set in rxHooks survives.
    rxHooks.pfnUpdate = Update;
    rxHooks.pfnStart = Start;
    rxHooks.pfnTakeLine = TakeLine;
    rxHooks.pfnIsProfanityFilterOn = IsProfanityFilterOn;
}

void GLYNT_Project_Chat::Register()
{
    Tevra_Multiplayer_Comms_System::ProjectHooks xHooks;
    FillHooks(xHooks);
    Tevra_Multiplayer_Comms_System::SetProjectHooks(xHooks);
}
