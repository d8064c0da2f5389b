#pragma once
// Tevra_Project_Cutscene: what the cutscene system asks of the game. The game installs its answers once at start-up
// (SetHooks); a hook left null gives the answer written beside it, so the engine runs with none installed.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Cutscene;
class Tevra_Cutscene_Actor;
class Tevra_Cutscene_Attachment;
class Tevra_Cutscene_CharacterActor;
class Tevra_Cutscene_Event;

class Tevra_Project_Cutscene
{
public:
    struct Hooks
    {
        // The game's own cutscene of a type and name; none leaves it to the engine. Default: none.
        Tevra_Cutscene* (*pfnCreateCutscene)(s32 iType, const char* pcName) = nullptr;
        // The game's own actor and event kinds. Default: none.
        Tevra_Cutscene_Actor* (*pfnCreateActor)(s32 iType, Tevra_Cutscene* pxCutscene) = nullptr;
        Tevra_Cutscene_Event* (*pfnCreateEvent)(s32 iKind, Tevra_Cutscene* pxCutscene) = nullptr;
        Tevra_Cutscene_Attachment* (*pfnCreateAttachment)(Tevra_Cutscene_CharacterActor* pxActor, s32 iKind) = nullptr;
        // The camera's field of view (horizontal, radians) when its record has none. Default: 75 degrees.
        f32 (*pfnGetDefaultFieldOfView)() = nullptr;
        // Whether the cutscenes a level starts by itself play in this game (the game keeps them to its own
        // modes). Default: true.
        bool (*pfnMayStartWithLevel)() = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static Tevra_Cutscene* CreateCutscene(s32 iType, const char* pcName);
    static Tevra_Cutscene_Actor* CreateActor(s32 iType, Tevra_Cutscene* pxCutscene);
    static Tevra_Cutscene_Event* CreateEvent(s32 iKind, Tevra_Cutscene* pxCutscene);
    static Tevra_Cutscene_Attachment* CreateAttachment(Tevra_Cutscene_CharacterActor* pxActor, s32 iKind);
    static f32 GetDefaultFieldOfView();
    static bool MayStartWithLevel();
};
