// Motorpool's speedboat and gun post in real runs (headless, 30 frames a second, a fixed random seed).
//
// The speedboat lies against the pond's west bank until a player stands on its deck; the player walks south from
// the start and then east onto its deck, and it carries him 12 m north up the bank to its node.
// A player who steps onto the bank beside the berth is put in the speedboat's first seat; he leaves it by use while it
// runs north and gets up where he sat, standing on its deck, and rides on.
// The gun post in the south-west corner is made when a player steps into the clearing north-east of it: its
// militiaman mans the gun a second later and the gun, turned towards the player, fires at him and hits him.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// The x, y and z after "at" on a frame's report line that begins with the key; false when the frame has no such line.
bool BoatRun_At(const std::string& xOutput, unsigned uFrame, const std::string& xWhat, float (&rafAt)[3])
{
    const std::string xKey = "Run report " + std::to_string(uFrame) + " " + xWhat + " at ";
    const std::size_t uAt = xOutput.find(xKey);
    return uAt != std::string::npos &&
           std::sscanf(xOutput.c_str() + uAt + xKey.size(), "%f %f %f", &rafAt[0], &rafAt[1], &rafAt[2]) == 3;
}
// The class and place of the first charge a vehicle carries at a frame; false when it carries none then.
bool BoatRun_Charge(const std::string& xOutput, unsigned uFrame, unsigned uVehicle, unsigned& ruClass,
                    float (&rafAt)[3])
{
    const std::string xKey = "Run report " + std::to_string(uFrame) + " vehicle " + std::to_string(uVehicle) + " charge ";
    const std::size_t uAt = xOutput.find(xKey);
    unsigned uGuid = 0;
    return uAt != std::string::npos && std::sscanf(xOutput.c_str() + uAt + xKey.size(), "%u: class %u at %f %f %f",
                                                   &uGuid, &ruClass, &rafAt[0], &rafAt[1], &rafAt[2]) == 5;
}
} // namespace

