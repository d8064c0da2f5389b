/*
 * Turns shots, hits and kills into spoken remarks by the player's squad. HandleEvent sorts the
 * actors with ClassifyActor, picks a line, and passes it to SayLine, which finds a speaker and
 * either signals that NPC or hands the line to the sink. All state is static: one squad pointer,
 * the time of the last shot event and the frame of the last damage line, which together keep the
 * squad from talking too much. SetPlayerSquad must come first, as events are dropped while there
 * is no squad.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_DeltaSquad_ChatManager.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
GLYNT_Gamescene_SquadManager* s_pxPlayerSquad = nullptr;
// Far enough in the past that the first shot counts as coming after a lull.
f32 s_fLastShotEventTime = -1.0e30f;
u32 s_uLastDamageLineFrame = 0;
GLYNT_DeltaSquad_ChatManager::PlayingTest s_pfnPlayingTest = nullptr;
GLYNT_DeltaSquad_ChatManager::LineSink s_pfnLineSink = nullptr;

bool IsAnyLinePlaying()
{
    // A test function, when set, replaces the dialogue controller's answer altogether.
    return s_pfnPlayingTest ? s_pfnPlayingTest() : GLYNT_Sound_DialogueController::GetPlayingSounds() != 0;
}

Tevra_Vector_3 ChatFeetOf(const Tevra_ServerEntity_PhysicalObject& rxObject)
{
    // The qualified call always runs the physical object's own GetPosition, even where a derived
    // class overrides it.
    return rxObject.Tevra_ServerEntity_PhysicalObject::GetPosition();
}

// The NPC each member start point spawns: its own GUID plus 1 until the squad has listed them.
Tevra_Guid MemberActor(const GLYNT_Gamescene_SquadManager& rxSquad, u32 uIndex)
{
    const Tevra_Guid uSpawned = rxSquad.GetSpawnedActorGuid(uIndex);
    const Tevra_Guid uMember = rxSquad.GetMember(uIndex);
    return uSpawned != TEVRA_GUID_UNREGISTERED ? uSpawned
                                                : (uMember == TEVRA_GUID_UNREGISTERED ? uMember : uMember + 1);
}

// Whether the actor is one of the player's squad (any actor may be asked about: no assertion for a stranger).
bool IsSquadActor(Tevra_Guid uGuid)
{
    // Both the start point's GUID and that of the actor it spawned count as the member. An empty
    // member place yields TEVRA_GUID_UNREGISTERED, so that value must be ruled out before asking,
    // as ClassifyActor does. Without a squad the loop does not run.
    for (u32 u = 0; s_pxPlayerSquad && u < s_pxPlayerSquad->GetNumberMembers(); ++u)
        if (MemberActor(*s_pxPlayerSquad, u) == uGuid || s_pxPlayerSquad->GetMember(u) == uGuid)
            return true;
    return false;
}

bool IsPlayerGuid(Tevra_Guid uGuid)
{
    return uGuid != TEVRA_GUID_UNREGISTERED && uGuid <= TEVRA_GUID_LAST_PLAYER;
}
} // namespace

// The squad is not owned. The two limits are reset with it, so a new squad is not kept quiet by
// shots fired before it was set.
void GLYNT_DeltaSquad_ChatManager::SetPlayerSquad(GLYNT_Gamescene_SquadManager* pxSquad)
{
    s_pxPlayerSquad = pxSquad;
    s_fLastShotEventTime = -1.0e30f;
    s_uLastDamageLineFrame = 0;
}

void GLYNT_DeltaSquad_ChatManager::ClearPlayerSquad(GLYNT_Gamescene_SquadManager* pxSquad)
{
    // Compared first, so that a squad which is no longer the current one cannot clear its
    // successor.
    if (s_pxPlayerSquad == pxSquad)
        s_pxPlayerSquad = nullptr;
}

GLYNT_Gamescene_SquadManager* GLYNT_DeltaSquad_ChatManager::GetPlayerSquad()
{
    return s_pxPlayerSquad;
}

void GLYNT_DeltaSquad_ChatManager::SetPlayingTest(PlayingTest pfnTest)
{
    s_pfnPlayingTest = pfnTest;
}

void GLYNT_DeltaSquad_ChatManager::SetLineSink(LineSink pfnSink)
{
    s_pfnLineSink = pfnSink;
}

// The order of the tests matters. An actor whose team is not 0, 1 or 2 has no class, even a
// player; a squad soldier on team 1 is CLASS_SQUAD_MEMBER, not CLASS_FRIENDLY, because the squad
// is asked about before the team.
s32 GLYNT_DeltaSquad_ChatManager::ClassifyActor(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return CLASS_NONE;
    const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(uGuid);
    if (!pxActor)
        return CLASS_NONE;
    const s32 iTeam = pxActor->GetTeam();
    if (iTeam < 0 || iTeam > 2)
        return CLASS_NONE;
    if (IsPlayerGuid(uGuid))
        return CLASS_PLAYER;
    if (IsSquadActor(uGuid))
        return CLASS_SQUAD_MEMBER;
    if (iTeam == 0)
        return pxActor->GetClassification() == GLYNTEntityClass_GunTurret ? CLASS_NEUTRAL_TURRET : CLASS_NEUTRAL;
    return iTeam == 1 ? CLASS_FRIENDLY : CLASS_ENEMY;
}

// uFirst is the one who acts (shooter, attacker, killer) and uSecond the one it happens to. Equal
// GUIDs are dropped, so nobody's harm to himself is remarked on.
void GLYNT_DeltaSquad_ChatManager::HandleEvent(u32 uKind, Tevra_Guid uFirst, Tevra_Guid uSecond)
{
    if (!s_pxPlayerSquad || uFirst == uSecond)
        return;
    switch (uKind)
    {
    case EVENT_SHOTS_FIRED:
    {
        // A shot that arrives while a line plays leaves before the time is stored, so it does not
        // prolong the quiet period.
        if (IsAnyLinePlaying() || ClassifyActor(uSecond) != CLASS_SQUAD_MEMBER)
            return;
        const f32 fNow = Tevra_Timers::GetGameTime();
        if (fNow - s_fLastShotEventTime > SHOT_LULL_SECONDS)
        {
            s32 iLine = LINE_UNDER_FIRE;
            const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(FIRST_LOCAL_PLAYER);
            const GLYNT_ServerEntity_Actor* pxShooter = GLYNT_ServerEntity_Actor::FindActor(uFirst);
            // The direction is told from the player's view, so it is worked out only in single
            // player. Otherwise, or when the shooter is too near, the general LINE_UNDER_FIRE
            // stays.
            if (GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_SINGLEPLAYER && pxPlayer && pxShooter)
            {
                Tevra_Vector_3 xToShooter = ChatFeetOf(*pxShooter) - ChatFeetOf(*pxPlayer);
                if (xToShooter.MagnitudeSquared() > DIRECTION_RANGE_SQUARED && xToShooter.Normalise() > 0.0f)
                {
                    // Which way the fire comes from, as the player faces (his vehicle's turn included).
                    const Tevra_Matrix xOrientation = pxPlayer->GetOverallOrientation();
                    // Columns 2 and 0 of the matrix serve as the forward and side axes. The
                    // direction has length 1, so each dot product is the cosine of the angle to
                    // that axis: 1 straight ahead, -1 straight behind. A shooter in none of the
                    // four cones also keeps LINE_UNDER_FIRE.
                    const f32 fForward = xToShooter.x * xOrientation.Get(0, 2) + xToShooter.y * xOrientation.Get(1, 2) +
                                         xToShooter.z * xOrientation.Get(2, 2);
                    const f32 fSide = xToShooter.x * xOrientation.Get(0, 0) + xToShooter.y * xOrientation.Get(1, 0) +
                                      xToShooter.z * xOrientation.Get(2, 0);
                    if (fForward > DIRECTION_COSINE)
                        iLine = LINE_FIRE_AHEAD;
                    else if (fForward < -DIRECTION_COSINE)
                        iLine = LINE_FIRE_BEHIND;
                    else if (fSide > DIRECTION_COSINE)
                        iLine = LINE_FIRE_RIGHT;
                    else if (fSide < -DIRECTION_COSINE)
                        iLine = LINE_FIRE_LEFT;
                }
            }
            SayLine(iLine, uSecond, TEVRA_GUID_UNREGISTERED);
        }
        // A running fight keeps the squad quiet: only the first shot after a lull is remarked on.
        s_fLastShotEventTime = fNow;
        return;
    }
    case EVENT_DAMAGE:
    {
        const u32 uFrame = GLYNT_Entity_System::GetFrameCounter();
        // At most one damage remark a frame, so a burst that hits several actors at once does not
        // set off several lines.
        if (uFrame == s_uLastDamageLineFrame || ClassifyActor(uFirst) != CLASS_PLAYER)
            return;
        const s32 iVictim = ClassifyActor(uSecond);
        // The soldier who was hit speaks for himself. For the other victims no speaker is named,
        // and SayLine looks for the soldier nearest the attacking player. A player as victim is
        // another player, since equal GUIDs were dropped above.
        if (iVictim == CLASS_SQUAD_MEMBER)
            SayLine(LINE_HIT_BY_PLAYER, uSecond, uFirst);
        else if (iVictim == CLASS_PLAYER || iVictim == CLASS_FRIENDLY)
            SayLine(LINE_FRIEND_HIT, TEVRA_GUID_UNREGISTERED, uFirst);
        else if (iVictim == CLASS_NEUTRAL)
            SayLine(LINE_CIVILIAN_HIT, TEVRA_GUID_UNREGISTERED, uFirst);
        else
            return;
        // Reached only when a line was chosen. A hit on an enemy or a neutral turret returns
        // earlier and leaves the frame free for another hit.
        s_uLastDamageLineFrame = uFrame;
        return;
    }
    case EVENT_KILL:
    {
        const s32 iVictim = ClassifyActor(uSecond);
        if (iVictim == CLASS_ENEMY)
        {
            if (IsAnyLinePlaying())
                return;
            const s32 iKiller = ClassifyActor(uFirst);
            if (iKiller == CLASS_SQUAD_MEMBER)
                SayLine(LINE_SQUAD_KILL, uFirst, TEVRA_GUID_UNREGISTERED);
            else if (iKiller == CLASS_PLAYER)
            {
                const GLYNT_ServerEntity_Actor* pxKiller = GLYNT_ServerEntity_Actor::FindActor(uFirst);
                const GLYNT_ServerEntity_Actor* pxVictim = GLYNT_ServerEntity_Actor::FindActor(uSecond);
                // Only a long shot made on foot earns a remark; a player's kill at shorter range
                // or from a vehicle passes in silence.
                if (pxKiller && pxVictim && (ChatFeetOf(*pxKiller) - ChatFeetOf(*pxVictim)).MagnitudeSquared() > LONG_KILL_SQUARED &&
                    pxKiller->GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
                    SayLine(LINE_LONG_KILL, TEVRA_GUID_UNREGISTERED, uFirst);
            }
        }
        else if (iVictim == CLASS_SQUAD_MEMBER || iVictim == CLASS_PLAYER)
        {
            // Unlike the remarks on kills of enemies, this one does not wait for a playing line to
            // end.
            if (GLYNT_ServerEntity_Human::FindHuman(uSecond))
                SayLine(LINE_MAN_DOWN, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED);
        }
        return;
    }
    default:
        return;
    }
}

// A named speaker says the line himself and uPlayer is not used. With TEVRA_GUID_UNREGISTERED as
// speaker, one is sought near uPlayer, or near any live player if uPlayer names none. The line is
// dropped when no speaker fits.
void GLYNT_DeltaSquad_ChatManager::SayLine(s32 iLine, Tevra_Guid uSpeaker, Tevra_Guid uPlayer)
{
    if (!TEVRA_VERIFY(s_pxPlayerSquad, "Sanity check"))
        return;
    GLYNT_ServerEntity_NPC* pxSpeaker = nullptr;
    if (uSpeaker != TEVRA_GUID_UNREGISTERED)
    {
        pxSpeaker = GLYNT_ServerEntity_NPC::FindEntity(uSpeaker);
        if (!pxSpeaker)
            return;
        // Stays false when there is no live player, so nothing is said to an empty game. For lines
        // other than LINE_SQUAD_KILL one live player is enough, at whatever distance.
        bool bHeard = false;
        for (u32 uIndex = 0;; ++uIndex)
        {
            const Tevra_Guid uEach = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
            const GLYNT_ServerEntity_Player* pxEach = GLYNT_ServerEntity_Player::FindPlayer(uEach);
            if (!pxEach)
                break;
            // A squad mate's kill is remarked on only where a player hears it.
            bHeard = bHeard || iLine != LINE_SQUAD_KILL ||
                     (ChatFeetOf(*pxEach) - ChatFeetOf(*pxSpeaker)).MagnitudeSquared() < SQUAD_KILL_LISTENER_SQUARED;
        }
        if (!bHeard)
            return;
    }
    else
    {
        // The squad soldier nearest a player (the given one when it names a player).
        f32 fBest = -1.0f;
        const bool bOnePlayer = IsPlayerGuid(uPlayer);
        for (u32 uIndex = 0;; ++uIndex)
        {
            const Tevra_Guid uEach = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
            const GLYNT_ServerEntity_Player* pxEach = GLYNT_ServerEntity_Player::FindPlayer(uEach);
            if (!pxEach)
                break;
            if (bOnePlayer && uEach != uPlayer)
                continue;
            for (u32 u = 0; u < s_pxPlayerSquad->GetNumberMembers(); ++u)
            {
                GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(MemberActor(*s_pxPlayerSquad, u));
                // The health test keeps a soldier with no health left from being chosen, for
                // example to announce his own death.
                if (!pxNPC || !pxNPC->CanSignal() || pxNPC->GetHealth() <= 0.0f)
                    continue;
                const f32 fDistance = (ChatFeetOf(*pxNPC) - ChatFeetOf(*pxEach)).MagnitudeSquared();
                if (fBest < 0.0f || fDistance < fBest)
                {
                    fBest = fDistance;
                    pxSpeaker = pxNPC;
                }
            }
        }
        // For a long kill uPlayer is the killer, so fBest is the squared distance from him to the
        // nearest fit soldier, who must be close enough to remark on it.
        if (!pxSpeaker || (iLine == LINE_LONG_KILL && fBest >= LONG_KILL_LISTENER_SQUARED))
            return;
    }
    // A sink takes the line in place of the NPC, which then gets no signal.
    if (s_pfnLineSink)
        s_pfnLineSink(iLine, pxSpeaker->GetGuid());
    else
        pxSpeaker->SendSignalOfKind(static_cast<u32>(iLine), 0);
}
