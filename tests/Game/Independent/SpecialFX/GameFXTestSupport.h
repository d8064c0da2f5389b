#pragma once
// Test support for the game's effects: the particle fixture with one camera at the origin, effect templates
// loaded under the hashes the game names, a level that is a floor at y = 0 (of a material whose game type the
// test picks) for line tests, and the sounds and flat decals the effects ask for, recorded.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

class GameFXTest : public PFXTest
{
public:
    struct Sound
    {
        s32 iSoundID;
        Tevra_Vector_3 xPosition;
        f32 fOuterRadius;
        f32 fInnerRadius;
        f32 fVolume;
        f32 fPitch;
        bool b2D;
    };
    struct Decal
    {
        Tevra_Vector_3 xPosition;
        Tevra_Vector_3 xNormal;
        u32 uTemplate;
        f32 fAngle;
    };

    static std::vector<Sound> s_xSounds;
    static std::vector<Decal> s_xDecals;

protected:
    void SetUp() override;
    void TearDown() override;

    // A short particle effect template stored under the hash.
    bool LoadEffect(u32 uHash);
    // The floor's game material type (the floor is at y = 0; +y is down, so points above it have y < 0).
    void SetFloorType(u32 uType);
    // The collision level: the floor under y = 0 (from -20 to 20) and a wall from x -5 to 5, 3 m high, whose
    // near face is at z = 5; shut down with the fixture.
    void LoadWalledLevel();
    // The live effects made from the template of the hash.
    static u32 CountEffects(u32 uHash);

private:
    bool m_bLevel = false;
};
