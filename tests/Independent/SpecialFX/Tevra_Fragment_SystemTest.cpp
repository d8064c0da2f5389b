// Fragments: FRAG chunks read through the chunk loader (and refused when malformed), a shape keeping its first
// type, the table's limit, and where and how fast the pieces of a broken shape are spawned.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/Tevra_Chunk_Fragment.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "Independent/SpecialFX/Tevra_Project_Entity_Fragment.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_FragmentChunks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// One record for each call of the piece hook, in call order. The tests rely on that order to tell
// planks from splinters, since pieces come out entry by entry.
struct Piece
{
    u32 uShapeID;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    Tevra_Vector_3 xVelocity;
};
// One record for each call of the whole-object hook. That hook is also handed an orientation,
// which is not kept here because no test looks at it.
struct WholeObject
{
    u32 uShapeID;
    u32 uFragmentShapeID;
    Tevra_Vector_3 xPosition;
};
// The hook lambdas capture nothing, so they reach their results through these two file-level
// lists. SetUp empties both, or records of an earlier test in the same run would be counted again.
std::vector<Piece> s_xPieces;
std::vector<WholeObject> s_xObjects;

// What matters is that the four IDs differ from each other and from 0, which GetMainFragmentShape
// returns for a shape without a type. PLANK and SPLINTER also serve as broken shapes of their own
// in the test of special types.
constexpr u32 CRATE = 0xC7A7E;
constexpr u32 PLANK = 0x9147C;
constexpr u32 SPLINTER = 0x5B117;
constexpr u32 STUMP = 0x57B3B;

// The default offset suits entries without FLAG_USE_OFFSET, whose pieces are expected at random
// starts rather than at a given place.
Tevra_FragmentEntry Entry(u32 uShape, u32 uFlags, u32 uCount, const Tevra_Vector_3& xOffset = {})
{
    Tevra_FragmentEntry xEntry;
    xEntry.m_uFragmentShapeID = uShape;
    xEntry.m_xOffset = xOffset;
    xEntry.m_uFlags = uFlags;
    xEntry.m_uCount = uCount;
    return xEntry;
}

// The crate: two planks at fixed places, three splinters anywhere, and the stump left standing.
Tevra_FragmentChunks::FragmentType Crate()
{
    Tevra_FragmentChunks::FragmentType xType;
    xType.uShapeID = CRATE;
    // The order and the counts are what the tests count on: 2 planks, then 3 splinters, make 5
    // thrown pieces. The stump's count of 5 is deliberately not 0, so throwing the main fragment
    // as well would give 10 pieces and show at once.
    xType.xEntries = {Entry(PLANK, Tevra_FragmentEntry::FLAG_USE_OFFSET, 2, {0.5f, -0.25f, 0.0f}),
                      Entry(SPLINTER, 0, 3), Entry(STUMP, Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT, 5)};
    return xType;
}

