#pragma once
// The game's layer over the engine's entity system: the answers the engine asks of the game (messages for client
// halves that do not exist yet, update-message layouts, update periods, extensions), the creation of client halves
// from create messages, the request for a missing half's create message, the frame counters, the pass after a
// saved game has been loaded, and the freshness rule of the messages a client keeps in step with.
//
// Client halves made from create messages, and update layouts, come from two tables (GLYNT_Entity_ClientCreate.cpp),
// one slot per classification; a slot whose class is not built yet is empty. Filling it is one line.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_Project_Entity.h"

class Tevra_Message;

class GLYNT_Entity_System
{
public:
    // A message stamped more than this ahead of the local clock cannot vouch for its time: the client's clock
    // follows the host's to within the connection's latency once it has joined.
    static constexpr f32 MAX_SECONDS_AHEAD = 60.0f;
    // Further ahead still, it was sent before the clocks were last reset (an old game).
    static constexpr f32 OLD_GAME_SECONDS_AHEAD = 1800.0f;

    // Builds a client half from a create message (the half takes the message's From as its GUID).
    using ClientBuilder = bool (*)(Tevra_Message* pxMessage);
    // Registers the update-message layout of a classification; true when it did.
    using LayoutRegistration = bool (*)(u16 uMessageId, u16 uClassification);

    struct ClientSlot
    {
        u16 uClassification;
        const char* pcClass;
        ClientBuilder pfnBuild; // null while the class is not built
    };
    struct LayoutSlot
    {
        u16 uClassification;
        const char* pcLayout;
        LayoutRegistration pfnRegister; // null while the layout is not built
    };

    // ---- The engine's hooks ----
    static void FillHooks(Tevra_Project_Entity::Hooks& rxHooks);
    // ClientCreate, then RequestCreateMessage, then FilterEarlyMessage: the first that takes the message.
    static bool HandleUntargetedMessage(Tevra_Message* pxMessage);
    // Only for TEVRA_MSG_CLIENTUPDATE and a classification of the layout table.
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
    // 0: the engine's own period.
    static f32 GetUpdatePeriod(u16 uMessageId, u16 uClassification);

    // ---- Client halves ----
    // A create message (the engine's door, lift, switch and advanced-light messages, or the game's client-create
    // message) builds the half of its classification; true when it did. A mismatch between the message and its
    // classification, or a classification without a class, is reported and builds nothing.
    static bool ClientCreate(Tevra_Message* pxMessage);
    // For an update of a classification that has a client half (HasClientHalf), or a static object's replacement,
    // asks the host for the entity's create message; true for those kinds (even when no message could be made).
    static bool RequestCreateMessage(Tevra_Message* pxMessage);
    // Messages that may arrive before their entity's half exists and are dropped: true when consumed.
    static bool FilterEarlyMessage(Tevra_Message* pxMessage);
    // Whether a client may ask for the create message of an entity of the classification.
    static bool HasClientHalf(u16 uClassification);
    static const ClientSlot* FindClientSlot(u16 uClassification);
    static const LayoutSlot* FindLayoutSlot(u16 uClassification);

    // ---- Frames ----
    // The engine's entity update, then both counters one step on. Once per game frame.
    static void Update();
    static void IncrementFrameCounter();
    // Frames since the game started (reset only when the game shuts down) and since the last load (the
    // after-load pass resets it).
    static u32 GetFrameCounter();
    static u32 GetFramesSinceLastLoad();
    // The game's shut-down: both counters back to 0, so that a game started again counts from its start.
    static void ResetFrameCounters();
    // After a level's entities, a checkpoint or a saved game have been loaded: the load counter to 0, then every
    // server physical object's after-load step, then the systems' step (the scripted-scene widgets', which need
    // every entity in place).
    static void AfterLoad();
    using AfterLoadStep = void (*)();
    // The systems' after-load step, installed at the game's start-up (none clears it).
    static void SetAfterLoadStep(AfterLoadStep pfnStep);

    // ---- Freshness ----
    // True when the message may be handled, and then its sent time becomes the stamp. In a game without the
    // external network every message is fresh. Otherwise a message sent more than 1800 s after the local clock is
    // refused with a report (an old game's), and one sent earlier than the last accepted message of its kind (the
    // stamp) is dropped (logged). A message more than MAX_SECONDS_AHEAD ahead of the clock is taken, but the stamp
    // keeps the clock's reading instead of its time, so one bad stamp cannot silence its kind. With no stamp every
    // message is fresh.
    static bool CheckMessageTimeStamp(const Tevra_Message& rxMessage, f32* pfStamp);

    // Whether the game makes the client half of an entity of the classification (and so sends its create
    // message to a joining machine): every game classification, and the engine's destructible lights, static
    // objects, advanced lights, doors, lifts and switches.
    static bool HasGameClientHalf(u16 uClassification);
};
