#include "Independent/Sound/SoundTestSupport.h"
#include "PC/Sound/Tevra_OpenAL.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
class SoundBank : public SoundTest
{
};
} // namespace

// The bank the build writes from content/ holds every sound the game plays by ID; those played at a position are
// mono, since only mono sounds can be positioned.
TEST_F(SoundBank, HoldsTheGamesSoundsMonoWhereTheyArePositioned)
{
    const char* pcSource = std::getenv("GLYNT_SOURCE_DIR");
    ASSERT_NE(pcSource, nullptr);
    std::ifstream xInput(std::string(pcSource) + "/content/sounds/gamesnds.tvx.txt");
    ASSERT_TRUE(xInput);
    ASSERT_TRUE(LoadSounds(std::string(std::istreambuf_iterator<char>(xInput), std::istreambuf_iterator<char>())));

    const s32 aeSoundsWithoutPosition[] = {1123, 1522, 1523, 1524, 1525, 1925};
    for (s32 eSoundID : aeSoundsWithoutPosition)
        EXPECT_TRUE(Tevra_Sound_System::IsSoundLoaded(eSoundID)) << eSoundID;
    std::vector<s32> xPositioned = {1033, 1034, 1662, 2019, 2020, 2021, 2022};
    for (s32 eSoundID = 3000; eSoundID <= 3024; ++eSoundID)
        xPositioned.push_back(eSoundID);
    for (s32 eSoundID : xPositioned)
        EXPECT_EQ(Tevra_DirectSound::GetNumChannels(Tevra_Sound_System::GetLoadedSoundIndex(eSoundID)), 1u) << eSoundID;
}

// A weapon's report, played at another player's muzzle, is heard across a level: with a sound's own reach of
// 20 m a player 21 m away from a rifle firing at him heard nothing.
TEST_F(SoundBank, WeaponReportsCarryAcrossTheLevel)
{
    const char* pcSource = std::getenv("GLYNT_SOURCE_DIR");
    ASSERT_NE(pcSource, nullptr);
    std::ifstream xInput(std::string(pcSource) + "/content/sounds/gamesnds.tvx.txt");
    ASSERT_TRUE(xInput);
    ASSERT_TRUE(LoadSounds(std::string(std::istreambuf_iterator<char>(xInput), std::istreambuf_iterator<char>())));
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
