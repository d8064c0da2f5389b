// What the game's start-up installs for sound, heard through the running game over its whole sound bank: the
// animations' sound events and the humans' foley come out of the sound system, a walk is heard step by step and a
// reload by its animation, a respawn is heard, and a blast beside the player is heard and deafens him with its
// ringing.

#include "GameCoreTestSupport.h"

#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
class GameSounds : public GameCoreTest
{
protected:
    void SetUp() override
    {
        m_bGameSoundBank = true;
        GameCoreTest::SetUp();
    }

    // The host's own player, playing on Depot.
    GLYNT_ControllerEntity* PlayOnDepot()
    {
        HostGame();
        const Tevra_Guid uPlayer = Tevra_Network::GetClientID();
        EXPECT_TRUE(RunUntil([uPlayer] {
            const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
            return pxPlayer && pxPlayer->GetPlayerStateValue() == GLYNT_PLAYERSTATE_PLAYING;
        }));
        return GLYNT_Game_Core::GetLocalPlayer(0);
    }
};

// A voice of the sound system sounds the ID now: positioned (3D) or not.
struct Heard
{
    bool bHeard = false;
    bool bPositioned = false;
};
Heard Hear(s32 eSoundID)
{
    Heard xHeard;
    const s32 iIndex = Tevra_Sound_System::GetLoadedSoundIndex(eSoundID);
    for (s32 iVoice = 0; iIndex >= 0 && iVoice < Tevra_DirectSound::MAX_VOICES; ++iVoice)
    {
        const Tevra_DirectSound::VoiceInfo xInfo = Tevra_DirectSound::GetVoiceInfo(iVoice);
        if (xInfo.bInUse && xInfo.iLoadedSoundIndex == iIndex)
        {
            xHeard.bHeard = true;
            xHeard.bPositioned = xInfo.b3DEnabled;
        }
    }
    return xHeard;
}

// The footsteps by surface (a random one of each surface's set), the first on a hard floor, and the rifle's
// reload that its reload animations name.
constexpr s32 FIRST_FOOTSTEP_SOUND = 1700;
constexpr s32 LAST_FOOTSTEP_SOUND = 1743;
constexpr s32 FOOTSTEP_SOUND = FIRST_FOOTSTEP_SOUND;
constexpr s32 RELOAD_SOUND = 1950;
// The forward key of the default keyboard bindings.
constexpr u32 FORWARD_KEY = 'w';

} // namespace

