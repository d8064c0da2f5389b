// Checkpoints in a run of the real program on Depot's mission (see content/Environments/Depot.pc.txt): a checkpoint
// when the player is first placed and another once the terminal's data is copied; then the player walks into the
// gas of the north-west corner until it hurts him, pauses, and "Restart" in the pause menu puts him back whole at
// the terminal. Without the second checkpoint the restart would take him to the start of the level instead.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// The single player starts at (15, 0, 0) facing west; he walks south-west of the door, looks north at the panel (the
// door opens), walks to the terminal (-16, 0, 3) and stays there until the data is copied. Facing north-west there,
// a turn of 400 counts (512 a radian) faces him a little west of north, into the gas of the corner (x below -15.5,
// z above 13).
const std::string CHECKPOINT_SCRIPT = QUIET_PATROL +
                                      "6 move -142 0\n10 key W down\n126 key W up\n180 move 947 0\n"
                                      "250 move -531 0\n251 key W down\n350 key W up\n"
                                      "560 report\n"
                                      "561 move 400 0\n562 key W down\n563 wait hurt\n564 key W up\n565 report\n"
                                      "566 key escape down\n567 key escape up\n"
                                      "590 key down down\n591 key down up\n595 key return down\n596 key return up\n"
                                      "660 report\n661 quit\n";
} // namespace

TEST(CheckpointRun, RestartInThePauseMenuPutsTheHurtPlayerBackWholeAtTheTerminal)
{
    ScriptRun xRun("Depot", CHECKPOINT_SCRIPT, {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Both checkpoints were saved and shown.
    const std::size_t uFirst = xOutput.find("Checkpoint saved");
    ASSERT_NE(uFirst, std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Checkpoint saved", uFirst + 1), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run box line 1 1000: Checkpoint reached"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Checkpoint restored."), std::string::npos) << xOutput;
    // The soldiers' inventories come back with the rest (their guns topped up past a magazine included).
    EXPECT_EQ(xOutput.find("Assertion failed"), std::string::npos) << xOutput;

    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 3u) << xOutput;
    const Report& rxSaved = xReports[0];
    const Report& rxHurt = xReports[1];
    const Report& rxRestored = xReports[2];
    ASSERT_TRUE(rxSaved.bServer && rxHurt.bServer && rxRestored.bServer) << xOutput;
    // At the terminal when the data was copied; hurt in the gas, well north of it.
    EXPECT_LT(DistanceXZ(rxSaved.afServer, std::vector<float>{-16.0f, 0.0f, 3.0f}.data()), 2.5f) << xOutput;
    EXPECT_GT(rxHurt.afServer[2], 12.0f) << xOutput;
    EXPECT_LT(rxHurt.afServer[0], -15.5f) << xOutput;
    EXPECT_TRUE(rxHurt.fServerHealth < rxSaved.fServerHealth || rxHurt.fServerArmour < rxSaved.fServerArmour)
        << xOutput;
    // Back where the checkpoint was taken, as he was then, and playing.
    EXPECT_LT(DistanceXZ(rxRestored.afServer, rxSaved.afServer), 0.25f) << xOutput;
    EXPECT_FLOAT_EQ(rxRestored.fServerHealth, rxSaved.fServerHealth) << xOutput;
    EXPECT_FLOAT_EQ(rxRestored.fServerArmour, rxSaved.fServerArmour) << xOutput;
    EXPECT_EQ(rxRestored.uServerLoaded, rxSaved.uServerLoaded) << xOutput;
    EXPECT_EQ(rxRestored.uServerAmmo, rxSaved.uServerAmmo) << xOutput;
    EXPECT_EQ(rxRestored.xState, "Playing") << xOutput;
}
