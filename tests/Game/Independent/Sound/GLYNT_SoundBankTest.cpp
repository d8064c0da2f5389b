#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_BazookaShell.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Grenade.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Game/Independent/HUD/GLYNT_HUD_Readouts.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Sound/SoundTestSupport.h"
#include "PC/Sound/Tevra_OpenAL.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
class SoundBank : public SoundTest
{
};

// Every sound the game plays by ID, read from the constants and tables that play them: those heard without a
// position, and those played at a place (which must be mono, since only mono sounds can be positioned).
struct PlayedSounds
{
    std::vector<s32> xWithoutPosition;
    std::vector<s32> xPositioned;
};

void AddSet(std::vector<s32>& rxSounds, s32 eBase, s32 iCount)
{
    for (s32 i = 0; i < iCount; ++i)
        rxSounds.push_back(eBase + i);
}

PlayedSounds SoundsTheGamePlays()
{
    using Controller = GLYNT_ControllerEntity;
    using Human = GLYNT_ClientEntity_Human;
    PlayedSounds xSounds;
    xSounds.xWithoutPosition = {
        Controller::SOUND_EXPLOSION_SHOCK,
        Controller::SOUND_8055,
        Controller::SOUND_HEALTH_RAISED,
        Controller::NIGHT_VISION_ON_SOUND,
        Controller::NIGHT_VISION_OFF_SOUND,
        Controller::CHAT_OPEN_SOUND,
        Controller::CHAT_REFUSED_SOUND,
        GLYNT_PlayerState_Client::SOUND_LEFT_RESPAWNING,
        GLYNT_PlayerState_Client::SOUND_LEFT_DYING,
        GLYNT_Camera_Shake_System::RINGING_SOUND_ID,
        GLYNT_ClientEntity_Player::SOUND_REVEAL,
        GLYNT_HUD_WeaponReadout::SWITCH_SOUND,
        GLYNT_HUD_WeaponReadout::MODE_SOUND,
        static_cast<s32>(GLYNT_ServerInventory_System::GIVE_WEAPON_SOUND),
        static_cast<s32>(GLYNT_Weapon::ZOOM_LEVEL_SOUND),
    };
    AddSet(xSounds.xWithoutPosition, static_cast<s32>(GLYNT_Weapon::ZOOM_SOUND_BASE),
           static_cast<s32>(GLYNT_Weapon::ZOOM_SOUND_COUNT));

    // A human's sounds are positioned for everyone but his own player.
    std::vector<s32>& rxAt = xSounds.xPositioned;
    AddSet(rxAt, Human::POSTURE_SOUND_BASE, Human::FOLEY_SOUND_COUNT);
    AddSet(rxAt, Human::CLOTH_SOUND_BASE, Human::FOLEY_SOUND_COUNT);
    AddSet(rxAt, Human::WADING_SOUND_BASE, Human::FOLEY_SOUND_COUNT);
    AddSet(rxAt, Human::GEAR_SOUND_BASE, Human::FOLEY_SOUND_COUNT);
    rxAt.push_back(Human::ACTION_CHANGE_SOUND);
    for (const auto& rxSpeaker : Human::PAIN_SOUNDS)
        for (const Human::PainSoundSet& rxSet : rxSpeaker)
            AddSet(rxAt, rxSet.iBase, rxSet.iCount);
    // A bullet's impact, one of three by surface; a blast's bang, one of its choices.
    for (u32 uHitType = 0; uHitType < GLYNT_Material_System::NUM_HIT_TYPES; ++uHitType)
        if (GLYNT_Material_System::GetHitRow(uHitType).iSoundBase >= 0)
            AddSet(rxAt, GLYNT_Material_System::GetHitRow(uHitType).iSoundBase, 3);
    for (u32 uType = 0; uType < GLYNT_NUM_EXPLOSION_TYPES; ++uType)
    {
        const GLYNT_ExplosionType& rxType = GLYNT_GetExplosionType(uType);
        if (rxType.m_uSound != 0)
            AddSet(rxAt, static_cast<s32>(rxType.m_uSound), std::max(1, static_cast<s32>(rxType.m_uSoundChoices)));
    }
    rxAt.push_back(GLYNT_Firing_Effects::LAUNCH_SOUND);
    rxAt.push_back(GLYNT_PFX_SmokeTrail::LAUNCH_SOUND);
    rxAt.push_back(static_cast<s32>(GLYNT_ClientEntity_Grenade::SMOKE_SOUND));
    rxAt.push_back(static_cast<s32>(GLYNT_ClientEntity_BazookaShell::MOTOR_SOUND));
    rxAt.push_back(static_cast<s32>(GLYNT_ClientEntity_Projectile::IMPACT_SOUND_A));
    rxAt.push_back(static_cast<s32>(GLYNT_ClientEntity_Projectile::IMPACT_SOUND_B));
    return xSounds;
}

