#pragma once
// What the actors ask of systems that sit beside them (squads and their chatter, scripted-scene start points,
// multiplayer events, objectives, conversations, corpses, projectiles and pickups). Each system installs its
// entries when it starts; an entry left empty answers "nothing there", so an actor never calls through a null.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

// A scripted-scene start point as the actors see it.
struct GLYNT_StartPointInfo
{
    static constexpr u32 FLAG_NO_PANIC = 1u << 8; // civilians of this start point stay calm
    u32 m_uSkin = 0;
    u32 m_uFlags = 0;
    u32 m_uSpecifiedShots = 0; // how many specified shots it names (the low 4 bits of its shot byte)
    u16 m_uItemNumber = 0;     // the item its NPC leaves when it dies; 0 none
};

class GLYNT_ActorAI;
class GLYNT_ActorInventory;
class GLYNT_Inventory_Owner;

struct GLYNT_ActorHooks
{
    // The AI system of a non-player actor (the squad manager and start point that placed it, 999 none); none
    // when the AI does not run.
    GLYNT_ActorAI* (*pfnCreateAI)(Tevra_Guid uActor, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint) = nullptr;
    // The server inventory of an actor (the server inventory system); none when it is not there.
    GLYNT_ActorInventory* (*pfnCreateServerInventory)(Tevra_Guid uOwner) = nullptr;
    // The AI inventory of an AI actor, working for the owner interface the actor keeps (the AI inventory system);
    // none when it is not there.
    GLYNT_ActorInventory* (*pfnCreateAIInventory)(Tevra_Guid uOwner, GLYNT_Inventory_Owner* pxOwner) = nullptr;
    // The AI's bookkeeping of the actors it runs each frame: the actor's class and whether its AI is free AI.
    void (*pfnCountAIActor)(u16 uClassification, bool bFreeAI) = nullptr;
    // Squad chatter: event 1 an actor was hit, 2 it was killed.
    void (*pfnChatEvent)(u32 uEvent, Tevra_Guid uAttacker, Tevra_Guid uActor) = nullptr;
    // Every squad manager forgets an actor that goes.
    void (*pfnForgetActor)(Tevra_Guid uActor) = nullptr;
    // The squad link between an actor and its target.
    u32 (*pfnGetSquadLink)(Tevra_Guid uActor, Tevra_Guid uTarget) = nullptr;
    // The player's squad member at an index, in squad order; 999 past the end.
    Tevra_Guid (*pfnGetSquadMember)(Tevra_Guid uPlayer, u32 uIndex) = nullptr;
    // The start point with the GUID (a scripted-scene widget of the start-point class); false when there is none.
    bool (*pfnGetStartPoint)(Tevra_Guid uStartPoint, GLYNT_StartPointInfo& rxInfo) = nullptr;
    // A start point's specified shot by index; false when it has none there.
    bool (*pfnGetSpecifiedShot)(Tevra_Guid uStartPoint, u32 uIndex, u8& ruShot) = nullptr;
    // A start point learns that the actor it spawned died.
    void (*pfnStartPointActorDied)(Tevra_Guid uStartPoint, Tevra_Guid uActor) = nullptr;
    // Multiplayer events: a kill, and a hit that left its victim alive.
    void (*pfnFragEvent)(Tevra_Guid uAttacker, Tevra_Guid uVictim, u32 uRegion, u32 uDamageType,
                         u32 uWeapon) = nullptr;
    void (*pfnHitEvent)(Tevra_Guid uAttacker, Tevra_Guid uVictim, u32 uRegion, u32 uDamageType, u32 uWeapon,
                        f32 fAmount) = nullptr;
    // A player died in a multiplayer game: the spawn system marks the start positions near him as dangerous.
    void (*pfnMarkSpawnDanger)(Tevra_Guid uPlayer) = nullptr;
    // The objectives count a kill.
    void (*pfnObjectiveKill)(Tevra_Guid uAttacker, Tevra_Guid uVictim) = nullptr;
    // Whether the human takes part in a running conversation.
    bool (*pfnIsInConversation)(Tevra_Guid uHuman) = nullptr;
    // The corpse table takes a dead NPC.
    void (*pfnAddCorpse)(Tevra_Guid uNPC) = nullptr;
    // Whether a dangerous server projectile lies within the squared distance of the point.
    bool (*pfnIsDangerousProjectileNear)(const Tevra_Vector_3& xPoint, f32 fDistanceSquared) = nullptr;
    // A pickup left in the world: kind 7 a weapon (value its type), 6 an item (value its number). Lifetime -666:
    // it stays.
    void (*pfnCreatePickup)(u32 uKind, u32 uValue, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                            f32 fLifetime) = nullptr;
};

class GLYNT_Actor_Hooks
{
public:
    static void SetHooks(const GLYNT_ActorHooks& xHooks);
    static const GLYNT_ActorHooks& Get();
};
