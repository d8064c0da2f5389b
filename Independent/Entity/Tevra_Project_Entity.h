#pragma once
// Tevra_Project_Entity: what the entity system asks of the game. The game installs its answers once at start-up
// (SetHooks); a hook left null gives the answer written beside it, so the engine runs with none installed (a tool,
// a test, the engine on its own).

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
class Tevra_EntityExtension;
class Tevra_Message;
struct Tevra_Chunk_Header;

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
        // The same for a level record that carries extension data: the hook reads it from the stream. Default:
        // none, nothing read.
        Tevra_EntityExtension* (*pfnCreateServerExtensionFromData)(u16 uClassification,
                                                                   Tevra_Chunk_Stream& rxStream) = nullptr;
        Tevra_EntityExtension* (*pfnCreateClientExtensionFromData)(u16 uClassification,
                                                                   Tevra_Chunk_Stream& rxStream) = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static bool HandleUntargetedMessage(Tevra_Message* pxMessage);
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
    static f32 GetUpdatePeriod(u16 uMessageId, u16 uClassification);
    static Tevra_EntityExtension* CreateServerExtension(u16 uClassification);
    static Tevra_EntityExtension* CreateClientExtension(u16 uClassification);
    static Tevra_EntityExtension* CreateServerExtensionFromData(u16 uClassification, Tevra_Chunk_Stream& rxStream);
    static Tevra_EntityExtension* CreateClientExtensionFromData(u16 uClassification, Tevra_Chunk_Stream& rxStream);
};

// Tevra_Project_Chunk_Entity: the game's factory of level-file entities, asked before the engine's. Each hook gets
// the record's ENTI header and a stream over the record (after any extension data) and returns true when it built
// the half. Defaults: false.
class Tevra_Project_Chunk_Entity
{
public:
    struct Hooks
    {
        bool (*pfnCreateServerEntity)(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord) = nullptr;
        bool (*pfnCreateClientEntity)(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord) = nullptr;
    };

    static void SetHooks(const Hooks& xHooks);
    static bool CreateServerEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord);
    static bool CreateClientEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord);
};