TEST(BoatRun, APlayerWhoStepsOntoTheSpeedboatsDeckIsCarriedUpTheBank)
{
    ScriptRun xRun("Motorpool",
                   "5 key s down\n130 key s up\n135 key d down\n460 key d up\n470 report\n800 report\n801 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    float afBoat[3] = {}, afBefore[3] = {}, afAfter[3] = {};
    // Still at its berth with him on its deck, a quarter of a metre above the ground.
    ASSERT_TRUE(BoatRun_At(xOutput, 470, "server 1000:", afBefore)) << xOutput;
    EXPECT_NE(xOutput.find("Run report 470 vehicle 100901 standing: players 1"), std::string::npos) << xOutput;
    EXPECT_NEAR(afBefore[1], -1.85f, 0.05f) << xOutput;
    EXPECT_NEAR(afBefore[2], -56.4f, 0.3f) << xOutput;
    // At its node 12 m north, resting again, with him standing where he stood on its deck.
    ASSERT_TRUE(BoatRun_At(xOutput, 800, "vehicle 100901: class 32784", afBoat)) << xOutput;
    ASSERT_TRUE(BoatRun_At(xOutput, 800, "server 1000:", afAfter)) << xOutput;
    EXPECT_NEAR(afBoat[2], -44.0f, 0.1f) << xOutput;
    EXPECT_NEAR(afAfter[2] - afBefore[2], 12.0f, 0.3f) << xOutput;
    EXPECT_NEAR(afAfter[0], afBefore[0], 0.05f) << xOutput;
    EXPECT_NEAR(afAfter[1], afBefore[1], 0.05f) << xOutput;
    EXPECT_NE(xOutput.find("Run report 800 vehicle 100901 standing: players 1 carried "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 800 boat 100901 shown: at 40.7 0.1 -44.0 moving 0 animation eboat_rest"),
              std::string::npos)
        << xOutput;
}

TEST(BoatRun, ASatchelChargeLaidOnTheSpeedboatsDeckRidesNorthWithIt)
{
    // The boat run's walk with the satchel charge in hand (two wheel notches back), a little further onto the deck;
    // looking down, he lays it at his feet.
    ScriptRun xRun("Motorpool",
                   "5 key s down\n10 wheel -1\n70 wheel -1\n130 key s up\n135 key d down\n475 key d up\n478 move 0 200\n"
                   "480 button left down\n482 button left up\n540 report\n800 report\n801 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_EQ(ReportLineValue(xOutput, 540, "player:", " weapon "), 19.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 540, "player:", " loaded "), 0.0f) << xOutput;
    // On its way, the satchel on its deck; at its node, the satchel where it lay on the deck.
    float afBoatThen[3] = {}, afBoatNow[3] = {}, afThen[3] = {}, afNow[3] = {};
    unsigned uClass = 0;
    ASSERT_TRUE(BoatRun_At(xOutput, 540, "vehicle 100901: class 32784", afBoatThen)) << xOutput;
    ASSERT_TRUE(BoatRun_At(xOutput, 800, "vehicle 100901: class 32784", afBoatNow)) << xOutput;
    ASSERT_TRUE(BoatRun_Charge(xOutput, 540, 100901, uClass, afThen)) << xOutput;
    ASSERT_TRUE(BoatRun_Charge(xOutput, 800, 100901, uClass, afNow)) << xOutput;
    EXPECT_EQ(uClass, 0x800Fu);
    EXPECT_NEAR(afBoatNow[2], -44.0f, 0.1f) << xOutput;
    EXPECT_GT(afBoatNow[2] - afBoatThen[2], 5.0f) << xOutput;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(afNow[i] - afThen[i], afBoatNow[i] - afBoatThen[i], 0.05f) << i << "\n" << xOutput;
    EXPECT_NEAR(afNow[0], 40.7f, 1.2f) << xOutput;
    EXPECT_LT(afNow[1], 0.0f) << xOutput;
}

TEST(BoatRun, APlayerLeavingTheSpeedboatsSeatStandsOnItsDeckAndRidesOn)
{
    // East along the bank into the seat call; seated, then up by use while the boat runs north.
    ScriptRun xRun("Motorpool",
                   "5 key s down\n60 key s up\n65 key d down\n375 key d up\n429 report\n430 key e down\n"
                   "431 key e up\n440 report\n600 report\n601 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    float afBoat[3] = {}, afPlayer[3] = {};
    // Where he is against the boat at a frame.
    const auto Offset = [&](unsigned uFrame, float (&rafOffset)[3]) {
        if (!BoatRun_At(xOutput, uFrame, "vehicle 100901: class 32784", afBoat) ||
            !BoatRun_At(xOutput, uFrame, "server 1000:", afPlayer))
            return false;
        for (int i = 0; i < 3; ++i)
            rafOffset[i] = afPlayer[i] - afBoat[i];
        return true;
    };
    float afSeated[3] = {}, afUp[3] = {}, afAtNode[3] = {};
    // Seated, the boat under way.
    ASSERT_TRUE(Offset(429, afSeated)) << xOutput;
    EXPECT_NE(xOutput.find(" seats 1000,999,999,999,999,999\n", xOutput.find("Run report 429 vehicle 100901:")),
              std::string::npos)
        << xOutput;
    EXPECT_GT(afBoat[2], -55.0f) << xOutput;
    // Up where he sat, on the deck (the height of one who walked onto it), not put down beside the boat.
    ASSERT_TRUE(Offset(440, afUp)) << xOutput;
    EXPECT_NE(xOutput.find(" seats 999,999,999,999,999,999\n", xOutput.find("Run report 440 vehicle 100901:")),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 440 vehicle 100901 standing: players 1 "), std::string::npos) << xOutput;
    EXPECT_NEAR(afUp[0], afSeated[0], 0.05f) << xOutput;
    EXPECT_NEAR(afUp[2], afSeated[2], 0.05f) << xOutput;
    EXPECT_NEAR(afPlayer[1], -1.85f, 0.05f) << xOutput;
    // Carried to the node standing where he got up.
    ASSERT_TRUE(Offset(600, afAtNode)) << xOutput;
    EXPECT_NEAR(afBoat[2], -44.0f, 0.1f) << xOutput;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(afAtNode[i], afUp[i], 0.05f) << i << "\n" << xOutput;
    EXPECT_NE(xOutput.find("Run report 600 vehicle 100901 standing: players 1 carried "), std::string::npos) << xOutput;
}

TEST(BoatRun, AMilitiamanMansTheGunPostAndItsRoundsHitThePlayer)
{
    ScriptRun xRun("Motorpool",
                   "5 key a down\n275 key a up\n280 key s down\n372 report\n390 key s up\n720 report\n721 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Made as he stepped into the clearing, then manned; turned towards him (at about (-31, -55), 0.42 rad east of
    // north from the gun) and firing: the tracers are the gun's, the player has not fired.
    EXPECT_NE(xOutput.find("Run report 372 vehicle 100801: class 32776 at -40.00 0.00 -75.00 seats 999"),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 720 vehicle 100801: class 32776 at -40.00 0.00 -75.00 seats 100811"),
              std::string::npos)
        << xOutput;
    EXPECT_NEAR(ReportLineValue(xOutput, 720, "turret 100801:", " heading "), 0.42f, 0.1f) << xOutput;
    EXPECT_GE(ReportLineValue(xOutput, 720, "shots:", " tracers "), 10.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 720, "player:", " loaded "), 30.0f) << xOutput;
    // Its rounds go at him and hit: his body armour is spent first, then his health (how much of either varies with
    // the draws).
    const float fBefore = ReportLineValue(xOutput, 372, "player:", " health ");
    const float fArmourBefore = ReportLineValue(xOutput, 372, "player:", " armour ");
    EXPECT_GT(fBefore, 0.0f) << xOutput;
    const bool bHit = ReportLineValue(xOutput, 720, "player:", " health ") < fBefore ||
                      ReportLineValue(xOutput, 720, "player:", " armour ") < fArmourBefore;
    EXPECT_TRUE(bHit) << xOutput;
}
