/*
 * Runs a two-state machine: idle counts thinks down to a scan for a nearby player, and a confirmed
 * one moves it to the throw state. There each think aims the combat behaviour at the player's
 * current position, until the behaviour finishes or the player is gone. State changes go through
 * EnterState, which keeps the state and the combat behaviour in step. ThinkOnce returns true when
 * the new state should run within the same think.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Civilian.h"

#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

#include <bit>
#include <cmath>

GLYNT_AI_Strategy_Civilian::GLYNT_AI_Strategy_Civilian(GLYNT_AI_System* pxParentSystem)
    : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_CIVILIAN, pxParentSystem)
{
}

void GLYNT_AI_Strategy_Civilian::Initialise()
{
    GLYNT_AI_Strategy::Initialise();
    m_eState = STATE_IDLE;
    m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    // With no wait left, the first think after this scans at once.
    m_iThinksUntilScan = 0;
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
}

// eState indexes STATE_BEHAVIOURS unchecked, so it must be below NUM_STATES. Going idle forgets
// the target; entering the throw leaves it for the caller to set.
void GLYNT_AI_Strategy_Civilian::EnterState(u32 eState)
{
    m_eState = eState;
    SetCombatBehaviour(STATE_BEHAVIOURS[eState]);
    if (eState == STATE_IDLE)
        m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
}

f32 GLYNT_AI_Strategy_Civilian::GetThrowElevation(f32 fDistance, f32 fHeight, f32 fSpeed)
{
    // The lower of the two elevations whose parabola at that speed passes through the point.
    const f32 fGravity = Tevra_Dynamics_System::GRAVITY;
    const f32 fSpeedSquared = fSpeed * fSpeed;
    // The term under the root of the projectile equation. On level ground it is v^4 - g^2 d^2,
    // which turns negative once the distance passes v^2 / g, the longest reach at that speed.
    const f32 fRoot =
        fSpeedSquared * fSpeedSquared - fGravity * (fGravity * fDistance * fDistance + 2.0f * fHeight * fSpeedSquared);
    // The distance test keeps the division below away from zero. Writing the root test as a
    // negated >= also catches NaN, which fails every comparison.
    if (fDistance <= 1.0e-4f || !(fRoot >= 0.0f))
        return MAX_THROW_ELEVATION;
    // Subtracting the root picks the flatter arc; adding it would give the high lob.
    const f32 fElevation = std::atan((fSpeedSquared - std::sqrt(fRoot)) / (fGravity * fDistance));
    // A target well below the thrower can call for a downward angle, which is held at level.
    if (!(fElevation >= 0.0f))
        return 0.0f;
    return fElevation > MAX_THROW_ELEVATION ? MAX_THROW_ELEVATION : fElevation;
}

Tevra_Vector_3 GLYNT_AI_Strategy_Civilian::GetThrowAimPoint(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTarget)
{
    // y points down: the height above the thrower is the fall in y, and raising the aim point lowers its y.
    const f32 fDX = xTarget.x - xFrom.x;
    const f32 fDZ = xTarget.z - xFrom.z;
    const f32 fDistance = std::sqrt(fDX * fDX + fDZ * fDZ);
    // For example, a thrower at y 10 and a target at y 7 give a height of +3, so the target is
    // above.
    const f32 fHeight = xFrom.y - xTarget.y;
    const f32 fElevation = GetThrowElevation(fDistance, fHeight, THROW_SPEED);
    Tevra_Vector_3 xAim = xTarget;
    xAim.y -= std::tan(fElevation) * fDistance;
    return xAim;
}

void GLYNT_AI_Strategy_Civilian::Think()
{
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    if (!TEVRA_VERIFY(rxWorld.IsNPC(*this), "Assumed civilian is an NPC"))
        return;
    if (!TEVRA_VERIFY(rxWorld.IsCivilian(*this), "Not a civilian?"))
        return;
    // The scan count does not run down while the civilian is attached to a vehicle.
    if (rxWorld.IsAttachedToVehicle(*this))
        return;
    for (u32 uPass = 0; uPass < MAX_THINK_PASSES; ++uPass)
    {
        if (!ThinkOnce())
            return;
    }
}

bool GLYNT_AI_Strategy_Civilian::ThinkOnce()
{
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    switch (m_eState)
    {
    case STATE_IDLE:
    {
        // A count of 100 is used up by 100 thinks, and the scan comes on the 101st.
        if (m_iThinksUntilScan > 0)
        {
            --m_iThinksUntilScan;
            return false;
        }
        bool bFound = false;
        if (rxWorld.GetCivilianBehaviour(*this) == 0)
        {
            Tevra_Guid auPlayers[MAX_SCANNED_PLAYERS];
            const u32 uCount =
                rxWorld.FindLivingPlayersNear(*this, SCAN_RANGE_SQUARED, auPlayers, MAX_SCANNED_PLAYERS);
            // The second test keeps the index inside the array even if a world reports more
            // players than it was asked for.
            for (u32 uPlayer = 0; uPlayer < uCount && uPlayer < MAX_SCANNED_PLAYERS; ++uPlayer)
            {
                GLYNT_AI_StrategyLink xLink;
                // The first confirmed player in list order is taken, not the nearest.
                if (rxWorld.GetSenseLink(*this, auPlayers[uPlayer], xLink) && xLink.m_bConfirmed)
                {
                    rxWorld.TriggerDialogue(*this, SPOTTED_DIALOGUE_TYPE, 0);
                    EnterState(STATE_THROW);
                    m_uTargetGuid = auPlayers[uPlayer];
                    bFound = true;
                    break;
                }
            }
        }
        // Drawn after each scan, hit or miss, and also when the behaviour value ruled the search
        // out. A draw of 0 gives 100 and one of 200 gives 300, the highest count LoadOwn accepts.
        m_iThinksUntilScan = SCAN_THINKS_BASE + static_cast<s32>(Tevra_Random::NextSecondary() % SCAN_THINKS_DRAW_RANGE);
        return bFound;
    }
    case STATE_THROW:
    {
        const GLYNT_AI_Behaviour* pxSpecial = GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
        if (!pxSpecial || pxSpecial->IsFinished())
        {
            EnterState(STATE_IDLE);
            return false;
        }
        Tevra_Vector_3 xPlayer;
        Tevra_Vector_3 xOwn;
        if (!rxWorld.GetPlayerPosition(m_uTargetGuid, xPlayer) || !rxWorld.GetPosition(*this, xOwn))
        {
            // The player left the game (or died) while the civilian was about to throw: it calms down.
            Tevra_PlatformLogfile::DebugPrintf("AI: civilian lost its target %u\n", static_cast<unsigned>(m_uTargetGuid));
            EnterState(STATE_IDLE);
            return false;
        }
        // Repeated on each think of the throw, so the aim follows a player who moves.
        GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT)
            ->SetSpecialAttack(THROW_SPECIAL_ATTACK, GetThrowAimPoint(xOwn, xPlayer), m_uTargetGuid);
        return false;
    }
    default:
        TEVRA_FAIL("Unhandled state");
        return false;
    }
}

void GLYNT_AI_Strategy_Civilian::SaveOwn(Tevra_Chunk_Stream& rxCursor) const
{
    // LoadOwn reads these words by position, so both must change together.
    rxCursor << m_iThinksUntilScan << m_eState << m_uTargetGuid;
}

bool GLYNT_AI_Strategy_Civilian::LoadOwn(Tevra_Chunk_Stream& rxCursor)
{
    u32 auWords[OWN_SAVE_SIZE / 4] = {};
    if (!GLYNT_AI_Behaviour::ReadSavedWords(rxCursor, auWords, OWN_SAVE_SIZE / 4))
        return false;
    // The count was saved as a signed word, so a stored 0xFFFFFFFF comes back as -1 and is
    // refused. Members are written after the checks, so a refused load leaves them as they were.
    const s32 iThinks = std::bit_cast<s32>(auWords[0]);
    if (iThinks < 0 || iThinks > MAX_THINKS_UNTIL_SCAN || auWords[1] >= NUM_STATES)
        return false;
    m_iThinksUntilScan = iThinks;
    m_eState = auWords[1];
    m_uTargetGuid = auWords[2];
    return true;
}
