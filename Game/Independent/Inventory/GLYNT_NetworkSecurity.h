#pragma once
// The host's fairness check on shots in a game over the external network. Clients work out their own hits and
// report them in the attack message; before a reported bullet is applied the host checks that the firer stands
// where the host has him (within 2.5 m), inside the range that positions can take in messages, and that an entity
// reported as hit stands where the host has it (within 2.5 m). A refused bullet is reported on the debugger output
// ("%u (%s): disallowed bullet (%s)") and the firer is not told.
//
// During a network stall (nothing received for more than 0.5 s with more than one player) the remote players'
// machines are frozen, so the shots and explosions of the host's own players spare them: the protection holds for
// the whole stall and 0.25 s (two players) or 1 s (more) after traffic resumes.
//
// One static state: the protection time, 0 at start, at each level reset and at shut-down.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

struct GLYNT_Attack_Hit;

class GLYNT_NetworkSecurity
{
public:
    static constexpr f32 MAX_OFFSET_SQUARED = 6.25f; // 2.5 m
    static constexpr f32 NET_RANGE_XZ = 512.0f;      // the range of compressed positions
    static constexpr f32 NET_RANGE_Y = 32.0f;
    static constexpr u32 STALL_MS = 500;
    static constexpr f32 PROTECTION_TWO_PLAYERS = 0.25f;
    static constexpr f32 PROTECTION_MORE_PLAYERS = 1.0f;

    static void Initialise();
    static void Reset();
    static void Shutdown();
    // Once a frame: raises the protection during a stall, else runs it down by the frame time.
    static void Update(f32 fFrameTime);

    // The external network is active, there is more than one player and the protection runs.
    static bool IsActive();
    static f32 GetProtectionTime();

    // Whether the host may apply the bullet the firer reported. Without the external network every bullet passes.
    static bool ValidateBullet(Tevra_Guid uFirer, const GLYNT_Attack_Hit& xBullet);

    // While the protection runs, whether a shot or explosion of uAttacker must spare uVictim: the attacker is a
    // player on the host's own machine and the victim a player of another machine.
    static bool SparesVictim(Tevra_Guid uAttacker, Tevra_Guid uVictim);
};
