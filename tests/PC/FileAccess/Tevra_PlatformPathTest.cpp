/*
 * Tests how game paths are turned into real file names on a file system that tells upper from
 * lower case. A test builds a TempFolder, makes it the data root through DataRoot and compares
 * what Resolve returns with the spelling on disk. The root is shared by the whole process, which
 * is why DataRoot puts the earlier one back when it goes out of scope. The last test goes through
 * the log writer instead and checks the text that ends up in the file.
 */
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Sets the data root for one test and restores the previous one.
class DataRoot
{
public:
    explicit DataRoot(const std::string& xFolder) : m_xPrevious(Tevra_PlatformPath::GetDataRoot())
    {
        Tevra_PlatformPath::SetDataRoot(xFolder.c_str());
    }
    ~DataRoot() { Tevra_PlatformPath::SetDataRoot(m_xPrevious.c_str()); }

private:
    std::string m_xPrevious;
};

// A failed resolve is recorded here but does not stop the test, so the caller's comparison still
// runs afterwards.
std::string Resolve(const char* pcPath)
{
    char acOut[Tevra_PlatformPath::MAX_PATH_CHARS];
    EXPECT_TRUE(Tevra_PlatformPath::Resolve(pcPath, acOut, sizeof(acOut)));
    return acOut;
}
} // namespace

TEST(Tevra_PlatformPath, EverySpellingReachesTheOneFile)
{
    TempFolder xFolder;
    xFolder.WriteFile("Environments/Level1.LVL", "x");
    DataRoot xRoot(xFolder.Path());
    const std::string xExpected = xFolder / "Environments/Level1.LVL";
    for (const char* pcPath : {"Environments\\Level1.LVL", "environments\\level1.lvl", "ENVIRONMENTS/LEVEL1.lvl",
                               "Environments//Level1.LVL", "environments/LeVeL1.LvL"})
        EXPECT_EQ(Resolve(pcPath), xExpected) << pcPath;
    // An absolute path is resolved from the top, without the data root.
    std::string xAbsolute = xFolder.Path() + "\\ENVIRONMENTS\\level1.lvl";
    EXPECT_EQ(Resolve(xAbsolute.c_str()), xExpected);
}

TEST(Tevra_PlatformPath, MissingPartsAreKeptAsWritten)
{
    TempFolder xFolder;
    xFolder.MakeFolder("Logfiles");
    DataRoot xRoot(xFolder.Path());
    EXPECT_EQ(Resolve("logfiles\\New\\Memory.txt"), xFolder / "Logfiles/New/Memory.txt");
    EXPECT_EQ(Resolve("SShots\\scr00001.bmp"), xFolder / "SShots/scr00001.bmp");
}

TEST(Tevra_PlatformPath, RefusesAResultThatDoesNotFit)
{
    // Seven characters and the terminator fit: "/tmp" needs 5 bytes, "/a/long/path/name" needs 18.
    // A null path is refused like one that is too long.
    char acSmall[8];
    EXPECT_FALSE(Tevra_PlatformPath::Resolve("/a/long/path/name", acSmall, sizeof(acSmall)));
    EXPECT_FALSE(Tevra_PlatformPath::Resolve(nullptr, acSmall, sizeof(acSmall)));
    EXPECT_TRUE(Tevra_PlatformPath::Resolve("/tmp", acSmall, sizeof(acSmall)));
}

TEST(Tevra_PlatformPath, LogFilesOfEitherSpellingShareTheirFolder)
{
    TempFolder xFolder;
    xFolder.MakeFolder("Logfiles");
    DataRoot xRoot(xFolder.Path());
    Tevra_PlatformLogfile::AppendText("logfiles\\crash.txt", "one");
    Tevra_PlatformLogfile::AppendText("Logfiles\\CRASH.txt", "two");
    // The first append settles the spelling crash.txt. Finding both texts there shows that the
    // second append reached the same file and did not create CRASH.txt beside it.
    const std::vector<unsigned char> xText = TempFolder::ReadFile(xFolder / "Logfiles/crash.txt");
    EXPECT_EQ(std::string(xText.begin(), xText.end()), "onetwo");
}
