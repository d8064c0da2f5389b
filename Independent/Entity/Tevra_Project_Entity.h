#pragma once
// Tevra_Project_Entity: what the entity system asks of the game. The game installs its answers once at start-up
// (SetHooks); a hook left null gives the answer written beside it, so the engine runs with none installed (a tool,
// a test, the engine on its own).

#include "Independent/Core/Tevra_Types.h"

class Tevra_EntityExtension;
class Tevra_Message;

class Tevra_Project_Entity
{
public:
    struct Hooks
    {
        // A message for a client half that does not exist (the game may build the half and hand it the message);
        // true when the game took it. It must not take TEVRA_MSG_DESTRUCT. Default: false.
        bool (*pfnHandleUntargetedMessage)(Tevra_Message* pxMessage) = nullptr;
        // Registers the field layout of an update message for one of the game's classifications; true when it
        // knew the pair. Default: false.
        bool (*pfnRegisterUpdateMessage)(u16 uMessageId, u16 uClassification) = nullptr;
        // The period in seconds of an update message; 0 lets the engine choose. Default: 0.
        f32 (*pfnGetUpdatePeriod)(u16 uMessageId, u16 uClassification) = nullptr;
        // An extension for a new server or client half of the classification, or none. Default: none.
        Tevra_EntityExtension* (*pfnCreateServerExtension)(u16 uClassification) = nullptr;
        Tevra_EntityExtension* (*pfnCreateClientExtension)(u16 uClassification) = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static bool HandleUntargetedMessage(Tevra_Message* pxMessage);
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
    static f32 GetUpdatePeriod(u16 uMessageId, u16 uClassification);
    static Tevra_EntityExtension* CreateServerExtension(u16 uClassification);
    static Tevra_EntityExtension* CreateClientExtension(u16 uClassification);
};
