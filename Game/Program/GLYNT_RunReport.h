#pragma once
// The state lines a scripted run prints when its script asks for a report, for the test that runs the program to
// read. Words and values in a fixed order, positions in metres with two decimals, angles in radians with three:
//   Run report <frame>: state <rule state> camera <x> <y> <z> angles <x> <y> <z>
// then, while the machine has its local player (as its HUD sees it):
//   Run report <frame> player: at <x> <y> <z> health <h> dead <0|1> weapon <type> loaded <n> spare <n> state <s>
//   armour <a>
// (state: the player state this machine's half of the player knows, -1 without one; armour: body armour 0..1 as
// the player's updates bring it)
// and one line for each other player this machine knows (its client half: health, armour and player state as his
// updates bring them):
//   Run report <frame> other <guid>: at <x> <y> <z> health <h> armour <a> state <s>
// and, where this machine runs the game's server, one line for each player's server half:
//   Run report <frame> server <guid>: at <x> <y> <z> health <h> state <player state> spawn error <e> weapon <type>
//   loaded <n> ammo <the current weapon's rounds beside the loaded ones> armour <a>
// (armour: what is left of the body armour, which takes a blow first while above 0; a last blow can take it below 0)
// and one line for each of the level's objects that stands on this machine's server (GUIDs 100000..149999, in
// order; a smashed pane or a taken pickup has no line):
//   Run report <frame> object <guid>: class <classification> at <x> <y> <z> health <h>
// and one line for each sound that has played: the voices playing it now (a voice ends in real time) and the
// voices begun since the start:
//   Run report <frame> sound <sound ID>: voices <n> started <n>
// and one line for the shots of others this machine has shown since the start: the muzzle flashes started at an
// actor's weapon for the first local player's view (his own are hidden from it) and the tracers every view draws
// (a local player's own are hidden from him):
//   Run report <frame> shots: flashes <n> tracers <n>
// and, while the level has a waypoint graph and two start positions, the route its A* search finds from the
// waypoint of start position 0 to that of start position 1 (no restricted connection classes), its waypoints in
// order (none when there is no route):
//   Run report <frame> route: from <waypoint> to <waypoint> waypoints <n>: <id> <id> ...
// and for each NPC the script sent walking, where it stands, whether its go-to started, still runs and has
// arrived, and the route it found:
//   Run report <frame> npc <guid>: at <x> <y> <z> started <0|1> walking <0|1> reached <0|1> waypoints <n>: <id> ...
// and for each of the level's hazards that has fired since the start (in the order they first fired), its kind
// (minefield, mortarfield, explosion, damagevolume, multidamagevolume, trembler) and how often (kills, shells,
// blasts, hurts):
//   Run report <frame> hazard <guid>: <kind> fired <n>
// and, once this machine has seen an incoming shell, how many shell trails it has shown and how many impacts at
// their ends:
//   Run report <frame> shells: trails <n> impacts <n>

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_RunReport
{
public:
    static void Print(u32 uFrame);
    // The players this machine knows (their client halves), its own among them, that are alive.
    static u32 CountLivePlayers();
    // The health of this machine's local player 0 as his HUD shows it, and what is left of his armour (0 to 1);
    // false without one.
    static constexpr f32 FULL_HEALTH = 100.0f;
    static bool GetOwnHealth(f32& rfHealth, f32& rfArmour);
    // The mouse movement, in counts, that turns the view of local player 0 towards the chest of the first other
    // live player this machine knows, a quarter of the way a step; false when there is none. Once the view points
    // within OTHER_AIM_SLACK of his chest (or within two counts of the aim) both are 0.
    static constexpr f32 OTHER_AIM_SLACK = 0.1f;
    static bool AimAtOther(s32& riDx, s32& riDy);
    // The same towards the chest of the living soldier (an NPC a start point made) of that GUID this machine shows,
    // or with TEVRA_GUID_UNREGISTERED the nearest.
    static bool AimAtSoldier(Tevra_Guid uSoldier, s32& riDx, s32& riDy);
    // The dives and rolls this machine's client halves of the level's soldiers (the NPCs start points made) have
    // started playing, all together.
    static u32 CountDivesShown();
    // The player state of this machine's local player 0, or of the first other player this machine knows: the
    // host's own record where this machine runs the server, else what this machine was told (its own player's
    // state as the host set it, another's as his updates bring it). -1 without such a player; ruPlayer is his GUID.
    static s32 GetPlayerState(bool bOther, Tevra_Guid& ruPlayer);
    // Where the first other player this machine knows (the one GetPlayerState names) stands, as this machine shows
    // him (x and z in metres), and whether he is alive here. False without one.
    static bool GetOtherPosition(f32& rfX, f32& rfZ, bool& rbAlive, Tevra_Guid& ruPlayer);
    // How far (across the ground, in metres) that player stands from the view of this machine's local player 0,
    // as this machine shows him. False without either.
    static bool GetOtherRange(f32& rfMetres);

private:
    // The step towards the chest of a body standing at xTarget; none once the view points within fSlack metres
    // of it (0: within two counts).
    static void AimAt(const Tevra_Vector_3& xTarget, f32 fSlack, s32& riDx, s32& riDy);
};
