// A medic's syringe in a co-operative game over the loopback network. The client's profile makes him a medic who
// carries a medipack, so he starts with the syringe beside his rifle. The host's player comes up to him and, friendly
// fire being on in a co-operative game, the medic hurts him with two bursts; then takes the syringe, aims at him and
// holds the fire button: the host's player is healed a step at a time up to full health, as the host keeps him and
// as the medic's machine sees him, and the host refuses none of the medic's doses. Each machine waits on what the
// other has done (a report the test has seen, a player standing still), never on how fast either runs.

#include "Game/Independent/Inventory/GLYNT_Weapon_With_Progress_Bar.h"
#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Support/ScriptRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
constexpr unsigned HOST_PLAYER = 1000;

// A save file whose profile plays the medic with a medipack for his equipment.
std::vector<unsigned char> MedicSaveFile()
{
    GLYNT_SaveData xData;
    xData.SetDefaults();
    GLYNT_MPSettings& rxSettings = xData.m_xProfiles[xData.m_uCurrentProfile].m_xSettings.m_xMPSettings;
    rxSettings.m_uSkill = 0;
    rxSettings.m_uEquipment = GLYNT_WEAPON_MEDIPACK;
    std::vector<unsigned char> xFile(GLYNT_SaveFile::FILE_SIZE);
    if (GLYNT_SaveFile::Encode(xData, xFile.data(), static_cast<u32>(xFile.size())) != xFile.size())
        xFile.clear();
    return xFile;
}

const Report::Other* FindOther(const Report& rxReport, unsigned uId)
{
    for (const Report::Other& rxOther : rxReport.xOthers)
        if (rxOther.uID == uId)
            return &rxOther;
    return nullptr;
}

// The host's player's health in each report that has it: his server half where the host reports, as the
// medic's machine shows him there.
std::vector<float> HostHealths(const std::vector<Report>& xReports, bool bOnHost)
{
    std::vector<float> xHealths;
    for (const Report& rxReport : xReports)
    {
        if (bOnHost && rxReport.bServer)
            xHealths.push_back(rxReport.fServerHealth);
        else if (const Report::Other* pxHost = bOnHost ? nullptr : FindOther(rxReport, HOST_PLAYER))
            xHealths.push_back(pxHost->fHealth);
    }
    return xHealths;
}

// Healed by the syringe: hurt at first, then never lower, each rise a whole number of the syringe's 10-point steps
// or one to full health (the step or final dose that tops him up), at least one step seen short of full, and full at
// the end. The medic's machine gets health in a few bits, so each value there may be a little low.
::testing::AssertionResult HealedByTheSyringe(const std::vector<float>& xHealths)
{
    constexpr float FULL = 100.0f;
    constexpr float STEP = 10.0f;
    constexpr float BITS = 1.0f;
    std::string xSeen;
    for (float fHealth : xHealths)
        xSeen += " " + std::to_string(fHealth);
    if (xHealths.empty() || !(xHealths.front() < FULL - STEP / 2.0f) || !(xHealths.back() > FULL - BITS))
        return ::testing::AssertionFailure() << "not hurt first and full last:" << xSeen;
    bool bStepSeen = false;
    for (std::size_t u = 1; u < xHealths.size(); ++u)
    {
        const float fRise = xHealths[u] - xHealths[u - 1];
        const float fSteps = std::round(fRise / STEP);
        if (fRise < -BITS || (std::fabs(fRise - fSteps * STEP) > BITS && xHealths[u] < FULL - BITS))
            return ::testing::AssertionFailure() << "a change by no whole number of steps:" << xSeen;
        bStepSeen = bStepSeen || (fRise > STEP / 2.0f && xHealths[u] < FULL - BITS);
    }
    if (!bStepSeen)
        return ::testing::AssertionFailure() << "no step seen short of full health:" << xSeen;
    return ::testing::AssertionSuccess();
}

// A script line for each frame from one to another.
std::string EachFrame(unsigned uFirst, unsigned uLast, const std::string& xCommand)
{
    std::string xLines;
    for (unsigned u = uFirst; u <= uLast; ++u)
        xLines += std::to_string(u) + " " + xCommand + "\n";
    return xLines;
}
} // namespace