std::string BankDescription()
{
    const char* pcSource = std::getenv("GLYNT_SOURCE_DIR");
    if (!pcSource)
        return {};
    std::ifstream xInput(std::string(pcSource) + "/content/sounds/gamesnds.tvx.txt");
    return std::string(std::istreambuf_iterator<char>(xInput), std::istreambuf_iterator<char>());
}
} // namespace

// The bank the build writes from content/ holds every sound the game plays by ID: a missing one is silence, and
// for a held sound (the ringing of deafness) a failed creation.
TEST_F(SoundBank, HoldsEverySoundTheGamePlaysMonoWhereTheyArePositioned)
{
    const std::string xBank = BankDescription();
    ASSERT_FALSE(xBank.empty());
    ASSERT_TRUE(LoadSounds(xBank));

    const PlayedSounds xPlayed = SoundsTheGamePlays();
    for (s32 eSoundID : xPlayed.xWithoutPosition)
        EXPECT_TRUE(Tevra_Sound_System::IsSoundLoaded(eSoundID)) << eSoundID;
    std::vector<s32> xPositioned = xPlayed.xPositioned;
    for (s32 eSoundID : {1033, 1034, 1662})
        xPositioned.push_back(eSoundID);
    for (s32 eSoundID = 3000; eSoundID <= 3024; ++eSoundID)
        xPositioned.push_back(eSoundID);
    for (s32 eSoundID : xPositioned)
    {
        ASSERT_TRUE(Tevra_Sound_System::IsSoundLoaded(eSoundID)) << eSoundID;
        EXPECT_EQ(Tevra_DirectSound::GetNumChannels(Tevra_Sound_System::GetLoadedSoundIndex(eSoundID)), 1u) << eSoundID;
    }
}

// The deafness ringing is held looping by the camera shake's sound controller: it is created and keeps playing.
TEST_F(SoundBank, DeafnessRingingLoops)
{
    ASSERT_TRUE(LoadSounds(BankDescription()));
    s32 iSound = Tevra_Sound_System::CreateSound(GLYNT_Camera_Shake_System::RINGING_SOUND_ID);
    ASSERT_NE(iSound, TEVRA_INVALID_HANDLE);
    EXPECT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    Frames(30);
    EXPECT_TRUE(Tevra_Sound_System::IsSoundPlaying(iSound));
    Tevra_Sound_System::DestroySound(iSound);
}

// A weapon's report, played at another player's muzzle, is heard across a level: with a sound's own reach of
// 20 m a player 21 m away from a rifle firing at him heard nothing.
TEST_F(SoundBank, WeaponReportsCarryAcrossTheLevel)
{
    ASSERT_TRUE(LoadSounds(BankDescription()));
    PlaceListener(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Frame();

    for (s32 eSoundID = 1001; eSoundID <= 1032; ++eSoundID)
        for (f32 fMetres : {21.0f, 60.0f})
        {
            const Tevra_Vector_3 xMuzzle(fMetres, 0.0f, 0.0f);
            s32 iSound = Tevra_Sound_System::CreateSound3D(eSoundID, &xMuzzle, -1.0f, -1.0f);
            EXPECT_TRUE(Tevra_Sound_System::PlaySound(iSound, false)) << eSoundID << " at " << fMetres << " m";
            Tevra_Sound_System::DestroySound(iSound);
            Frame();
        }
}
