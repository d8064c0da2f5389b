#include "Independent/Sound/Tevra_ModuleReverb_System.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// A level of three modules side by side along x: module i holds x in [10 i, 10 i + 10).
s32 s_iLevelModules = 3;
s32 LevelModules()
{
    return s_iLevelModules;
}
s32 ModuleAt(const Tevra_Vector_3& xPosition)
{
    const s32 iModule = xPosition.x >= 0.0f ? static_cast<s32>(xPosition.x / 10.0f) : -1;
    return iModule < s_iLevelModules ? iModule : -1;
}

class ModuleReverbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_iLevelModules = 3;
        Tevra_ModuleReverb_System::ModuleQueries xQueries;
        xQueries.pfnGetNumberOfModules = &LevelModules;
        xQueries.pfnFindModule = &ModuleAt;
        Tevra_ModuleReverb_System::SetModuleQueries(xQueries);
        Tevra_ModuleReverb_System::Free();
    }
    void TearDown() override
    {
        Tevra_ModuleReverb_System::Free();
        Tevra_ModuleReverb_System::SetModuleQueries({});
    }

    static bool Parse(u32 uCount, s32 eDefault, const std::vector<s32>& xTypes)
    {
        return Tevra_ModuleReverb_System::Parse(0, uCount, eDefault, reinterpret_cast<const u8*>(xTypes.data()),
                                                static_cast<u32>(xTypes.size() * 4));
    }
    static s32 At(f32 fX)
    {
        const Tevra_Vector_3 xPosition(fX, 0.0f, 0.0f);
        return Tevra_ModuleReverb_System::GetReverbTypeAtPosition(&xPosition);
    }
};
} // namespace

TEST_F(ModuleReverbTest, EachModuleAnswersItsTypeAndTheRestTheDefault)
{
    struct Case
    {
        f32 fX;
        s32 eType;
    };
    ASSERT_TRUE(Parse(3, 2, {5, -1, 1}));
    // Module 0 has 5, module 1 none (the default), module 2 has 1; outside every module, the default.
    for (const Case& rxCase : {Case{5.0f, 5}, Case{15.0f, 2}, Case{25.0f, 1}, Case{-5.0f, 2}, Case{45.0f, 2}})
        EXPECT_EQ(At(rxCase.fX), rxCase.eType) << rxCase.fX;

    // A chunk of no modules sets only the default, which every position answers.
    Tevra_ModuleReverb_System::Free();
    ASSERT_TRUE(Parse(0, 4, {}));
    for (const f32 fX : {5.0f, 25.0f, -5.0f})
        EXPECT_EQ(At(fX), 4);
}

// Damage from the file: a module count that differs from the level's leaves every module without a type; a type
// outside -1..6 is refused; a second chunk before the reset is reported and replaces the first (its default kept).
// None of them raises an assertion.
TEST_F(ModuleReverbTest, BadChunksAreReportedAndFallBackToTheDefault)
{
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    ASSERT_TRUE(Parse(2, 3, {5, 5}));
    EXPECT_TRUE(xRefusals.HasMessage("Number of modules changed"));
    EXPECT_EQ(At(5.0f), 3);
    EXPECT_TRUE(Parse(3, 6, {1, 9, 2}));
    EXPECT_TRUE(xRefusals.HasMessage("Module reverb data already allocated"));
    EXPECT_TRUE(xRefusals.HasMessage("Unknown reverb type of module 1"));
    EXPECT_EQ(At(5.0f), 1);
    EXPECT_EQ(At(15.0f), 6);
    EXPECT_FALSE(Parse(3, 2, {1}));
    EXPECT_FALSE(Parse(0, 7, {}));
    EXPECT_EQ(xAsserts.Count(), 0u);

    // The level changed under the array: the default answers, with the assertion.
    s_iLevelModules = 4;
    EXPECT_EQ(At(5.0f), 6);
    EXPECT_TRUE(xAsserts.HasMessage("Incorrect number of modules in reverb system"));
}
