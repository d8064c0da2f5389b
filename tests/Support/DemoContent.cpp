/*
 * Reads a demo description from the source tree and filters it by statement, so that a test can
 * load one part of a level. Both filters run the same pass over the text ReadDemoDescription
 * returns, with included files already in place. They differ only in whether the listed words are
 * kept or dropped. An unreadable description gives empty text, not an error.
 */
#include "Support/DemoContent.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ReadDemoDescription(const std::string& xRelativePath)
{
    const char* pcSource = std::getenv("GLYNT_SOURCE_DIR");
    if (!pcSource)
        return {};
    std::ifstream xInput(std::string(pcSource) + "/content/" + xRelativePath);
    if (!xInput)
        return {};
    // A line `include file="NAME"` stands for the text of NAME, beside the description, as the content writer
    // reads it.
    const std::size_t uSlash = xRelativePath.rfind('/');
    const std::string xFolder = uSlash == std::string::npos ? std::string() : xRelativePath.substr(0, uSlash + 1);
    static const std::string s_xInclude = "include file=\"";
    std::string xText;
    std::string xLine;
    while (std::getline(xInput, xLine))
    {
        // The size test rules out a line that is only the prefix: its own closing quote would pass
        // the last check and the length below would wrap. For include file="x.txt" (20 characters,
        // prefix 14) the name is 20 - 14 - 1 = 5 characters long.
        if (xLine.rfind(s_xInclude, 0) == 0 && xLine.size() > s_xInclude.size() && xLine.back() == '"')
            xText += ReadDemoDescription(xFolder + xLine.substr(s_xInclude.size(),
                                                                xLine.size() - s_xInclude.size() - 1));
        else
            xText += xLine + "\n";
    }
    return xText;
}

namespace
{
std::string Statements(const std::string& xRelativePath, const std::vector<std::string>& xWords, bool bListedKept,
                       bool bKeepMaterials)
{
    // The statements that open a block closed by "end".
    static const std::vector<std::string> s_xBlocks = {"environment", "module", "lights",   "gi",     "materials",
                                                       "messages",    "chunk",  "particle", "source", "effect",
                                                       "ltxt",        "ptxt",   "htxt",     "misd",   "antm"};
    std::istringstream xLines(ReadDemoDescription(xRelativePath));
    std::string xLine;
    std::string xOut;
    unsigned uDepth = 0;
    bool bKeeping = false;
    while (std::getline(xLines, xLine))
    {
        std::istringstream xWordsOfLine(xLine);
        std::string xWord;
        xWordsOfLine >> xWord;
        if (xWord.empty() || xWord[0] == '#')
            continue;
        // Decided only outside a block, so nested lines and the closing "end" share the fate of
        // the opening statement. "end" is tested here while the depth is still 1.
        if (uDepth == 0)
            bKeeping = (std::find(xWords.begin(), xWords.end(), xWord) != xWords.end()) == bListedKept;
        if (std::find(s_xBlocks.begin(), s_xBlocks.end(), xWord) != s_xBlocks.end())
            ++uDepth;
        else if (xWord == "end" && uDepth > 0)
            --uDepth;
        if (bKeeping)
        {
            // " material=N" dropped unless kept.
            const std::size_t uAt = bKeepMaterials ? std::string::npos : xLine.find(" material=");
            if (uAt != std::string::npos)
            {
                // The search starts past the leading space: "poly material=3 uv=1" loses positions
                // 4 to 14 and becomes "poly uv=1".
                const std::size_t uEnd = xLine.find(' ', uAt + 1);
                xLine.erase(uAt, uEnd == std::string::npos ? std::string::npos : uEnd - uAt);
            }
            xOut += xLine + "\n";
        }
    }
    return xOut;
}
} // namespace

std::string DemoDescriptionStatements(const std::string& xRelativePath, const std::vector<std::string>& xWords,
                                      bool bKeepMaterials)
{
    return Statements(xRelativePath, xWords, true, bKeepMaterials);
}

std::string DemoDescriptionWithout(const std::string& xRelativePath, const std::vector<std::string>& xWords)
{
    return Statements(xRelativePath, xWords, false, true);
}