// A quarter turn about y: local x becomes world -z.
const Tevra_Matrix TURN(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
// Away from zero on all three axes, so a piece left in local space, or placed without the origin
// added, fails the position checks.
const Tevra_Vector_3 ORIGIN(10.0f, -1.0f, 5.0f);

// Puts recording hooks where the game would create entities, so a test loads types with Load,
// breaks a shape with SpawnFragmentsForShape and then reads s_xPieces and s_xObjects. Nothing has
// to exist in a world for that.
class Tevra_Fragment_SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // File access has to be up before Load reads a file back, and the FRAG reader has to be
        // registered before the loader meets such a chunk. Resetting the random source keeps a
        // test's starts and directions from depending on the tests that ran before it.
        Tevra_FileAccess::Initialise();
        Tevra_Random::Reset();
        Tevra_Fragment_System::Initialise();
        Tevra_Chunk_Fragment::RegisterChunkReader();
        s_xPieces.clear();
        s_xObjects.clear();
        Tevra_Project_Entity_Fragment::Hooks xHooks;
        xHooks.pfnCreatePiece = [](u32 uShape, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                   const Tevra_Vector_3& xVelocity) {
            s_xPieces.push_back({uShape, xPosition, xOrientation, xVelocity});
        };
        xHooks.pfnCreateFragmentObject = [](u32 uShape, u32 uFragment, const Tevra_Vector_3& xPosition,
                                            const Tevra_Matrix&) { s_xObjects.push_back({uShape, uFragment, xPosition}); };
        Tevra_Project_Entity_Fragment::SetHooks(xHooks);
    }
    void TearDown() override
    {
        // An empty hook set replaces the recording one first, so the lambdas above are no longer
        // reachable once the fixture has gone. The systems then go down in the reverse of their
        // order in SetUp.
        Tevra_Project_Entity_Fragment::SetHooks(Tevra_Project_Entity_Fragment::Hooks());
        Tevra_Fragment_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // Goes the whole way through a real file: the content writer makes the chunks, the loader
    // reads them back. iVersion and iCount let a test write a wrong header value around correct
    // entries; a count of -1 stands for the true number. The result is the loader's own, which the
    // malformed cases leave unread.
    bool Load(const std::vector<Tevra_FragmentChunks::FragmentType>& xTypes, s32 iVersion = 0, s32 iCount = -1)
    {
        Tevra_ChunkWriter xWriter;
        for (const Tevra_FragmentChunks::FragmentType& rxType : xTypes)
            Tevra_FragmentChunks::WriteFragmentType(xWriter, rxType, iVersion, iCount);
        xWriter.WriteEndMarker();
        // A new name for each call (frag0.tvx, frag1.tvx and so on), so a test that loads several
        // times does not write over a file it has used.
        const std::string xPath = m_xFolder / ("frag" + std::to_string(m_uFiles++) + ".tvx");
        EXPECT_TRUE(xWriter.SaveToFile(xPath));
        return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

TEST_F(Tevra_Fragment_SystemTest, APieceStartsAtItsOffsetOrNearTheOriginAndFliesOutwards)
{
    ASSERT_TRUE(Load({Crate()}));
    ASSERT_EQ(Tevra_Fragment_System::GetNumberOfFragmentTypes(), 1);
    EXPECT_EQ(Tevra_Fragment_System::GetMainFragmentShape(CRATE), STUMP);
    // 0 is the answer for a shape that has no fragment type, so 0 cannot serve as a real main
    // fragment's ID.
    EXPECT_EQ(Tevra_Fragment_System::GetMainFragmentShape(PLANK), 0u);

    constexpr f32 SPEED = 3.0f;
    // With neither a box nor a velocity, the pieces without an offset start in a small cube about
    // the origin, and all of them fly outwards.
    Tevra_Fragment_System::SpawnFragmentsForShape(CRATE, ORIGIN, TURN, nullptr, nullptr, SPEED);
    ASSERT_EQ(s_xPieces.size(), 5u) << "the main fragment is never thrown";
    for (u32 u = 0; u < 5; ++u)
    {
        const Piece& rxPiece = s_xPieces[u];
        EXPECT_EQ(rxPiece.uShapeID, u < 2 ? PLANK : SPLINTER);
        // Takes the piece back into the shape's space. The transpose of a pure rotation is its
        // inverse, so this undoes TURN after the origin has been subtracted, and the limits below
        // can be given on the local axes.
        const Tevra_Vector_3 xLocal = TURN.TransformTransposed(rxPiece.xPosition - ORIGIN);
        if (u < 2)
        {
            // Both planks come from one entry, so they share this start; the tolerance covers the
            // rounding of the turn there and back.
            EXPECT_LT((xLocal - Tevra_Vector_3(0.5f, -0.25f, 0.0f)).Magnitude(), 1e-5f);
        }
        else
        {
            EXPECT_LE(std::fabs(xLocal.x), 0.2f);
            EXPECT_LE(std::fabs(xLocal.y), 0.2f);
            EXPECT_LE(std::fabs(xLocal.z), 0.2f);
        }
        // Outwards from the origin at twice the speed, each axis turned by at most 0.3.
        Tevra_Vector_3 xOut = xLocal;
        xOut.Normalise();
        // With SPEED 3 the velocity is divided by 6, which leaves the unit direction plus the
        // random part. Taking the direction away leaves the random part alone.
        const Tevra_Vector_3 xJitter = TURN.TransformTransposed(rxPiece.xVelocity) * (1.0f / (2.0f * SPEED)) - xOut;
        EXPECT_LE(std::fabs(xJitter.x), 0.3f + 1e-5f) << u;
        EXPECT_LE(std::fabs(xJitter.y), 0.3f + 1e-5f) << u;
        EXPECT_LE(std::fabs(xJitter.z), 0.3f + 1e-5f) << u;
    }
}

TEST_F(Tevra_Fragment_SystemTest, AGivenVelocityOrBoxShapesThePieces)
{
    ASSERT_TRUE(Load({Crate()}));
    const Tevra_Vector_3 xVelocity(0.0f, -2.0f, 6.0f);
    // The limits come in pairs: x from -1 to 1, y from -2 to 0, z from -0.5 to 0.5. The planks'
    // offset (0.5, -0.25, 0) lies inside, so the containment check holds for them as well as for
    // the splinters.
    const Tevra_BoundingBox xBox(-1.0f, 1.0f, -2.0f, 0.0f, -0.5f, 0.5f);
    // 20 runs of 5 pieces give the 100 counted below, enough random starts to test the limits of
    // the box.
    for (u32 uRun = 0; uRun < 20; ++uRun)
        Tevra_Fragment_System::SpawnFragmentsForShape(CRATE, ORIGIN, Tevra_Matrix::Identity, &xBox, &xVelocity, 1.5f);
    ASSERT_EQ(s_xPieces.size(), 100u);
    bool bOutsideTheSmallCube = false;
    for (const Piece& rxPiece : s_xPieces)
    {
        // With a velocity given, a piece departs from it by a push of exactly the speed, 1.5, in
        // some direction; the doubling seen for outward flight does not apply.
        EXPECT_NEAR((rxPiece.xVelocity - xVelocity).Magnitude(), 1.5f, 1e-4f);
        const Tevra_Vector_3 xLocal = rxPiece.xPosition - ORIGIN;
        EXPECT_TRUE(xBox.ContainsPoint(xLocal));
        bOutsideTheSmallCube = bOutsideTheSmallCube || std::fabs(xLocal.x) > 0.2f || xLocal.y < -0.2f;
    }
    EXPECT_TRUE(bOutsideTheSmallCube) << "random starts fill the box";
}

TEST_F(Tevra_Fragment_SystemTest, AShapeKeepsItsFirstTypeAndSpecialTypesSpawnNoPieces)
{
    Tevra_FragmentChunks::FragmentType xSecond = Crate();
    // One entry in place of the crate's three, so the entry count read later tells which of the
    // two chunks was kept.
    xSecond.xEntries = {Entry(PLANK, 0, 9)};
    Tevra_FragmentChunks::FragmentType xStumpOnly;
    xStumpOnly.uShapeID = PLANK;
    xStumpOnly.xEntries = {Entry(STUMP, Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT, 1)};
    Tevra_FragmentChunks::FragmentType xWhole;
    xWhole.uShapeID = SPLINTER;
    xWhole.bWholeObject = true;
    // The entry is there to be ignored: a whole object must not throw these four planks.
    xWhole.xEntries = {Entry(PLANK, 0, 4)};
    {
        AssertCapture xCapture;
        ASSERT_TRUE(Load({Crate(), xSecond, xStumpOnly, xWhole}));
        EXPECT_EQ(xCapture.Count(), 0u) << "a second chunk for a shape is skipped without a word";
    }
    // Four chunks were loaded, but two of them name the crate, which leaves three types.
    EXPECT_EQ(Tevra_Fragment_System::GetNumberOfFragmentTypes(), 3);
    EXPECT_EQ(Tevra_Fragment_System::FindFragmentType(CRATE)->m_iNumEntries, 3);

    Tevra_Fragment_System::SpawnFragmentsForShape(PLANK, ORIGIN, Tevra_Matrix::Identity, nullptr, nullptr, 1.0f);
    EXPECT_TRUE(s_xPieces.empty());
    EXPECT_EQ(Tevra_Fragment_System::GetMainFragmentShape(PLANK), STUMP);

    Tevra_Fragment_System::SpawnFragmentsForShape(SPLINTER, ORIGIN, Tevra_Matrix::Identity, nullptr, nullptr, 1.0f);
    EXPECT_TRUE(s_xPieces.empty());
    ASSERT_EQ(s_xObjects.size(), 1u);
    EXPECT_EQ(s_xObjects[0].uShapeID, SPLINTER);
    // The object gets the broken shape's own ID as its fragment shape, not the PLANK of its entry.
    EXPECT_EQ(s_xObjects[0].uFragmentShapeID, SPLINTER);
    EXPECT_EQ(s_xObjects[0].xPosition, ORIGIN);

    // The types belong to the level: after the reset the table is empty and a lookup gives null,
    // so pointers from FindFragmentType must not be kept across it.
    Tevra_Fragment_System::ResetLevel();
    EXPECT_EQ(Tevra_Fragment_System::GetNumberOfFragmentTypes(), 0);
    EXPECT_EQ(Tevra_Fragment_System::FindFragmentType(CRATE), nullptr);
}

TEST_F(Tevra_Fragment_SystemTest, AMalformedChunkIsReportedAndKeepsNothing)
{
    // Each case spoils one thing and leaves the rest as a good chunk has it: version 0, count -1
    // for the true number, offset 0. A refusal can then be put down to that one value.
    struct Case
    {
        const char* pcName;
        s32 iVersion;
        s32 iCount;
        f32 fOffset;
    };
    // The crate has 3 entries, so a count of 4 is the smallest that runs past the chunk.
    // 0x7FFFFFFF is the largest s32: multiplied by an entry's size in 32 bits it would wrap, and a
    // length check made that way could pass.
    const Case axCases[] = {
        {"version 1", 1, -1, 0.0f},
        {"more entries than the chunk holds", 0, 4, 0.0f},
        {"an absurd count", 0, 0x7FFFFFFF, 0.0f},
        {"an offset that is not a number", 0, -1, std::numeric_limits<f32>::quiet_NaN()},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_FragmentChunks::FragmentType xType = Crate();
        xType.xEntries[0].m_xOffset.x = rxCase.fOffset;
        // Made anew for each case, so the count starts from zero and a refusal in one case cannot
        // stand in for the next.
        InputRefusalCapture xCapture;
        Load({xType}, rxCase.iVersion, rxCase.iCount);
        EXPECT_GE(xCapture.Count(), 1u) << rxCase.pcName;
        // Refusal has to come before the type is added. A half-read type left in the table would
        // be found later as if it were good.
        EXPECT_EQ(Tevra_Fragment_System::GetNumberOfFragmentTypes(), 0) << rxCase.pcName;
    }

    // A body too short for its shape ID and count.
    InputRefusalCapture xCapture;
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = TEVRA_CHUNK_FRAG;
    // Six bytes hold the four of the shape ID and just two of the count's four. Parse is called
    // directly because the writer makes no body this short.
    const u8 aucBody[6] = {1, 2, 3, 4, 0, 0};
    EXPECT_FALSE(Tevra_Chunk_Fragment::Parse(xHeader, aucBody, sizeof(aucBody)));
    EXPECT_TRUE(xCapture.HasMessage("cut short"));
}

TEST_F(Tevra_Fragment_SystemTest, The101stTypeIsRefusedAndTheTableStaysWhole)
{
    std::vector<Tevra_FragmentChunks::FragmentType> xTypes;
    // Runs up to and including the limit of 100, which makes 101 types. Their IDs have to differ,
    // since a repeated one would be skipped as a duplicate and the table would not fill.
    for (u32 u = 0; u <= Tevra_Fragment_System::TEVRA_MAX_FRAGMENT_TYPES; ++u)
    {
        Tevra_FragmentChunks::FragmentType xType;
        xType.uShapeID = 0x1000 + u;
        xType.xEntries = {Entry(STUMP, Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT, 1)};
        xTypes.push_back(xType);
    }
    // Has to exist before Load to catch the full-table report, and lives on to catch the index
    // report at the end.
    AssertCapture xCapture;
    Load(xTypes);
    EXPECT_TRUE(xCapture.HasMessage("Maximum number of fragment types reached"));
    EXPECT_EQ(Tevra_Fragment_System::GetNumberOfFragmentTypes(), Tevra_Fragment_System::TEVRA_MAX_FRAGMENT_TYPES);
    EXPECT_EQ(Tevra_Fragment_System::FindFragmentType(0x1000 + 100), nullptr);
    // The 100th type, at index 99, is still whole after the refusal, while the 101st cannot be
    // found.
    EXPECT_EQ(Tevra_Fragment_System::GetMainFragmentShape(0x1000 + 99), STUMP);
    // Index 100 is one past the end: the call reports it and returns null instead of reading
    // beyond the table.
    EXPECT_EQ(Tevra_Fragment_System::GetFragmentType(100), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("iIndex>=0 && iIndex<s_iNumberOfFragmentTypes"));
}
