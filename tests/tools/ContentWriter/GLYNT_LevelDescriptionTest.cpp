// The level statements of the content description: the chunks they write, in order, and the errors that name a
// bad line. What the game makes of the written level is tested where it plays the demo levels.

#include "tools/ContentWriter/GLYNT_LevelDescription.h"

#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The four-character types of the file's chunks, in order.
std::vector<std::string> ChunkTypes(const std::vector<u8>& xFile)
{
    std::vector<std::string> xTypes;
    std::size_t uAt = 8; // the magic
    while (uAt + 16 <= xFile.size())
    {
        u32 uSize = 0;
        std::memcpy(&uSize, &xFile[uAt + 4], 4);
        if (uSize == 0)
            break;
        xTypes.emplace_back(reinterpret_cast<const char*>(&xFile[uAt]), 4);
        uAt += uSize;
    }
    return xTypes;
}
} // namespace

TEST(GLYNT_LevelDescription, AMiniatureLevelWritesItsChunksInOrderAndItsSize)
{
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(R"(fnfo auto
materials
    material texture="\a.tga" type=0
    material texture="\b.tga" type=8
    material texture="\a.tga" type=6
end
environment name="Mini" render=1 links=1
    module name="One" region=0
        box -1 1 0 1 -1 1 material=1
    end
    module name="Two" offset=4,0,0 region=1
        box -1 1 0 1 -1 1 material=2
    end
end
prop name="box" box=-0.5,0.5,-1,0,-0.5,0.5 material=1
glob
weap
start index=0 at=0,0,0 yaw=90
door guid=100010 shape="box" closed=0,0,0 open=0,-2,0
messages
    message block=1 id=3 to=100010 delay=2
end
)")) << xDescription.xError;
    const std::vector<u8>& rxFile = xDescription.xWriter.GetData();
    EXPECT_EQ(ChunkTypes(rxFile), (std::vector<std::string>{"FNFO", "TEXT", "MTRL", "EMOD", "LBAB", "RSCF", "MLIN",
                                                            "SHAP", "SHPD", "RSCF", "glob", "weap", "STPS", "ENTI",
                                                            "SMSG"}));
    // The file's size in the FNFO body; two textures named once each.
    u32 uSize = 0;
    std::memcpy(&uSize, &rxFile[8 + 16], 4);
    EXPECT_EQ(uSize, rxFile.size());
    u32 uFileInfoSize = 0;
    std::memcpy(&uFileInfoSize, &rxFile[8 + 4], 4);
    u32 uTextures = 0;
    std::memcpy(&uTextures, &rxFile[8 + uFileInfoSize + 16], 4);
    EXPECT_EQ(uTextures, 2u);
}

TEST(GLYNT_LevelDescription, BadLinesAreRefusedWithTheirLineAndReason)
{
    struct Case
    {
        const char* pcText;
        const char* pcError;
    };
    const Case axCases[] = {
        {"door guid=5 closed=0,0,0 open=0,1,0\n", "line 1: door: a level object's GUID is 100000..149999"},
        {"door guid=100000 open=0,1,0\n", "line 1: door: missing or bad closed"},
        {"door guid=100000 closed=0,0,0 open=0,1,0 time=0\n", "door: the movement time must be above 0"},
        {"lift guid=100000 stops=0,0,0\n", "lift: stops="},
        {"item guid=100000 kind=12\n", "item: kind is 0..11"},
        {"pane guid=100000 width=0 height=1\n", "pane: width and height must be above 0"},
        {"prop name=\"p\" box=1,0,0,1,0,1\n", "prop: box="},
        {"prop name=\"p\" form=star box=0,1,0,1,0,1\n", "prop: form is box or cross"},
        {"start at=0,0,0\n", "start: missing or bad index"},
        {"start index=0 at=0,zero,0\n", "start: missing or bad at"},
        {"materials\n    material texture=\"a\" type=16\nend\n", "line 2: material: type is 0..15"},
        {"materials\nend\n", "materials needs a material"},
        {"messages\n    message block=0 id=3\nend\n", "message: missing or bad to"},
        {"characters\n", "characters: missing or bad skins"},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ContentDescription xDescription;
        EXPECT_FALSE(xDescription.Build(rxCase.pcText)) << rxCase.pcText;
        EXPECT_NE(xDescription.xError.find(rxCase.pcError), std::string::npos)
            << rxCase.pcText << " gave: " << xDescription.xError;
    }
}