// An animation's sound event names its sound by a hash of the bank's name and plays it once at the figure; a
// human's posture, foley, pain and reveal sounds play positioned for others, in 2D for his own player.
TEST_F(GameSounds, AnimationAndHumanSoundsComeOutOfTheSoundSystem)
{
    GLYNT_ControllerEntity* pxController = PlayOnDepot();
    ASSERT_NE(pxController, nullptr);
    const Tevra_Vector_3 xNear = pxController->GetGameCamera().GetPosition() + Tevra_Vector_3(2.0f, 0.0f, 0.0f);

    EXPECT_EQ(Tevra_Animation_System::GetSoundIDFromNameHash(Tevra_HashName("sounds\\impacts\\step_hard_1")),
              static_cast<u32>(FOOTSTEP_SOUND));
    EXPECT_EQ(Tevra_Animation_System::GetSoundIDFromNameHash(Tevra_HashName("sounds\\no_such_sound")), 0u);
    // Outer radius first: 2 m away it is heard within 25 m.
    ASSERT_TRUE(Tevra_Animation_System::PlayOneShotSound3D(FOOTSTEP_SOUND, xNear, 25.0f, 2.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Hear(FOOTSTEP_SOUND).bPositioned);

    ASSERT_NE(GLYNT_ClientHuman_Hooks::Get().pfnPlaySound, nullptr);
    struct Case
    {
        s32 eSoundID;
        bool bPositioned;
        bool bUseEQVoice;
    };
    const Case axCases[] = {
        {GLYNT_ClientEntity_Human::POSTURE_SOUND_BASE, true, true},
        {GLYNT_ClientEntity_Human::WADING_SOUND_BASE + 1, true, false},
        {GLYNT_ClientEntity_Human::GEAR_SOUND_BASE + 3, false, true},
        {GLYNT_ClientEntity_Human::PAIN_SOUNDS[GLYNT_ClientEntity_Human::PAIN_LOCAL][0].iBase, false, true},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_ClientHuman_Hooks::PlaySound(rxCase.eSoundID, rxCase.bPositioned ? &xNear : nullptr, 0.7f,
                                           rxCase.bUseEQVoice);
        const Heard xHeard = Hear(rxCase.eSoundID);
        EXPECT_TRUE(xHeard.bHeard) << rxCase.eSoundID;
        EXPECT_EQ(xHeard.bPositioned, rxCase.bPositioned) << rxCase.eSoundID;
    }
}

// A walk on Depot is heard step by step, and a reload by the sound events of the rifle's reload animation.
TEST_F(GameSounds, AWalkPlaysFootstepsAndAReloadItsClatter)
{
    WriteDemoLevel("Depot");
    GLYNT_ControllerEntity* pxController = PlayOnDepot();
    ASSERT_NE(pxController, nullptr);
    Tevra_PC_Input::KeyDown(FORWARD_KEY);
    u32 uFramesHeard = 0;
    for (u32 u = 0; u < 100; ++u)
    {
        Frame(20);
        for (s32 eStep = FIRST_FOOTSTEP_SOUND; eStep <= LAST_FOOTSTEP_SOUND; ++eStep)
            if (Hear(eStep).bHeard)
                ++uFramesHeard;
    }
    Tevra_PC_Input::KeyUp(FORWARD_KEY);
    EXPECT_GT(uFramesHeard, 0u);

    // The weapon view shows a reload.
    GLYNT_HUD_Weapon* pxWeaponView = pxController->GetHUD() ? pxController->GetHUD()->GetWeapon() : nullptr;
    ASSERT_NE(pxWeaponView, nullptr);
    pxWeaponView->PlayAction(GLYNT_HUD_Weapon::ACTION_RELOAD, 1.0f);
    u32 uReloadHeard = 0;
    for (u32 u = 0; u < 100; ++u)
    {
        Frame(20);
        if (Hear(RELOAD_SOUND).bHeard)
            ++uReloadHeard;
    }
    EXPECT_GT(uReloadHeard, 0u);
}

// A player coming into the game from his respawn is told so by its sound.
TEST_F(GameSounds, ARespawnIsHeard)
{
    HostGame();
    EXPECT_TRUE(RunUntil([] { return Hear(GLYNT_PlayerState_Client::SOUND_LEFT_RESPAWNING).bHeard; }));
}

// A blast beside the player: its bang is heard, and the shake deafens him with the ringing, held looping.
TEST_F(GameSounds, ABlastBesideThePlayerIsHeardAndRingsInHisEars)
{
    GLYNT_ControllerEntity* pxController = PlayOnDepot();
    ASSERT_NE(pxController, nullptr);
    const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(GLYNT_EXPLOSION_FRAG_GRENADE);
    ASSERT_TRUE(rxType.m_ucCameraShake);
    AssertCapture xAsserts;
    const Tevra_Vector_3 xBeside = pxController->GetGameCamera().GetPosition() + Tevra_Vector_3(0.5f, 0.0f, 0.0f);
    GLYNT_Explosion_System::PlayExplosionEffects(xBeside, Tevra_Vector_3(0.0f, 1.0f, 0.0f),
                                                 GLYNT_EXPLOSION_FRAG_GRENADE);
    ASSERT_LE(rxType.m_uSoundChoices, 1u);
    EXPECT_TRUE(Hear(static_cast<s32>(rxType.m_uSound)).bHeard);
    Frames(5, 20);
    EXPECT_TRUE(Hear(GLYNT_Camera_Shake_System::RINGING_SOUND_ID).bHeard);
    EXPECT_FALSE(xAsserts.HasMessage("Couldn't create sound"));
    EXPECT_EQ(xAsserts.Count(), 0u);
}
