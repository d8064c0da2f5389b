/*
 * Writes small chunk files into a temporary folder, loads them and checks what the loader hands
 * on, skips or refuses. Chunks reach either a registered reader or the hook for unknown types, and
 * both add to one static list of visits that the tests compare with positions worked out from the
 * chunk sizes. A second static value makes the reader run past its chunk on purpose. Further tests
 * route resources through a table of hooks, follow the loading bar and load back a save block. The
 * statics outlive a test, so they are cleared before each one and again between loads within a
 * test.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"

#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/ChunkSystem/Tevra_ProgressBarBase.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const u32 TYPE_ENTI = Tevra_MakeChunkID("ENTI"); // 24-byte header
const u32 TYPE_SHAP = Tevra_MakeChunkID("SHAP"); // 16-byte header
const u32 TYPE_GAME = Tevra_MakeChunkID("glob"); // the game's hook reads it
const u32 TYPE_ODD = Tevra_MakeChunkID("ZZZZ");  // nobody reads it

// What reached a reader: its type, the position of its body, its version and the first body word.
struct Visit
{
    u32 uType;
    u32 uPosition;
    s32 iVersion;
    u32 uFirstWord;
    // Lets whole lists of visits be compared in one check, order included.
    bool operator==(const Visit&) const = default;
};
std::vector<Visit> s_xVisits;
u32 s_uOverRead = 0;

// Notes the chunk and reads no more than the first word of its body. That word stays 0 when the
// body is shorter than four bytes or the read fails.
bool RecordChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // The position is taken before anything is read, so it is the start of the body.
    Visit xVisit{rxHeader.m_uType, Tevra_FileAccess::GetPosition(iFileHandle), rxHeader.m_iVersion, 0};
    u8 aucWord[4] = {};
    if (rxHeader.GetBodyBytes() >= 4 && Tevra_FileAccess::Read(iFileHandle, aucWord, 4))
        xVisit.uFirstWord = Tevra_ReadLE32(aucWord);
    s_xVisits.push_back(xVisit);
    // Four bytes are already read, so this ends uOverRead bytes beyond the chunk. With a 4-byte
    // body and an over-read of 10 it skips 4 + 10 - 4 = 10 bytes from the end of the body.
    if (s_uOverRead)
        Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(rxHeader.GetBodyBytes() + s_uOverRead - 4));
    return false; // the rest is skipped silently
}

// Turning a chunk down with false leaves it to be reported as unknown, which is what happens to
// ZZZZ. For its own type the hook asks for the 16-byte header itself, so that the recorded
// position is the start of the body, as it is for the registered readers.
bool GameHook(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream)
{
    if (rxHeader.m_uType != TYPE_GAME)
        return false;
    if (!rxStream.GetNewChunkHeader(rxHeader, 16))
        return false;
    // RecordChunk returns false, but the hook has to return true to claim the chunk, or it would
    // be reported as unknown as well.
    return RecordChunk(rxHeader, rxStream.GetFileHandle()) || true;
}

// Installs the test readers and hook, and the file layer, for one test.
class Tevra_Chunk_LoadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Chunk_Loaders::RegisterChunkReader(TYPE_ENTI, &RecordChunk);
        Tevra_Chunk_Loaders::RegisterChunkReader(TYPE_SHAP, &RecordChunk);
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GameHook);
        s_xVisits.clear();
        s_uOverRead = 0;
    }
    void TearDown() override
    {
        // Readers and hooks are held statically by the loader, so they are taken out here and do
        // not reach into later tests.
        Tevra_Chunk_Loaders::RegisterChunkReader(TYPE_ENTI, nullptr);
        Tevra_Chunk_Loaders::RegisterChunkReader(TYPE_SHAP, nullptr);
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(nullptr);
        Tevra_Chunk_ResourceFile::SetHooks(nullptr);
        // The depth has to be back at -1 after refused loads too, so a load that fails must still
        // undo its own nesting.
        EXPECT_EQ(Tevra_Chunk_Loaders::GetLoadDepth(), -1);
        Tevra_FileAccess::Shutdown();
    }

    // Returns the full path, ready for loading. A failed save is only an EXPECT, because ASSERT
    // cannot be used in a function that returns a value.
    std::string Save(const std::string& xName, const Tevra_ChunkWriter& rxWriter, bool bCompressed = false)
    {
        EXPECT_TRUE(rxWriter.SaveToFile(m_xFolder / xName, bCompressed));
        return m_xFolder / xName;
    }

    // A file of known chunks with one the game reads and one nobody knows.
    static Tevra_ChunkWriter MixedFile()
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ContentChunks::WriteFileInfo(xWriter, 500);
        // The two extra words make this header 24 bytes instead of 16. With a body of 4 + 12 bytes
        // the chunk takes 40.
        xWriter.BeginChunk(TYPE_ENTI, 3, 0, {77, 78});
        xWriter.WriteU32(0x1111);
        xWriter.WriteFill(12);
        xWriter.EndChunk();
        Tevra_ContentChunks::WritePadding(xWriter, 20);
        xWriter.BeginChunk(TYPE_GAME, 1);
        xWriter.WriteU32(0x2222);
        xWriter.EndChunk();
        xWriter.BeginChunk(TYPE_SHAP, 5);
        xWriter.WriteU32(0x3333);
        // Seven letters and the terminator make 8 bytes, so the chunk is 16 + 4 + 8 = 28.
        xWriter.WriteString("a shape");
        xWriter.EndChunk();
        xWriter.BeginChunk(TYPE_ODD, 0);
        // Nine bytes make a chunk of 25, so the next one starts at an offset that is not a
        // multiple of four; chunks are not aligned.
        xWriter.WriteFill(9, 1);
        xWriter.EndChunk();
        xWriter.BeginChunk(TYPE_ENTI, 4, 0, {1, 2});
        xWriter.WriteU32(0x4444);
        xWriter.EndChunk();
        xWriter.WriteEndMarker();
        return xWriter;
    }

    TempFolder m_xFolder;
};
} // namespace

TEST_F(Tevra_Chunk_LoadersTest, EveryChunkReachesItsReaderInOrderPlainOrCompressed)
{
    const Tevra_ChunkWriter xWriter = MixedFile();
    // Chunk sizes: FNFO 24, ENTI 40, PADD 36, glob 20, SHAP 28, ZZZZ 25; each body follows its header.
    const std::vector<Visit> xExpected = {
        {TYPE_ENTI, 8 + 24 + 24, 3, 0x1111},
        {TYPE_GAME, 8 + 24 + 40 + 36 + 16, 1, 0x2222},
        {TYPE_SHAP, 8 + 24 + 40 + 36 + 20 + 16, 5, 0x3333},
        {TYPE_ENTI, 8 + 24 + 40 + 36 + 20 + 28 + 25 + 24, 4, 0x4444},
    };
    for (bool bCompressed : {false, true})
    {
        // The list is emptied for each pass, and the captures below are created anew, so the count
        // of one report holds for each form of the file by itself.
        s_xVisits.clear();
        InputRefusalCapture xCapture;
        DebugOutputCapture xOutput;
        EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("mixed.tvx", xWriter, bCompressed).c_str()));
        // The same positions are expected from both forms, so a position in a compressed file
        // counts unpacked bytes.
        EXPECT_EQ(s_xVisits, xExpected) << (bCompressed ? "compressed" : "plain");
        // The chunk nobody reads is reported and skipped; the game's chunk is taken by its hook.
        EXPECT_EQ(xCapture.Count(), 1u);
        EXPECT_TRUE(xCapture.HasMessage("ERROR: Unknown chunk type 'ZZZZ'."));
    }
}

TEST_F(Tevra_Chunk_LoadersTest, TheMagicDecidesWhatIsAChunkFile)
{
    // Passing false leaves out the 8 bytes that normally open a file, so the test can write its
    // own. The name in swapped case with digits behind it is accepted, while four of its letters
    // followed by spaces are not.
    Tevra_ChunkWriter xLower(false);
    xLower.WriteBytes("tEVRA123", 8);
    xLower.BeginChunk(TYPE_SHAP, 0);
    xLower.WriteU32(9);
    xLower.EndChunk();
    xLower.WriteEndMarker();
    EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("lower.tvx", xLower).c_str()));
    EXPECT_EQ(s_xVisits.size(), 1u);

    Tevra_ChunkWriter xOther(false);
    xOther.WriteBytes("Tevr    ", 8);
    xOther.WriteEndMarker();
    const std::string xPath = Save("other.tvx", xOther);
    InputRefusalCapture xCapture;
    EXPECT_FALSE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    EXPECT_TRUE(xCapture.HasMessage("\"" + xPath + "\" isn't an Tevra file."));
    EXPECT_FALSE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "missing.tvx").c_str()));
    // Three bytes are fewer than the 8 that open a file; this is refused just like a missing file.
    m_xFolder.WriteFile("short.tvx", "Tev");
    EXPECT_FALSE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "short.tvx").c_str()));
}

TEST_F(Tevra_Chunk_LoadersTest, AMalformedFileIsRefusedAfterTheChunksBeforeTheFault)
{
    struct Case
    {
        const char* pcName;
        std::size_t uCut;     // bytes kept (0: all)
        u32 uOverRead;        // bytes the reader reads past its chunk
        bool bBadSize;        // the second chunk's size runs past the end
    };
    // The file holds three chunks of 20 bytes (16 of header, 4 of body) at 8, 28 and 48, then the
    // end marker at 68. Cutting at 32 leaves four bytes of the second chunk; cutting at 48 leaves
    // two whole chunks and nothing after them.
    const Case axCases[] = {
        {"reader reads past its chunk", 0, 10, false},
        {"file cut inside a chunk", 8 + 20 + 4, 0, false},
        {"file without its end marker", 8 + 20 + 20, 0, false},
        {"chunk size past the end", 0, 0, true},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ChunkWriter xWriter;
        for (u32 u = 0; u < 3; ++u)
        {
            xWriter.BeginChunk(TYPE_SHAP, static_cast<s32>(u));
            xWriter.WriteU32(u);
            xWriter.EndChunk();
        }
        xWriter.WriteEndMarker();
        // Offset 32 is the size word of the second chunk: 8 opening bytes, 20 for the first chunk
        // and 4 for the type. The new size of 65536 is far more than the file holds.
        if (rxCase.bBadSize)
            xWriter.PatchU32(8 + 20 + 4, 0x10000);
        std::vector<u8> xBytes = xWriter.GetData();
        if (rxCase.uCut)
            xBytes.resize(rxCase.uCut);
        for (bool bCompressed : {false, true})
        {
            // The bytes are damaged before they are packed, so the compressed file unpacks
            // properly and the fault is met by the chunk loop in both passes.
            m_xFolder.WriteFile("bad.tvx", bCompressed ? Tevra_CompressChunkImage(xBytes) : xBytes);
            s_xVisits.clear();
            s_uOverRead = rxCase.uOverRead;
            InputRefusalCapture xCapture;
            EXPECT_FALSE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "bad.tvx").c_str())) << rxCase.pcName;
            EXPECT_GE(xCapture.Count(), 1u) << rxCase.pcName;
            // The first chunk is intact and has to arrive. The third must not, since the fault
            // lies before it or it has been cut away.
            EXPECT_LE(s_xVisits.size(), 2u) << rxCase.pcName;
            EXPECT_GE(s_xVisits.size(), 1u) << rxCase.pcName;
        }
    }
}

TEST_F(Tevra_Chunk_LoadersTest, ResourcesGoToTheirSystems)
{
    struct Sounds
    {
        std::vector<std::pair<u32, std::vector<f32>>> xProperties;
        std::vector<std::pair<u32, u32>> xAliases;
        std::vector<std::string> xLoaded;
        std::vector<std::string> xTextures;
    };
    // Static so that the lambdas below can reach it without a capture, as they must to serve as
    // plain function pointers. It is emptied on the next line because it survives a repeated run.
    static Sounds s_xSounds;
    s_xSounds = Sounds();
    Tevra_Chunk_ResourceFile::Hooks xHooks;
    xHooks.pfnSetSoundProperties = [](u32 uSoundID, const f32* pfValues) {
        s_xSounds.xProperties.emplace_back(uSoundID, std::vector<f32>(pfValues, pfValues + 4));
        // Sound 7 is answered with false, yet the entry after it is still expected, so one refused
        // sound does not end the table.
        return uSoundID < 2;
    };
    xHooks.pfnMapSound = [](u32 uNew, u32 uExisting) { s_xSounds.xAliases.emplace_back(uNew, uExisting); };
    // The hook is handed the open file and has to move past the data itself; the result of the
    // skip serves as its answer.
    xHooks.pfnLoadSound = [](s32 iFileHandle, u32 uDataSize, u32 uParameter, const char* pcName) {
        s_xSounds.xLoaded.push_back(std::string(pcName) + ":" + std::to_string(uParameter));
        return Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(uDataSize));
    };
    // Three answers: -1 for a name nobody knows, 1 for a texture that counts as loaded, 2 for one
    // still to be read. The names are compared without their folder, so if "textures\" were left
    // on, the loaded and unknown ones would get 2 and be read as well.
    xHooks.pfnRequestTexture = [](const char* pcName) -> s32 {
        return std::string(pcName) == "unknown.dds" ? -1 : std::string(pcName) == "loaded.dds" ? 1 : 2;
    };
    xHooks.pfnIsTextureLoaded = [](s32 iIndex) { return iIndex == 1; };
    xHooks.pfnLoadTexture = [](s32 iFileHandle, u32 uDataSize, s32 iIndex) {
        s_xSounds.xTextures.push_back(std::to_string(iIndex) + ":" + std::to_string(uDataSize));
        Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(uDataSize));
    };
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);

    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteResourceList(xWriter, 3, std::vector<u8>(12, 5));
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_SOUND_PROPERTIES, 0, "props",
                                       Tevra_ContentChunks::MakeSoundPropertiesData(
                                           {{0, {0.5f, -1.0f, 2.0f, -1.0f}}, {7, {3, 3, 3, 3}}, {1, {0, 0, 0, 0}}}));
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_SOUND_ALIASES, 0, "aliases",
                                       Tevra_ContentChunks::MakeSoundAliasesData({{100, 1}, {101, 0}}));
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_SOUND, 4, "sounds\\bang.wav", std::vector<u8>(30, 1));
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_TEXTURE, 0, "  textures\\new.dds", std::vector<u8>(40));
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_TEXTURE, 0, "textures\\loaded.dds", std::vector<u8>(40));
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_TEXTURE, 0, "textures\\unknown.dds", std::vector<u8>(8));
    // Nested file: the file layer holds one file, so the nested file is refused; loading goes on with the next chunk.
    Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_FILE, 0, (m_xFolder / "nested.tvx").c_str(), {});
    // An ordinary chunk after the resources. Its word 0xAA arrives only if the loader stands
    // exactly at its start once they have been read, skipped or refused.
    xWriter.BeginChunk(TYPE_SHAP, 0);
    xWriter.WriteU32(0xAA);
    xWriter.EndChunk();
    xWriter.WriteEndMarker();
    // The nested file is well formed, with its opening bytes and end marker, so its refusal comes
    // from the file already open and not from its content.
    Tevra_ChunkWriter xNested;
    xNested.WriteEndMarker();
    Save("nested.tvx", xNested);

    // The refusal hook sees every report, those the rate limit keeps out of the log included.
    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("resources.tvx", xWriter).c_str()));
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_TRUE(xRefusals.HasMessage("Unable to load nested resource file"));
    EXPECT_TRUE(xRefusals.HasMessage("(too many files open)"));
    ASSERT_EQ(s_xVisits.size(), 1u);
    EXPECT_EQ(s_xVisits[0].uFirstWord, 0xAAu);

    // Every entry reaches the sound system as stored, an unknown sound's too (the sound system refuses it).
    const std::vector<std::pair<u32, std::vector<f32>>> xExpectedProperties = {
        {0, {0.5f, -1.0f, 2.0f, -1.0f}}, {7, {3, 3, 3, 3}}, {1, {0, 0, 0, 0}}};
    EXPECT_EQ(s_xSounds.xProperties, xExpectedProperties);
    EXPECT_EQ(s_xSounds.xAliases, (std::vector<std::pair<u32, u32>>{{100, 1}, {101, 0}}));
    // The text is the name and the parameter. Sound names keep their folder, unlike texture names.
    EXPECT_EQ(s_xSounds.xLoaded, std::vector<std::string>{"sounds\\bang.wav:4"});
    // Only the texture not loaded yet is read; the others are skipped by their data size.
    EXPECT_EQ(s_xSounds.xTextures, std::vector<std::string>{"2:40"});
}

TEST_F(Tevra_Chunk_LoadersTest, MalformedResourcesAreRefused)
{
    struct Case
    {
        const char* pcName;
        u32 uType;
        const char* pcResource;
        std::vector<u8> xData;
        u32 uClaimedSize; // replaces the data size word when not 0
        const char* pcMessage;
    };
    std::vector<u8> xTooMany = Tevra_ContentChunks::MakeSoundAliasesData({{1, 2}});
    // The word at offset 4 of the table is its entry count, here raised to 1000 with data for one
    // entry.
    Tevra_WriteLE32(xTooMany.data() + 4, 1000);
    // The last argument is the version stored in the table, set to one the loader does not know.
    std::vector<u8> xNewer = Tevra_ContentChunks::MakeSoundPropertiesData({}, 1);
    const Case axCases[] = {
        {"data past the chunk", TEVRA_RESOURCE_SOUND, "s", std::vector<u8>(8), 5000,
         "Resource data runs past the end of its chunk."},
        {"table count past its data", TEVRA_RESOURCE_SOUND_ALIASES, "a", xTooMany, 0,
         "Sound table holds more entries than its data."},
        {"table of a newer version", TEVRA_RESOURCE_SOUND_PROPERTIES, "p", xNewer, 0, "Unknown chunk version."},
        {"texture without data", TEVRA_RESOURCE_TEXTURE, "textures\\x.dds", {}, 0,
         "Resource file texture textures\\x.dds is of 0 size."},
        {"texture name too short", TEVRA_RESOURCE_TEXTURE, "x.dds", std::vector<u8>(4), 0,
         "Resource file texture name is too short."},
        {"nested name too long", TEVRA_RESOURCE_FILE, nullptr, {}, 0, "Resource file name too long."},
        {"unknown resource type", 9, "u", {}, 0, "Unknown Resource Type"},
    };
    // Stands in wherever a case gives no name, since 300 letters are more than a nested file's
    // name may have.
    const std::string xLongName(300, 'n');
    for (const Case& rxCase : axCases)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ContentChunks::WriteResource(xWriter, rxCase.uType, 0, rxCase.pcResource ? rxCase.pcResource : xLongName.c_str(),
                                           rxCase.xData);
        // The size word of the resource data lies 24 bytes into the first chunk, which itself
        // starts at 8. It then claims 5000 bytes where 8 were written.
        if (rxCase.uClaimedSize)
            xWriter.PatchU32(8 + 24, rxCase.uClaimedSize);
        xWriter.BeginChunk(TYPE_SHAP, 0);
        xWriter.WriteU32(0x55);
        xWriter.EndChunk();
        xWriter.WriteEndMarker();
        s_xVisits.clear();
        AssertCapture xAsserts;
        InputRefusalCapture xCapture;
        // A bad resource costs only itself: the load still succeeds, and the chunk behind it
        // arrives with its word 0x55.
        EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("bad.tvx", xWriter).c_str())) << rxCase.pcName;
        EXPECT_TRUE(xCapture.HasMessage(rxCase.pcMessage)) << rxCase.pcName;
        // Faults in the content must be reported as refused input and must not raise an assert.
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.pcName;
        ASSERT_EQ(s_xVisits.size(), 1u) << rxCase.pcName;
        EXPECT_EQ(s_xVisits[0].uFirstWord, 0x55u) << rxCase.pcName;
    }
}

namespace
{
// A bar without a picture that counts its draws and accepts progress only in steps of at least
// 0.1.
class RecordingBar : public Tevra_ProgressBarBase
{
public:
    void Draw() override { ++m_uDraws; }
    bool SetProgress(f32 fProgress) override
    {
        // Compared with the last accepted value and not the last one offered, so small steps add
        // up until they move the bar.
        const bool bChanged = fProgress - m_fProgress >= 0.1f;
        if (bChanged)
            m_fProgress = fProgress;
        return bChanged;
    }
    u32 m_uDraws = 0;
};
std::vector<f32> s_xBarCalls;
} // namespace

TEST_F(Tevra_Chunk_LoadersTest, TheLoadingBarFollowsTheBytesRead)
{
    Tevra_ChunkWriter xWriter;
    // The total stored in the file: 8 opening bytes, 24 for this chunk, four padding chunks of 16
    // + 84 bytes and 16 for the end marker, 448 in all. The ASSERT below checks this sum against
    // the real size.
    Tevra_ContentChunks::WriteFileInfo(xWriter, 8 + 24 + 4 * 100 + 16);
    for (u32 u = 0; u < 4; ++u)
        Tevra_ContentChunks::WritePadding(xWriter, 84);
    xWriter.WriteEndMarker();
    ASSERT_EQ(xWriter.GetSize(), 448u);

    RecordingBar xBar;
    s_xBarCalls.clear();
    // Clears any total left from an earlier load, so the one used here has to come from the file's
    // own information chunk.
    Tevra_Chunk_Loaders::SetLoadTotalSize(0);
    Tevra_Chunk_Loaders::EnableLoadingBar(&xBar, 0.5f, [](f32 fProgress) { s_xBarCalls.push_back(fProgress); });
    EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("bar.tvx", xWriter).c_str()));
    // Each padding chunk is nearly a quarter of the file and moves the bar by nearly an eighth, towards the end
    // value; the bar is redrawn only when it moved.
    ASSERT_EQ(s_xBarCalls.size(), 4u);
    // After the first padding chunk 8 + 24 + 100 = 132 bytes are read, which gives 0.147; the
    // others follow at steps of 0.112 up to 0.482. The information chunk alone would give 0.036
    // and the end marker adds only 0.018, both too little to move the bar.
    EXPECT_FLOAT_EQ(s_xBarCalls[0], 132.0f / 448.0f * 0.5f);
    EXPECT_FLOAT_EQ(s_xBarCalls[3], 432.0f / 448.0f * 0.5f);
    EXPECT_EQ(xBar.m_uDraws, 4u);

    // Without a total size the bar does not move.
    Tevra_ChunkWriter xNoInfo;
    Tevra_ContentChunks::WritePadding(xNoInfo, 84);
    xNoInfo.WriteEndMarker();
    xBar.Reset();
    // The draw count belongs to the derived class, so it is cleared separately from the base's
    // Reset.
    xBar.m_uDraws = 0;
    // Without this the 448 of the previous file would still be the total, and the bar could move.
    Tevra_Chunk_Loaders::SetLoadTotalSize(0);
    Tevra_Chunk_Loaders::EnableLoadingBar(&xBar, 1.0f, nullptr);
    EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("nobar.tvx", xNoInfo).c_str()));
    EXPECT_EQ(xBar.m_uDraws, 0u);
    // The bar is a local variable, so the loader has to let go of it before the test returns.
    Tevra_Chunk_Loaders::DisableLoadingBar();
}

TEST_F(Tevra_Chunk_LoadersTest, ASaveBlockRoundTripsThroughAFilePlainAndCompressed)
{
    Tevra_GrowingSaveBlock xBlock;
    {
        Tevra_Chunk_SaveBlockWriter xStream(&xBlock);
        for (u32 u = 0; u < 50; ++u)
        {
            // The index is stored as the version and, times 3, as the first word, so a lost or
            // swapped chunk shows up in the checks below.
            xStream.BeginWriteChunk(TYPE_SHAP, static_cast<s32>(u), 0);
            xStream << (u * 3) << 1.5f << static_cast<u32>(u);
            ASSERT_TRUE(xStream.EndWriteChunk());
        }
    }
    ASSERT_TRUE(xBlock.WriteEndMarker());
    for (bool bCompressed : {false, true})
    {
        const std::string xPath = m_xFolder / (bCompressed ? "packed.sav" : "plain.sav");
        ASSERT_TRUE(xBlock.WriteToFile(xPath.c_str(), bCompressed));
        s_xVisits.clear();
        EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        // Stops here on a wrong count, because the loop indexes the list up to 49.
        ASSERT_EQ(s_xVisits.size(), 50u);
        for (u32 u = 0; u < 50; ++u)
        {
            EXPECT_EQ(s_xVisits[u].iVersion, static_cast<s32>(u));
            EXPECT_EQ(s_xVisits[u].uFirstWord, u * 3);
            // Each chunk is 28 bytes: a 16-byte header and three 4-byte values. For u = 2 the body
            // starts at 8 + 56 + 16 = 80, in the compressed file too.
            EXPECT_EQ(s_xVisits[u].uPosition, 8 + u * 28 + 16);
        }
    }
}