TEST(SyringeRun, AMedicOnTheClientHealsTheHostsHurtPlayer)
{
    // The host's player comes a little way towards the south start while the client loads: from the east start
    // (15, 0, 0) west until the east end of the partition stops him, then south-west, clear of the steps. Once the
    // medic stands at the south start (0, 0, -15), he turns to him and walks up to him, letting go 3 m away, so
    // that he comes to rest about 2 m from him (the host keeps where its own player stands: his walk ends where it
    // is seen to end). There he waits while the medic shoots him, and reports every frame while the medic treats
    // him.
    const std::string xHost = "0 wait state 4\n1 key W down\n50 key W up\n51 move -405 0\n52 key W down\n"
                              "92 key W up\n93 wait players 2\n93 wait other still\n94 aim other\n"
                              "95 key W down\n95 wait other near 3\n96 key W up\n110 report\n"
                              "111 wait file shot\n112 report\n113 wait file treating\n" +
                              EachFrame(113, 262, "report") +
                              "263 wait file healed\n264 report\n265 wait other gone\n266 quit\n";
    // The medic waits at the south start until the host's player has come and stands still. Friendly fire is on in
    // a co-operative game: two bursts from his rifle spend the armour and hurt him. Then the medic takes the syringe,
    // aims at him and, once the host reports every frame, holds the fire button, reporting every frame and keeping
    // his aim, until well after the use's time; and reports once more after the host has reported him healed.
    std::string xClient = "0 wait players 2\n0 wait state 4\n1 wait file come\n1 wait other still\n"
                          "2 aim other\n3 button left down\n7 button left up\n"
                          "20 aim other\n21 button left down\n25 button left up\n"
                          "50 report\n51 wait file reported\n52 wheel 1\n"
                          "100 aim other\n100 report\n101 wait file go\n102 button left down\n";
    for (unsigned uFrame = 102; uFrame <= 180; ++uFrame)
        xClient += (uFrame % 10 == 0 ? std::to_string(uFrame) + " aim other\n" : std::string()) +
                   std::to_string(uFrame) + " report\n";
    xClient += "181 button left up\n190 report\n191 wait file done\n192 report\n193 quit\n";

    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    xOptions.xClientFiles = {{"Tolvarent/GLYNT/GLYNT_SaveFile.dat", MedicSaveFile()}};
    NetworkGame xGame("Depot", QUIET_PATROL + xHost, QUIET_PATROL + xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 110:", xGame.Client(), "come"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 50:", xGame.Host(), "shot"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 112:", xGame.Client(), "reported"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 100:", xGame.Host(), "treating"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 113:", xGame.Client(), "go"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 190:", xGame.Host(), "healed"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 264:", xGame.Client(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xGame.Client().Program().Output();

    // The bursts hurt the host's player and left him alive; the medic then stood beside him with the syringe.
    std::vector<Report> xHostReports = xGame.Host().Reports();
    std::vector<Report> xClientReports = xGame.Client().Reports();
    ASSERT_GE(xHostReports.size(), 4u) << xOutputs;
    xHostReports.erase(xHostReports.begin());
    ASSERT_GE(xClientReports.size(), 4u) << xOutputs;
    EXPECT_LT(xHostReports.front().fServerHealth, 99.0f) << xOutputs;
    EXPECT_GT(xHostReports.front().fServerHealth, 0.0f) << xOutputs;
    const Report& rxArmed = xClientReports[1];
    const Report::Other* pxHostPlayer = FindOther(rxArmed, HOST_PLAYER);
    ASSERT_TRUE(rxArmed.uFrame == 100 && rxArmed.bPlayer && pxHostPlayer) << xOutputs;
    EXPECT_EQ(rxArmed.iWeapon, GLYNT_WEAPON_SYRINGE) << xOutputs;
    EXPECT_LT(DistanceXZ(rxArmed.afPlayer, pxHostPlayer->afAt), GLYNT_Weapon_Syringe::PATIENT_REACH) << xOutputs;

    // The syringe healed him step by step to full health, as the host keeps him and as the medic's machine sees him.
    xHostReports.erase(xHostReports.begin());
    EXPECT_TRUE(HealedByTheSyringe(HostHealths(xHostReports, true))) << xOutputs;
    xClientReports.erase(xClientReports.begin());
    EXPECT_TRUE(HealedByTheSyringe(HostHealths(xClientReports, false))) << xOutputs;
    // The host took the medic's notices to his player and every dose.
    for (const char* pcRefusal : {"reserved to the host", "a medic", "medikit", "Medic too far", "Cheating"})
        EXPECT_EQ(xHostOutput.find(pcRefusal), std::string::npos) << pcRefusal << "\n" << xOutputs;
}
