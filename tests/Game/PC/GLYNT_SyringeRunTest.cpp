// A medic's syringe in a co-operative game over the loopback network. The client's profile makes him a medic who
// carries a medipack, so he starts with the syringe; the host's player walks into the gas in the north-west corner
// until it hurts him and walks back out of it. The medic walks up to him, takes the syringe, aims at him and holds
// the fire button: the host's player is healed, as the host keeps him and as the medic's machine sees him.

#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Support/ScriptRun.h"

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
} // namespace

TEST(SyringeRun, AMedicOnTheClientHealsTheHostsHurtPlayer)
{
    // The host's player starts at the east start (15, 0, 0) facing west; he turns to the west-north-west and walks
    // until the gas hurts him, stands in it until his armour is spent and it has hurt him a little more, turns to
    // the south and walks out of it, towards the west start.
    std::string xHost = "0 wait players 2\n0 wait state 4\n1 move 238 0\n2 key W down\n3 wait hurt\n4 key W up\n";
    for (unsigned uFrame = 5; uFrame < 45; ++uFrame)
        xHost += std::to_string(uFrame) + " wait hurt\n";
    xHost += "74 move -1042 0\n75 key W down\n165 key W up\n180 report\n181 wait file healed\n182 report\n183 quit\n";
    // The medic starts at the south start (0, 0, -15) facing north. He turns to where the host's player will stand
    // outside the gas and walks most of the way there, west of the partition, while the host's player is in it;
    // once the host's player stands outside it, the medic takes the syringe and walks up to him, turning to him as
    // he goes, until he stands against him; then aims at him and holds the fire button.
    std::string xClient = "0 wait players 2\n0 wait state 4\n1 move -374 0\n2 key W down\n150 key W up\n"
                          "151 wait file hurt\n152 aim other\n153 wheel 1\n154 key W down\n";
    for (unsigned uFrame = 160; uFrame < 245; uFrame += 10)
        xClient += std::to_string(uFrame) + " aim other\n";
    xClient += "245 key W up\n250 aim other\n255 report\n256 button left down\n";
    for (unsigned uFrame = 260; uFrame < 315; uFrame += 5)
        xClient += std::to_string(uFrame) + " aim other\n";
    xClient += "315 button left up\n335 report\n336 quit\n";

    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    xOptions.xClientFiles = {{"Tolvarent/GLYNT/GLYNT_SaveFile.dat", MedicSaveFile()}};
    NetworkGame xGame("Depot", QUIET_PATROL + xHost, QUIET_PATROL + xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 180:", xGame.Client(), "hurt"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 335:", xGame.Host(), "healed"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xGame.Client().Program().Output();

    // The host's player was hurt before the medic came, and was healed: as the host keeps him ...
    const std::vector<Report> xHostReports = xGame.Host().Reports();
    ASSERT_EQ(xHostReports.size(), 2u) << xOutputs;
    ASSERT_TRUE(xHostReports[0].bServer && xHostReports[1].bServer) << xOutputs;
    EXPECT_LT(xHostReports[0].fServerHealth, 99.0f) << xOutputs;
    EXPECT_GT(xHostReports[1].fServerHealth, xHostReports[0].fServerHealth) << xOutputs;
    // ... and as the medic's machine sees him, the medic holding the syringe beside him.
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    ASSERT_EQ(xClientReports.size(), 2u) << xOutputs;
    const Report::Other* pxBefore = FindOther(xClientReports[0], HOST_PLAYER);
    const Report::Other* pxAfter = FindOther(xClientReports[1], HOST_PLAYER);
    ASSERT_TRUE(pxBefore && pxAfter && xClientReports[0].bPlayer) << xOutputs;
    EXPECT_EQ(xClientReports[0].iWeapon, GLYNT_WEAPON_SYRINGE) << xOutputs;
    EXPECT_LT(DistanceXZ(xClientReports[0].afPlayer, pxBefore->afAt), 2.5f) << xOutputs;
    EXPECT_LT(pxBefore->fHealth, 99.0f) << xOutputs;
    EXPECT_GT(pxAfter->fHealth, pxBefore->fHealth) << xOutputs;
    // The host took the medic's notices to his player and every dose.
    for (const char* pcRefusal : {"reserved to the host", "a medic", "medikit", "Medic too far"})
        EXPECT_EQ(xHostOutput.find(pcRefusal), std::string::npos) << pcRefusal << "\n" << xOutputs;
}
