#pragma once
// GLYNT_AI_SquadManagerLink: what an actor's AI asks of the scripted-scene squad manager it belongs to. The squad
// managers sit beside the AI; each one answers through this interface and the squad managers' registry installs the
// finder at the game's start-up. Without a finder no actor has a squad manager and the AI keeps to its own defaults
// (free AI around the NPC's own position).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_SquadManagerLink
{
public:
    static constexpr f32 DEFAULT_HOME_RADIUS = 100.0f;
    static constexpr u32 FLAG_PLAYERS_SQUAD = 1u << 3; // the squad is the player's buddies

    virtual ~GLYNT_AI_SquadManagerLink() = default;

    virtual Tevra_Guid GetGuid() const = 0;
    virtual Tevra_Vector_3 GetPosition() const = 0;
    // The radius of the home area its members keep to in free AI.
    virtual f32 GetHomeRadius() const { return DEFAULT_HOME_RADIUS; }
    virtual u32 GetSquadFlags() const { return 0; }
    bool IsPlayersSquad() const { return (GetSquadFlags() & FLAG_PLAYERS_SQUAD) != 0; }

    // The squad manager with the guid (999 and destroyed ones give none).
    using Finder = GLYNT_AI_SquadManagerLink* (*)(Tevra_Guid uGuid);
    static void SetFinder(Finder pfnFinder);
    static GLYNT_AI_SquadManagerLink* Find(Tevra_Guid uGuid);
};
