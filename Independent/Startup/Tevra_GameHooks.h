#pragma once
// Everything the engine asks of the game, in one table. The game fills one Tevra_GameHooks and installs it once, in
// its pre-initialisation: each part goes to the system that asks, which answers with the default written beside a
// hook left null, so the engine runs with nothing installed (a tool, a test, the engine on its own).
//
//   chunk files      the types the engine does not know                     Tevra_Chunk_Loaders.h
//   date and time    day and month names, the time and date formats         Tevra_Time_System.h
//   input            the choice of the active joystick                      Tevra_Input.h
//   console          its display, command approval, the toggle, quitting    Tevra_CommandConsole.h
//   entities         untargeted messages, update messages, extensions,      Tevra_Project_Entity.h
//                    the level file's entities
//   network          messages taken, local players, names, player lists     Tevra_Network_Hooks.h
//   chat             per-frame work, the lines the game sends itself,       Tevra_Multiplayer_Comms_System.h
//                    the profanity filter
//   sound            start-up and per-frame work, whether a sound may       Tevra_Project_Sound.h
//                    load or play, a sound device that failed
//   hierarchies      the game's skin class, drawing characters and          Tevra_Project_Hierarchy.h
//                    object hierarchies, start, shut-down and reset
//   special effects  start, shut-down, level reset and per-frame work      Tevra_SpecialFX_System.h
//   3D decals        the templates of the 3D bullet holes                   Tevra_3dDecal_System.h
//   beams            the game's beam templates and its level reset           Tevra_Beam_System.h
//   decals           the game's decal templates                             Tevra_Decal_System.h
//   animation tables the page of each weapon and vehicle state              Tevra_Project_AnimTable.h
//   render device    what to do when it cannot be made                      Tevra_RenderPlatform.h
//   fonts            special characters (icons, colour codes), the stand-in  Tevra_Font_System.h
//                    for a character the font lacks
//
// The systems keep their own setters, so that a test of one system installs only what it needs.

#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Time_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"
#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"

struct Tevra_GameHooks
{
    Tevra_Chunk_UnknownChunkHandler pfnProcessProjectChunk = nullptr;
    Tevra_Time_System::ProjectHooks xTime = {};
    Tevra_Input::JoystickHook pfnSelectJoystick = nullptr;
    Tevra_CommandConsole::ProjectHooks xConsole = {};
    Tevra_Project_Entity::Hooks xEntity;
    Tevra_Project_Chunk_Entity::Hooks xChunkEntity;
    Tevra_Network_ProjectHooks xNetwork;
    Tevra_Multiplayer_Comms_System::ProjectHooks xChat;
    Tevra_Project_Sound::Hooks xSound;
    Tevra_Project_Hierarchy::Hooks xHierarchy;
    Tevra_SpecialFX_System::ProjectHooks xSpecialFX;
    Tevra_3dDecal_System::TemplateLookup pfn3dDecalTemplate = nullptr;
    Tevra_Beam_System::ProjectHooks xBeams;
    Tevra_Decal_System::ProjectHooks xDecals;
    Tevra_Project_AnimTable::Hooks xAnimTable;
    Tevra_Platform_Render::DeviceFailureHook pfnDeviceFailure = nullptr;
    Tevra_Project_Font_System xFont;
};

// Hands every part of the table to its system, replacing whatever was installed before. The console's part must be
// in place before the engine's Initialise phase, which builds the console's display from it; a joystick hook
// installed after the input has started runs at once, and so does a device-failure hook installed after the device
// could not be made.
void Tevra_InstallGameHooks(const Tevra_GameHooks& rxHooks);
