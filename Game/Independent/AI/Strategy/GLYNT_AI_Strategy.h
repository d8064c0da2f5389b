#pragma once
// GLYNT_AI_Strategy: the thinking layer of an actor whose AI system is in its gamescene state. A strategy owns the
// actor's two behaviours (movement and combat, built in its GLYNT_AI_BehaviourAllocator), updates both every frame
// and, every 0.1 s, thinks: it looks at what the actor's squad knows, at its weapon and its vehicle
// (GLYNT_AI_StrategyWorld) and chooses which combat behaviour runs and at which target. The kind of strategy follows
// the kind of actor: gamescene NPCs, vehicles, gun turrets, civilians and little-bird helicopters.
//
// Saved data (32-bit little-endian words): the subclass's words, then the base's four (movement behaviour ID,
// combat behaviour ID, think timer, strategy flags), then the movement behaviour's data, then the combat
// behaviour's. A saved game is outside input: Load answers false on a short record or a value outside its table,
// and the record is refused.
//
// Main thread, server only.

#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_AI_System;
class Tevra_Chunk_Stream;

enum eGLYNT_AI_StrategyType : u32
{
    GLYNT_AI_STRATEGY_GAMESCENE = 0,
    GLYNT_AI_STRATEGY_VEHICLE = 1,
    GLYNT_AI_STRATEGY_GUNTURRET = 2,
    GLYNT_AI_STRATEGY_CIVILIAN = 3,
    GLYNT_AI_STRATEGY_LITTLEBIRD = 4,
    GLYNT_AI_NUM_STRATEGY_TYPES = 5,
};

class GLYNT_AI_Strategy
{
public:
    static constexpr f32 THINK_INTERVAL = 0.1f;
    static constexpr u32 BASE_SAVE_SIZE = 16;
    // The 1-in-51 draw that lets an attack switch to a better target.
    static constexpr u32 RETARGET_DRAW_RANGE = 51;
    // A think that thinks again at once does so a few times at most (each pass changes the state).
    static constexpr u32 MAX_THINK_PASSES = 4;

    // m_uStrategyFlags
    enum : u32
    {
        FLAG_FREE_AI_REQUEST = 1u << 0, // the movement behaviour asks for free AI; the AI system reacts
    };

    // The strategy of a type (0-4), initialised; null (reported) for any other type.
    static GLYNT_AI_Strategy* CreateStrategy(u32 uStrategyType, GLYNT_AI_System* pxParentSystem);

    virtual ~GLYNT_AI_Strategy();
    GLYNT_AI_Strategy(const GLYNT_AI_Strategy&) = delete;
    GLYNT_AI_Strategy& operator=(const GLYNT_AI_Strategy&) = delete;

    // Every frame: the movement behaviour, then the combat behaviour; then the think timer runs down by the frame's
    // game time step and, once below 0, goes back to THINK_INTERVAL and Think runs.
    void Update(f32 fTimeStep);

    virtual void Think() = 0;
    // The movement behaviour, then the combat behaviour see the message.
    virtual void HandleMessage(const GLYNT_AI_Message& xMessage);

    // ---- Saved data ----
    virtual void Save(Tevra_Chunk_Stream& rxCursor) const;
    virtual u32 GetSaveSize() const;
    // Right after creation. False refuses the record (short, or a value outside its table).
    virtual bool Load(Tevra_Chunk_Stream& rxCursor);

    // The random first delay, the allocator and empty slots; the subclasses then choose their first behaviours.
    virtual void Initialise();
    // Replaces the behaviour of a type with a new one of an ID and starts it. Choosing the ID already in the slot
    // is reported, and the behaviour is rebuilt.
    virtual void SetBehaviour(u32 uBehaviourType, u32 uBehaviourID);

    // Both behaviours (each when present), for the AI system.
    void OnInitialise();
    void OnFreeAIEnded();
    // True unless a present behaviour answers false.
    bool IsActionPermitted(u32 uActionID) const;

    u32 GetStrategyType() const { return m_eStrategyType; }
    GLYNT_AI_System* GetParentSystem() const { return m_pxParentSystem; }
    GLYNT_AI_Behaviour* GetBehaviour(u32 uBehaviourType) const;
    u32 GetBehaviourID(u32 uBehaviourType) const;
    f32 GetThinkTimer() const { return m_fThinkTimer; }
    u32 GetStrategyFlags() const { return m_uStrategyFlags; }
    void SetStrategyFlags(u32 uFlags) { m_uStrategyFlags = uFlags; }
    const GLYNT_AI_BehaviourAllocator* GetAllocator() const { return m_pxBehaviourAllocator; }

    // The state and target shown by the debug display; 0 and 999 for a strategy that has none.
    virtual u32 GetState() const { return 0; }
    virtual Tevra_Guid GetTargetGuid() const { return TEVRA_GUID_UNREGISTERED; }

protected:
    GLYNT_AI_Strategy(u32 uStrategyType, GLYNT_AI_System* pxParentSystem);

    // The subclass's own words, before the base's.
    virtual void SaveOwn(Tevra_Chunk_Stream& /*rxCursor*/) const {}
    virtual u32 GetOwnSaveSize() const { return 0; }
    virtual bool LoadOwn(Tevra_Chunk_Stream& /*rxCursor*/) { return true; }

    // Enters a combat behaviour with a target (SetTarget), for the strategies that aim.
    void SetCombatBehaviour(u32 uBehaviourID);
    void SetCombatTarget(Tevra_Guid uTarget);

    u32 m_eStrategyType;
    GLYNT_AI_Behaviour* m_apxBehaviours[GLYNT_AI_NUM_BEHAVIOUR_TYPES] = {};
    GLYNT_AI_BehaviourAllocator* m_pxBehaviourAllocator = nullptr;
    GLYNT_AI_System* m_pxParentSystem;
    u32 m_aeBehaviourIDs[GLYNT_AI_NUM_BEHAVIOUR_TYPES] = {GLYNT_AI_BEHAVIOUR_NONE, GLYNT_AI_BEHAVIOUR_NONE};
    f32 m_fThinkTimer = 0.0f;
    u32 m_uStrategyFlags = 0;
};
