/*
 * Compiles a text description of a level file into chunks, one statement a line. Build hands the
 * text to a Builder, which cuts each line into positional words and key=value pairs and acts on
 * the first word. A simple statement is carried out at once, while a block sends the lines after
 * it to a handler of its own until "end" closes it. Some statements gather data for a later one
 * and must come before it. The first failure stops the build and leaves its place and reason in
 * xError.
 */
#include "tools/ContentWriter/Tevra_ContentDescription.h"
#include "tools/ContentWriter/Tevra_UI_TXMLWriter.h"

#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/GLYNT_DialogueContent.h"
#include "tools/ContentWriter/GLYNT_LevelDescription.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"
#include "tools/ContentWriter/Tevra_PickupGlassRecords.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_PFXDescription.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"
#include "Independent/Sound/Tevra_Chunk_StreamingBackgroundSound.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/Tevra_EntityClass.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace
{
// The phonon chunk's word for "the next free ID".
constexpr u64 Tevra_Phonon_AutomaticID = 999;
// One word or value of a line. The quoted flag is kept because texts have to be quoted, and
// because a quoted "end" inside a text block is a text while a bare one closes the block.
struct Token
{
    std::string xText;
    bool bQuoted = false;
};

struct Line
{
    std::vector<Token> xTokens;        // positional tokens
    // A key given twice keeps its last value. Where a key stood on the line is not recorded, so
    // keys may come before, between or after the positional words.
    std::map<std::string, Token> xKeys; // key=value tokens
};

// Splits a line in one pass. Each round skips blanks, takes an optional key, then a quoted or bare
// value, and files it under the key or behind the positional tokens. The line resource type=3
// name="a b" leaves one positional token, resource, and the keys type and name. An unclosed quote
// or a cut-off \x escape gives false with the reason in rxError.
bool Tokenise(const std::string& xLine, Line& rxOut, std::string& rxError)
{
    std::size_t u = 0;
    while (u < xLine.size())
    {
        const char c = xLine[u];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++u;
            continue;
        }
        // A # starts a comment where a token would begin. Inside a bare word or a quoted text, or
        // straight after the = of a key, it is an ordinary character.
        if (c == '#')
            break;
        // An optional key: letters up to '='.
        std::string xKey;
        std::size_t uKeyEnd = u;
        while (uKeyEnd < xLine.size() && (std::isalnum(static_cast<unsigned char>(xLine[uKeyEnd])) || xLine[uKeyEnd] == '_'))
            ++uKeyEnd;
        // Without an = right behind the run of letters, digits and underscores, u stays where it
        // was and the run is read again as part of the value. The last test leaves a token that
        // begins with = as a bare word.
        if (uKeyEnd < xLine.size() && xLine[uKeyEnd] == '=' && uKeyEnd > u)
        {
            xKey = xLine.substr(u, uKeyEnd - u);
            u = uKeyEnd + 1;
        }
        Token xToken;
        if (u < xLine.size() && xLine[u] == '"')
        {
            xToken.bQuoted = true;
            ++u;
            bool bClosed = false;
            while (u < xLine.size())
            {
                char cChar = xLine[u++];
                if (cChar == '"')
                {
                    bClosed = true;
                    break;
                }
                if (cChar == '\\' && u < xLine.size())
                {
                    const char cEscape = xLine[u++];
                    // A path part that begins with n, t or x needs its backslash doubled, since
                    // these are taken as escapes: "a\new" turns into a, a line break and ew, while
                    // "a\\new" keeps the backslash.
                    switch (cEscape)
                    {
                    case 'n':
                        cChar = '\n';
                        break;
                    case 't':
                        cChar = '\t';
                        break;
                    case 'x':
                        if (u + 2 > xLine.size())
                        {
                            rxError = "bad \\x escape";
                            return false;
                        }
                        // Two characters are taken, so one escape is one byte. Text blocks later
                        // read the bytes as UTF-8 through Widen: \xC3\xA9 gives the bytes C3 and
                        // A9, which become the single character U+00E9.
                        cChar = static_cast<char>(std::strtoul(xLine.substr(u, 2).c_str(), nullptr, 16));
                        u += 2;
                        break;
                    case '"':
                    case '\\':
                        cChar = cEscape;
                        break;
                    default:
                        // Any other backslash is kept, so paths can be written as the engine spells them.
                        xToken.xText.push_back('\\');
                        cChar = cEscape;
                        break;
                    }
                }
                xToken.xText.push_back(cChar);
            }
            if (!bClosed)
            {
                rxError = "unclosed quote";
                return false;
            }
        }
        else
        {
            // A bare value runs to the next blank, so a quote or # within it is kept. A key whose
            // = is followed by a blank gets an empty value, which ParseNumber refuses.
            while (u < xLine.size() && xLine[u] != ' ' && xLine[u] != '\t' && xLine[u] != '\r')
                xToken.xText.push_back(xLine[u++]);
        }
        if (xKey.empty())
            rxOut.xTokens.push_back(xToken);
        else
            rxOut.xKeys[xKey] = xToken;
    }
    return true;
}

// Reads the whole text as one integer. Base 0 lets the text choose its base: 0x1F is 31 and 010 is
// 8. A minus sign goes through strtoll, so -1 comes back with all 64 bits set and becomes
// 0xFFFFFFFF once a caller narrows it to u32. Empty text, trailing characters and values beyond 64
// bits give false, and ruValue may have changed even then.
bool ParseNumber(const std::string& xText, u64& ruValue, bool bSigned = true)
{
    if (xText.empty())
        return false;
    // The conversions report overflow through errno and do not reset it on success, so an error
    // left by an earlier call has to be wiped first.
    errno = 0;
    char* pcEnd = nullptr;
    if (xText[0] == '-' && bSigned)
        ruValue = static_cast<u64>(std::strtoll(xText.c_str(), &pcEnd, 0));
    else
        ruValue = std::strtoull(xText.c_str(), &pcEnd, 0);
    return errno == 0 && pcEnd && *pcEnd == '\0';
}

// Blanks are dropped before the digits are paired, so "0A FF" and "0AFF" both give the bytes 10
// and 255. Bytes are added behind what rxOut already holds, and a bad digit ends the reading with
// the earlier ones in place, so the vector is of use only on true. Empty text is accepted and adds
// nothing.
bool ParseHex(const std::string& xText, std::vector<u8>& rxOut)
{
    std::string xDigits;
    for (char c : xText)
        if (!std::isspace(static_cast<unsigned char>(c)))
            xDigits.push_back(c);
    if (xDigits.size() % 2)
        return false;
    for (std::size_t u = 0; u < xDigits.size(); u += 2)
    {
        if (!std::isxdigit(static_cast<unsigned char>(xDigits[u])) ||
            !std::isxdigit(static_cast<unsigned char>(xDigits[u + 1])))
            return false;
        rxOut.push_back(static_cast<u8>(std::strtoul(xDigits.substr(u, 2).c_str(), nullptr, 16)));
    }
    return true;
}

// "x,y,z" as a point.
bool ParsePoint(const std::string& xText, Tevra_Vector_3& rxPoint)
{
    std::istringstream xList(xText);
    std::string xPart;
    f32 afValues[3];
    u32 uCount = 0;
    while (std::getline(xList, xPart, ','))
    {
        char* pcEnd = nullptr;
        // The count is tested before the store, so a fourth number is refused and not written past
        // the end of afValues. An empty part, as in "1,,2", is refused as well.
        if (uCount == 3 || xPart.empty())
            return false;
        afValues[uCount++] = std::strtof(xPart.c_str(), &pcEnd);
        // strtof skips blanks in front of a number but not behind it: "1, 2, 3" in quotes is read,
        // "1 ,2,3" is refused.
        if (!pcEnd || *pcEnd)
            return false;
    }
    if (uCount != 3)
        return false;
    rxPoint = Tevra_Vector_3(afValues[0], afValues[1], afValues[2]);
    return true;
}

// Runs one description. At most one block is current, held in m_eBlock, and what its lines give is
// mostly parked in members until EndBlock writes it. A module inside an environment is the one
// nested case, and its end leads back to the environment. Chunks go straight into the
// description's writer, so after a failure the writer still holds whatever was written up to then.
class Builder
{
public:
    // The description is kept by reference and has to outlive the Builder. The base folder is put
    // in front of relative paths in include, uixl and resource; when it is empty they are used as
    // written.
    Builder(Tevra_ContentDescription& rxDescription, const std::string& xBaseFolder)
        : m_rxDescription(rxDescription), m_xBaseFolder(xBaseFolder)
    {
    }

    bool Run(const std::string& xText)
    {
        if (!RunLines(xText))
            return false;
        // This can be asked only after the last line, since a block may span any number of them.
        // Without the test, whatever an unclosed block had gathered would be dropped in silence.
        if (m_eBlock != BLOCK_NONE)
            return Fail("missing end");
        m_rxDescription.xWriter.WriteEndMarker();
        // The patch comes after the end marker because the marker counts towards the size. Zero
        // means that no "fnfo auto" was seen; if there were several, the last one is patched.
        if (m_uFileInfoSizeAt)
            m_rxDescription.xWriter.PatchU32(m_uFileInfoSizeAt, static_cast<u32>(m_rxDescription.xWriter.GetSize()));
        return true;
    }

private:
    // Shared by the main text and by Include, which calls it again for another file. The open
    // block lives in a member and not here, and Run tests for a missing end once for the whole
    // text.
    bool RunLines(const std::string& xText)
    {
        std::istringstream xStream(xText);
        std::string xLineText;
        while (std::getline(xStream, xLineText))
        {
            // Counted before anything on the line can fail, so that Fail names the line being
            // read, starting from 1.
            ++m_uLine;
            Line xLine;
            std::string xError;
            if (!Tokenise(xLineText, xLine, xError))
                return Fail(xError);
            if (xLine.xTokens.empty() && xLine.xKeys.empty())
                continue;
            // The handler has already called Fail. Calling it again here would replace the exact
            // message with a vaguer one.
            if (!Statement(xLine))
                return false;
        }
        return true;
    }

    // The statements of another file, read in place: content that several levels share (their particle
    // effects, say) is written once. The file is named relative to this description's folder.
    bool Include(const Line& rxLine)
    {
        // Includes may nest four levels below the main text. The limit also stops a file that
        // includes itself: the fifth attempt fails where the recursion would otherwise go on
        // without end.
        static constexpr u32 MAX_INCLUDE_DEPTH = 4;
        const auto xFile = rxLine.xKeys.find("file");
        if (xFile == rxLine.xKeys.end() || xFile->second.xText.empty())
            return Fail("include file=\"path\"");
        if (m_uIncludeDepth == MAX_INCLUDE_DEPTH)
            return Fail("includes nested too deep");
        std::string xPath = xFile->second.xText;
        // Nested includes use this same base folder, not the folder of the file they stand in.
        // Reading the first character is in range because an empty name was refused above.
        if (xPath[0] != '/' && !m_xBaseFolder.empty())
            xPath = m_xBaseFolder + "/" + xPath;
        std::ifstream xInput(xPath, std::ios::binary);
        if (!xInput)
            return Fail("cannot read '" + xPath + "'");
        const std::string xText((std::istreambuf_iterator<char>(xInput)), std::istreambuf_iterator<char>());
        // The outer text's count is put aside, so errors inside the file are counted from its own
        // start, and errors after it carry on from the include statement.
        const std::size_t uLine = m_uLine;
        m_uLine = 0;
        ++m_uIncludeDepth;
        const bool bDone = RunLines(xText);
        --m_uIncludeDepth;
        m_uLine = uLine;
        // Each level adds its path in front as the failure passes outwards. An error two includes
        // deep therefore reads as the outer path, the inner path, then the line and the message.
        if (!bDone)
            m_rxDescription.xError = xPath + ", " + m_rxDescription.xError;
        return bDone;
    }

    // Says whose lines are being read. Statement picks the handler by it and EndBlock the way to
    // finish, so a new block needs a value here, a branch in Statement and a case in EndBlock.
    enum eBlock
    {
        BLOCK_NONE,
        BLOCK_LTXT,
        BLOCK_PTXT,
        BLOCK_HTXT,
        BLOCK_MISD,
        BLOCK_ANTM,
        BLOCK_CHUNK,
        BLOCK_PFX,
        BLOCK_ENVIRONMENT,
        BLOCK_MODULE,
        BLOCK_LIGHTS,
        BLOCK_GI,
        BLOCK_LEVEL,
    };

    // Copies a line into the form that the level and particle descriptions take. The quoted flag
    // is lost on the way, so they cannot tell a quoted word from a bare one.
    static Tevra_DescriptionLine Plain(const Line& rxLine)
    {
        Tevra_DescriptionLine xPlain;
        for (const Token& rxToken : rxLine.xTokens)
            xPlain.xWords.push_back(rxToken.xText);
        for (const auto& rxKey : rxLine.xKeys)
            xPlain.xKeys[rxKey.first] = rxKey.second.xText;
        return xPlain;
    }

    // Returns false in every case, so a handler can record the error and leave in one return
    // statement. A second call replaces the first message.
    bool Fail(const std::string& xMessage)
    {
        m_rxDescription.xError = "line " + std::to_string(m_uLine) + ": " + xMessage;
        return false;
    }

    // In a statement index 0 is its own word, so the first argument is at 1; in an htxt block the
    // hash itself stands at 0. A missing token gives false just as a malformed one does.
    bool Number(const Line& rxLine, std::size_t uIndex, u64& ruValue)
    {
        return uIndex < rxLine.xTokens.size() && ParseNumber(rxLine.xTokens[uIndex].xText, ruValue);
    }

    // A missing key is no error: the default is stored and the result is true. False means that
    // the key is there but is not a number. A caller that insists on a key has to look for it with
    // find as well.
    bool Key(const Line& rxLine, const char* pcKey, u64& ruValue, u64 uDefault)
    {
        const auto xFound = rxLine.xKeys.find(pcKey);
        if (xFound == rxLine.xKeys.end())
        {
            ruValue = uDefault;
            return true;
        }
        return ParseNumber(xFound->second.xText, ruValue);
    }

    // The counterpart of Key for decimals from 0 to 1000000. The default is stored first and is
    // not held to that range, so a caller can pass a value that no text could produce, as
    // SoundProperties does with -1.
    bool FloatKey(const Line& rxLine, const char* pcKey, f32& rfValue, f32 fDefault)
    {
        const auto xFound = rxLine.xKeys.find(pcKey);
        rfValue = fDefault;
        if (xFound == rxLine.xKeys.end())
            return true;
        char* pcEnd = nullptr;
        const f64 fValue = std::strtod(xFound->second.xText.c_str(), &pcEnd);
        // The negated comparison also refuses a NaN, for which every ordered comparison is false;
        // a plain "fValue < 0.0" would let it through. The upper bound keeps out infinity.
        if (xFound->second.xText.empty() || !pcEnd || *pcEnd != '\0' || !(fValue >= 0.0) || fValue > 1e6)
            return false;
        rfValue = static_cast<f32>(fValue);
        return true;
    }

    // Acts on one line. An end for the open block is tested first, then the line goes to that
    // block's handler, and with no block open it is matched against the level's words and then the
    // words below. Inside a block the statement words are not looked up, so include, for one,
    // works between blocks but not within them.
    bool Statement(const Line& rxLine)
    {
        Tevra_ChunkWriter& rxWriter = m_rxDescription.xWriter;
        const std::string xWord = rxLine.xTokens.empty() ? std::string() : rxLine.xTokens[0].xText;
        if (m_eBlock != BLOCK_NONE && xWord == "end" && !rxLine.xTokens[0].bQuoted)
            return EndBlock();
        if (m_eBlock == BLOCK_LTXT || m_eBlock == BLOCK_PTXT || m_eBlock == BLOCK_MISD)
        {
            if (rxLine.xTokens.size() != 1 || !rxLine.xTokens[0].bQuoted)
                return Fail("expected one quoted text");
            // EndBlock copies these texts into axDisplayNames by index, so their number is capped
            // as they come in.
            if (m_eBlock == BLOCK_MISD && m_xTexts.size() == GLYNT_CHUNK_MISD_LANGUAGES)
                return Fail("a mission has 8 display names at most");
            m_xTexts.push_back(Tevra_ContentChunks::Widen(rxLine.xTokens[0].xText));
            return true;
        }
        if (m_eBlock == BLOCK_HTXT)
        {
            // The hash is given as a number, or as the quoted name it is the hash of.
            u64 uHash = 0;
            // Either way through this test leaves exactly two tokens, which keeps the reading of
            // the second one below in range. A quoted number counts as a name and is hashed.
            if (rxLine.xTokens.size() == 2 && rxLine.xTokens[0].bQuoted)
                uHash = Tevra_HashName(rxLine.xTokens[0].xText.c_str());
            else if (rxLine.xTokens.size() != 2 || !Number(rxLine, 0, uHash))
                return Fail("expected a hash and a quoted text");
            if (!rxLine.xTokens[1].bQuoted)
                return Fail("expected a hash and a quoted text");
            m_xHashed.emplace_back(static_cast<u32>(uHash), Tevra_ContentChunks::Widen(rxLine.xTokens[1].xText));
            return true;
        }
        if (m_eBlock == BLOCK_CHUNK)
            return ChunkField(rxLine);
        if (m_eBlock == BLOCK_PFX)
        {
            std::string xError;
            // The left side of || runs first, so xError is filled before Fail reads it, and Fail
            // is not called at all on success.
            return m_xPFX.Field(Plain(rxLine), xError) || Fail(xError);
        }
        if (m_eBlock == BLOCK_ENVIRONMENT)
        {
            if (xWord != "module")
                return Fail("expected a module or end");
            return BeginModule(rxLine);
        }
        if (m_eBlock == BLOCK_MODULE)
            return ModulePolygon(rxLine);
        if (m_eBlock == BLOCK_LIGHTS)
            return LightLine(rxLine);
        if (m_eBlock == BLOCK_GI)
            return GISampleLine(rxLine);
        if (m_eBlock == BLOCK_ANTM)
            return TemplateLine(rxLine);
        if (m_eBlock == BLOCK_LEVEL)
        {
            std::string xError;
            return m_xLevel.Field(Plain(rxLine), xError) || Fail(xError);
        }
        // The level's words are tried before the ones below, so a word known to both would go to
        // the level description. Where such a word opens a block, its lines go to m_xLevel until
        // the end.
        if (GLYNT_LevelDescription::IsStatement(xWord))
        {
            std::string xError;
            if (!m_xLevel.Statement(Plain(rxLine), rxWriter, xError))
                return Fail(xError);
            if (GLYNT_LevelDescription::IsBlock(xWord))
                m_eBlock = BLOCK_LEVEL;
            return true;
        }

        u64 uValue = 0;
        u64 uVersion = 0;
        if (xWord == "compressed")
        {
            // Writes nothing itself. Besides being a result for the caller, the flag is read by
            // ReplaceableSounds, which refuses to run once it is set.
            m_rxDescription.bCompressed = true;
            return true;
        }
        if (xWord == "fnfo")
        {
            const bool bAuto = rxLine.xTokens.size() > 1 && rxLine.xTokens[1].xText == "auto";
            if ((!bAuto && !Number(rxLine, 1, uValue)) ||
                !Key(rxLine, "version", uVersion, TEVRA_CHUNK_FILEINFO_VERSION))
                return Fail("fnfo <total size> | auto [version=N]");
            // Taken before the chunk is written, while GetSize is still the place where the chunk
            // will start. Adding the header's length gives the first word of the body, which holds
            // 0 from uValue until Run patches it.
            if (bAuto)
                m_uFileInfoSizeAt = rxWriter.GetSize() + TEVRA_CHUNK_FNFO_HEADER_BYTES;
            Tevra_ContentChunks::WriteFileInfo(rxWriter, static_cast<u32>(uValue), static_cast<s32>(uVersion));
            return true;
        }
        if (xWord == "padd" || xWord == "engu")
        {
            if (!Number(rxLine, 1, uValue))
                return Fail(xWord + " <body bytes>");
            if (xWord == "padd")
                Tevra_ContentChunks::WritePadding(rxWriter, static_cast<u32>(uValue));
            else
                Tevra_ContentChunks::WriteIgnored(rxWriter, static_cast<u32>(uValue));
            return true;
        }
        if (xWord == "rsfl")
        {
            if (!Number(rxLine, 1, uValue))
                return Fail("rsfl <count>");
            Tevra_ContentChunks::WriteResourceList(rxWriter, static_cast<u32>(uValue));
            return true;
        }
        if (xWord == "resource")
            return Resource(rxLine);
        if (xWord == "sound")
            return Sound(rxLine);
        if (xWord == "soundprops")
            return SoundProperties(rxLine);
        if (xWord == "mmus")
            return MetaMusic(rxLine);
        if (xWord == "phon")
            return Phonon(rxLine);
        if (xWord == "shsn")
            return ShapeSounds(rxLine);
        if (xWord == "ambientbox")
            return AmbientBox(rxLine);
        if (xWord == "sbsn")
            return BackgroundSounds(rxLine);
        if (xWord == "rude")
        {
            // RUDE: the chat's masked words, as given (a word may come twice or in other capitals).
            std::vector<std::string> xWords;
            for (size_t u = 1; u < rxLine.xTokens.size(); ++u)
                xWords.push_back(rxLine.xTokens[u].xText);
            if (xWords.empty())
                return Fail("rude <word> ...");
            Tevra_StreamContent::WriteRudeWords(m_rxDescription.xWriter, xWords);
            return true;
        }
        if (xWord == "dialogue")
            return Dialogue(rxLine);
        if (xWord == "replaceablesounds")
            return ReplaceableSounds(rxLine);
        if (xWord == "announcedpage")
        {
            // The loudspeakers' subtitles: one quoted text a line, from line 0.
            std::vector<std::string> xTexts;
            for (size_t u = 1; u < rxLine.xTokens.size(); ++u)
                xTexts.push_back(rxLine.xTokens[u].xText);
            if (xTexts.empty())
                return Fail("announcedpage \"line 0\" [\"line 1\" ...]");
            GLYNT_DialogueContent::WriteAnnouncedPage(rxWriter, xTexts);
            return true;
        }
        if (xWord == "dialoguepage")
        {
            GLYNT_DialogueContent::WriteSubtitlePage(rxWriter);
            return true;
        }
        if (xWord == "ltxt")
        {
            if (!Key(rxLine, "version", uVersion, CHUNK_LOCAL_TEXT_VERSION))
                return Fail("ltxt [version=N]");
            m_iVersion = static_cast<s32>(uVersion);
            m_eBlock = BLOCK_LTXT;
            return true;
        }
        if (xWord == "ptxt")
        {
            u64 uPage = 0;
            u64 uLanguage = 0;
            const auto xName = rxLine.xKeys.find("name");
            // The page is looked for with find because Key alone would accept its absence and
            // quietly write page 0. Language and version may be left out.
            if (rxLine.xKeys.find("page") == rxLine.xKeys.end() || !Key(rxLine, "page", uPage, 0) ||
                !Key(rxLine, "language", uLanguage, 0) ||
                !Key(rxLine, "version", uVersion, CHUNK_LOCAL_TEXT_PAGE_VERSION))
                return Fail("ptxt page=N language=N name=\"...\" [version=N]");
            m_uPage = static_cast<u32>(uPage);
            m_uLanguage = static_cast<u32>(uLanguage);
            // A page without a name gets an empty string, unlike a mission, whose missing name is
            // passed on as null.
            m_xName = xName == rxLine.xKeys.end() ? std::string() : xName->second.xText;
            m_iVersion = static_cast<s32>(uVersion);
            m_eBlock = BLOCK_PTXT;
            return true;
        }
        if (xWord == "htxt")
        {
            if (!Key(rxLine, "version", uVersion, TEVRA_CHUNK_HASHEDLOCALISEDTEXT_VERSION))
                return Fail("htxt [version=N]");
            m_iVersion = static_cast<s32>(uVersion);
            m_eBlock = BLOCK_HTXT;
            return true;
        }
        if (xWord == "misd")
            return BeginMission(rxLine);
        if (xWord == "chunk")
            return BeginChunk(rxLine);
        if (Tevra_PFXDescription::IsBlock(xWord))
        {
            std::string xError;
            if (!m_xPFX.Begin(Plain(rxLine), xError))
                return Fail(xError);
            m_eBlock = BLOCK_PFX;
            return true;
        }
        if (xWord == "environment")
        {
            const auto xName = rxLine.xKeys.find("name");
            if (xName == rxLine.xKeys.end())
                return Fail("environment name=\"...\"");
            u64 uRender = 0;
            u64 uLinks = 0;
            // Each "> 1" comes after the Key that reads its value, and the order within the chain
            // matters for that. A -1 is refused too, since it arrives as a huge unsigned number.
            if (!Key(rxLine, "render", uRender, 0) || uRender > 1 || !Key(rxLine, "links", uLinks, 0) || uLinks > 1)
                return Fail("environment name=\"...\" [render=0|1] [links=0|1]");
            m_bLinkModules = uLinks == 1;
            // EndBlock does not empty the environment, so without this fresh start the modules of
            // an earlier block would be written again with the new one.
            m_xEnvironment = Tevra_CollisionChunks::Environment();
            m_xEnvironment.xName = xName->second.xText;
            m_bRenderEnvironment = uRender == 1;
            m_eBlock = BLOCK_ENVIRONMENT;
            return true;
        }
        if (xWord == "lights")
        {
            m_xLights = Tevra_RenderChunks::Lights();
            const auto xAmbient = rxLine.xKeys.find("ambient");
            Tevra_Vector_3 xColour;
            if (xAmbient != rxLine.xKeys.end())
            {
                if (!ParsePoint(xAmbient->second.xText, xColour))
                    return Fail("lights [ambient=R,G,B]");
                // ParsePoint serves for colours too: x, y and z carry red, green and blue.
                m_xLights.afAmbient[0] = xColour.x;
                m_xLights.afAmbient[1] = xColour.y;
                m_xLights.afAmbient[2] = xColour.z;
            }
            m_eBlock = BLOCK_LIGHTS;
            return true;
        }
        if (xWord == "gi")
        {
            // Samples, like the templates below, are emptied when their block opens, because
            // EndBlock clears just the two text lists.
            m_xGISamples.clear();
            m_eBlock = BLOCK_GI;
            return true;
        }
        if (xWord == "antm")
        {
            m_xTemplates.clear();
            m_eBlock = BLOCK_ANTM;
            return true;
        }
        if (xWord == "pickup")
            return Pickup(rxLine);
        if (xWord == "glass")
            return Glass(rxLine);
        if (xWord == "uixl")
            return Layout(rxLine);
        if (xWord == "include")
            return Include(rxLine);
        return Fail("unknown statement '" + xWord + "'");
    }

    // A UI layout compiled from its XML file into a UIXL chunk.
    bool Layout(const Line& rxLine)
    {
        const auto xFile = rxLine.xKeys.find("file");
        if (xFile == rxLine.xKeys.end())
            return Fail("uixl file=\"path\"");
        std::string xPath = xFile->second.xText;
        if (!xPath.empty() && xPath[0] != '/' && !m_xBaseFolder.empty())
            xPath = m_xBaseFolder + "/" + xPath;
        std::ifstream xInput(xPath, std::ios::binary);
        if (!xInput)
            return Fail("cannot read '" + xPath + "'");
        const std::string xXML((std::istreambuf_iterator<char>(xInput)), std::istreambuf_iterator<char>());
        std::string xError;
        const std::vector<u8> xBlob = Tevra_UI_TXMLWriter::CompileXML(xXML, &xError);
        // An empty result is how CompileXML reports failure here, with the reason in xError. The
        // path is put in front, since the error concerns the layout file and not the description's
        // own line.
        if (xBlob.empty())
            return Fail(xPath + ": " + xError);
        Tevra_UI_TXMLWriter::WriteChunk(m_rxDescription.xWriter, xBlob);
        return true;
    }

    // An ENTI chunk holding a pickup's own record.
    bool Pickup(const Line& rxLine)
    {
        Tevra_PickupGlassRecords::Pickup xRecord;
        u64 uGuid = 0, uVersion = 0, uValue = 0, uAnim = 0, uAnimValue = 0;
        // The record is made before the keys are read so that its own version can serve as the
        // default. The guid has no default that would make sense and has to be given.
        if (rxLine.xKeys.find("guid") == rxLine.xKeys.end() || !Key(rxLine, "guid", uGuid, 0) ||
            !Key(rxLine, "version", uVersion, static_cast<u64>(xRecord.iVersion)) || !Key(rxLine, "value", uValue, 0) ||
            !Key(rxLine, "anim", uAnim, 0) || !Key(rxLine, "animvalue", uAnimValue, 0))
            return Fail("pickup guid=N [version=N] [value=N] [anim=N] [animvalue=N]");
        xRecord.iVersion = static_cast<s32>(uVersion);
        xRecord.uValue = static_cast<u32>(uValue);
        xRecord.uCollectAnimID = static_cast<u32>(uAnim);
        xRecord.uCollectAnimValue = static_cast<u32>(uAnimValue);
        Tevra_EntityChunks::WriteEntity(m_rxDescription.xWriter, static_cast<u32>(uGuid), TevraEntityClass_PickupObject,
                                        Tevra_PickupGlassRecords::Write(xRecord));
        return true;
    }

    // An ENTI chunk holding a glass's record: a pane standing at the origin, facing along z.
    bool Glass(const Line& rxLine)
    {
        Tevra_PickupGlassRecords::Glass xRecord;
        u64 uGuid = 0, uVersion = 0, uColour = 0, uValue = 0;
        const auto xOrigin = rxLine.xKeys.find("origin");
        const auto xTexture = rxLine.xKeys.find("texture");
        // Width, height and origin are read straight into the record, and whole numbers pass
        // through 64-bit variables first. FloatKey refuses negative sizes, while the origin may
        // have any sign. If anything fails the record is dropped before a chunk is begun.
        if (rxLine.xKeys.find("guid") == rxLine.xKeys.end() || !Key(rxLine, "guid", uGuid, 0) ||
            !Key(rxLine, "version", uVersion, static_cast<u64>(xRecord.iVersion)) ||
            !Key(rxLine, "colour", uColour, xRecord.uColour) || !Key(rxLine, "value", uValue, 1) ||
            !FloatKey(rxLine, "width", xRecord.fWidth, 1.0f) || !FloatKey(rxLine, "height", xRecord.fHeight, 1.0f) ||
            (xOrigin != rxLine.xKeys.end() && !ParsePoint(xOrigin->second.xText, xRecord.xOrigin)))
            return Fail("glass guid=N [version=N] [width=X] [height=X] [origin=X,Y,Z] [colour=N] [value=N] "
                        "[texture=\"...\"]");
        xRecord.iVersion = static_cast<s32>(uVersion);
        xRecord.uColour = static_cast<u32>(uColour);
        xRecord.iGlassValue = static_cast<s32>(uValue);
        if (xTexture != rxLine.xKeys.end())
            xRecord.xTextureName = xTexture->second.xText;
        Tevra_EntityChunks::WriteEntity(m_rxDescription.xWriter, static_cast<u32>(uGuid), TevraEntityClass_Glass,
                                        Tevra_PickupGlassRecords::Write(xRecord));
        return true;
    }

    bool Resource(const Line& rxLine)
    {
        u64 uType = 0;
        u64 uParameter = 0;
        u64 uVersion = 0;
        const auto xName = rxLine.xKeys.find("name");
        if (rxLine.xKeys.find("type") == rxLine.xKeys.end() || !Key(rxLine, "type", uType, 0) ||
            !Key(rxLine, "param", uParameter, 0) || !Key(rxLine, "version", uVersion, 0) ||
            xName == rxLine.xKeys.end())
            return Fail("resource type=N param=N name=\"...\" [version=N] [data=HEX | text=\"...\" | file=\"path\"]");
        std::vector<u8> xData;
        // The sources are tried in the order data, text, file, and the first one present wins even
        // if others are given. With none of them the resource is written with no data at all.
        if (const auto xHex = rxLine.xKeys.find("data"); xHex != rxLine.xKeys.end())
        {
            if (!ParseHex(xHex->second.xText, xData))
                return Fail("data must be hexadecimal bytes");
        }
        else if (const auto xText = rxLine.xKeys.find("text"); xText != rxLine.xKeys.end())
        {
            // The text's bytes go in as they are, without a terminating zero; a reader that needs
            // one has to have it written as \x00 at the end.
            xData.assign(xText->second.xText.begin(), xText->second.xText.end());
        }
        else if (const auto xFile = rxLine.xKeys.find("file"); xFile != rxLine.xKeys.end())
        {
            std::string xPath = xFile->second.xText;
            if (!xPath.empty() && xPath[0] != '/' && !m_xBaseFolder.empty())
                xPath = m_xBaseFolder + "/" + xPath;
            std::ifstream xInput(xPath, std::ios::binary);
            if (!xInput)
                return Fail("cannot read '" + xPath + "'");
            xData.assign(std::istreambuf_iterator<char>(xInput), std::istreambuf_iterator<char>());
        }
        Tevra_ContentChunks::WriteResource(m_rxDescription.xWriter, static_cast<u32>(uType),
                                           static_cast<u32>(uParameter), xName->second.xText.c_str(), xData,
                                           static_cast<s32>(uVersion));
        return true;
    }

    // A synthesised sound as an RSCF of resource type 3 with the sound ID as its parameter.
    bool Sound(const Line& rxLine)
    {
        static const char* const s_pcUsage =
            "sound id=N name=\"...\" seconds=S [rate=N] [channels=1|2] [bits=8|16] [tone=HZ] [sweep=HZ] "
            "[noise=A] [attack=S] [release=S] [peak=A] [seed=N]";
        u64 uID = 0;
        u64 uRate = 0;
        u64 uChannels = 0;
        u64 uBits = 0;
        u64 uSeed = 0;
        Tevra_SoundContent::Synthesis xSynthesis;
        const auto xName = rxLine.xKeys.find("name");
        if (rxLine.xKeys.find("id") == rxLine.xKeys.end() || rxLine.xKeys.find("seconds") == rxLine.xKeys.end() ||
            xName == rxLine.xKeys.end() || !Key(rxLine, "id", uID, 0) || !Key(rxLine, "rate", uRate, 22050) ||
            !Key(rxLine, "channels", uChannels, 1) || !Key(rxLine, "bits", uBits, 16) ||
            !Key(rxLine, "seed", uSeed, 1) || !FloatKey(rxLine, "seconds", xSynthesis.fSeconds, 0.5f) ||
            !FloatKey(rxLine, "tone", xSynthesis.fToneHz, 0.0f) ||
            !FloatKey(rxLine, "sweep", xSynthesis.fSweepHz, 0.0f) ||
            !FloatKey(rxLine, "noise", xSynthesis.fNoise, 0.0f) ||
            !FloatKey(rxLine, "attack", xSynthesis.fAttack, 0.0f) ||
            !FloatKey(rxLine, "release", xSynthesis.fRelease, 0.0f) ||
            !FloatKey(rxLine, "peak", xSynthesis.fPeak, 0.5f))
            return Fail(s_pcUsage);
        // The limits are tested on the 64-bit values, before the casts below could cut a large
        // number down to a valid-looking one: 65537 channels would become 1 as a u16. The caps on
        // rate and length also bound the wave built in memory, at most 60 x 192000 = 11520000
        // samples a channel.
        if ((uChannels != 1 && uChannels != 2) || (uBits != 8 && uBits != 16) || uRate < 1000 || uRate > 192000 ||
            xSynthesis.fSeconds > 60.0f)
            return Fail(s_pcUsage);
        xSynthesis.uSeed = static_cast<u32>(uSeed);
        Tevra_ContentChunks::WriteResource(
            m_rxDescription.xWriter, TEVRA_RESOURCE_SOUND, static_cast<u32>(uID), xName->second.xText.c_str(),
            Tevra_SoundContent::MakeSynthesisedWave(xSynthesis, static_cast<u32>(uRate), static_cast<u16>(uChannels),
                                                    static_cast<u16>(uBits)));
        return true;
    }

    // MMUS: one interactive music track in the standard score layout (Tevra_StreamContent::MakeScoreTrack), its
    // files under the folder of stream paths.
    bool MetaMusic(const Line& rxLine)
    {
        static const char* const s_pcUsage = "mmus name=\"...\" folder=\"...\" [bpm=F] [beats=N] [maxloop=S]";
        const auto xName = rxLine.xKeys.find("name");
        const auto xFolder = rxLine.xKeys.find("folder");
        f32 fBeatsPerMinute = 120.0f;
        f32 fMaxLoop = 0.0f;
        u64 uBeats = 4;
        // FloatKey lets 0 through, so the tempo needs its own test for being above zero. The beats
        // must be 1 to 16, tested before the cast to u32.
        if (xName == rxLine.xKeys.end() || xFolder == rxLine.xKeys.end() ||
            !FloatKey(rxLine, "bpm", fBeatsPerMinute, 120.0f) || !Key(rxLine, "beats", uBeats, 4) ||
            !FloatKey(rxLine, "maxloop", fMaxLoop, 0.0f) || !(fBeatsPerMinute > 0.0f) || uBeats == 0 || uBeats > 16)
            return Fail(s_pcUsage);
        Tevra_MetaMusic_Track xTrack = Tevra_StreamContent::MakeScoreTrack(
            xName->second.xText, xFolder->second.xText, fBeatsPerMinute, static_cast<u32>(uBeats));
        // The loop limit is not among MakeScoreTrack's arguments, so it is set on the finished
        // track; it is 0 when the key is left out.
        xTrack.m_fMaxLoopTime = fMaxLoop;
        Tevra_StreamContent::WriteMetaMusic(m_rxDescription.xWriter, {xTrack});
        return true;
    }

    // Three numbers "x,y,z" of a key (any sign).
    static bool TripleKey(const Line& rxLine, const char* pcKey, f32 (&rafValue)[3])
    {
        // sscanf returns how many numbers it stored, so 3 means a complete triple. With fewer, the
        // ones already read have been stored all the same, and the caller has to drop the record.
        const auto xFound = rxLine.xKeys.find(pcKey);
        return xFound != rxLine.xKeys.end() &&
               std::sscanf(xFound->second.xText.c_str(), "%f,%f,%f", &rafValue[0], &rafValue[1], &rafValue[2]) == 3;
    }

    // PHON: one spherical phonon in a chunk of its own. Delays, volumes and pitches are ranges "min-max".
    bool Phonon(const Line& rxLine)
    {
        static const char* const s_pcUsage = "phon sound=N at=X,Y,Z [inner=M] [outer=M] [delay=A-B] [volume=A-B] "
                                             "[pitch=A-B] [repeat=0|1] [id=N] [enabled=0|1]";
        Tevra_SoundContent::PhononRecord xPhonon;
        u64 uSound = 0;
        u64 uRepeat = 1;
        // Writing id=999 therefore means the same as leaving the key out.
        u64 uID = Tevra_Phonon_AutomaticID;
        u64 uEnabled = 1;
        // Reads "min-max" into a pair of the record, or leaves the pair as the record was made
        // when the key is missing. "0.5-1.5" stores 0.5, steps over the dash and stores 1.5. A
        // single number is refused because sscanf then returns 1, so a fixed value is written as
        // "1-1".
        const auto Range = [&](const char* pcKey, f32& rfMin, f32& rfMax) {
            const auto xFound = rxLine.xKeys.find(pcKey);
            if (xFound == rxLine.xKeys.end())
                return true;
            return std::sscanf(xFound->second.xText.c_str(), "%f-%f", &rfMin, &rfMax) == 2 && rfMin >= 0.0f &&
                   rfMax >= rfMin;
        };
        // The sound defaults to 0 and 0 is refused, which makes the key compulsory without a find.
        // The radii are compared once both have their defaults: inner=12 alone fails, because
        // outer is then 10. An ID beyond 32 bits is refused, as the cast below would turn it into
        // a different ID.
        if (!Key(rxLine, "sound", uSound, 0) || uSound == 0 || !TripleKey(rxLine, "at", xPhonon.afPosition) ||
            !FloatKey(rxLine, "inner", xPhonon.fInnerRadius, 1.0f) ||
            !FloatKey(rxLine, "outer", xPhonon.fOuterRadius, 10.0f) || !Key(rxLine, "repeat", uRepeat, 1) ||
            !Range("delay", xPhonon.fMinDelay, xPhonon.fMaxDelay) ||
            !Range("volume", xPhonon.fMinVolume, xPhonon.fMaxVolume) ||
            !Range("pitch", xPhonon.fMinPitch, xPhonon.fMaxPitch) || xPhonon.fOuterRadius <= xPhonon.fInnerRadius ||
            !Key(rxLine, "id", uID, Tevra_Phonon_AutomaticID) || !Key(rxLine, "enabled", uEnabled, 1) ||
            uID > 0xFFFFFFFFull)
            return Fail(s_pcUsage);
        // A level's logic finds a phonon by its ID (a sound controller); without one it gets the next free ID.
        xPhonon.uPhononID = static_cast<u32>(uID);
        xPhonon.uSoundID = static_cast<u32>(uSound);
        // On from the start, and repeating unless told otherwise.
        xPhonon.uFlags = (uEnabled != 0 ? 0x10u : 0u) | (uRepeat != 0 ? 1u : 0u);
        Tevra_SoundContent::WritePhonons(m_rxDescription.xWriter, {xPhonon});
        return true;
    }

    // Six numbers "a,b,c,d,e,f" of a key (any sign).
    static bool BoxKey(const Line& rxLine, const char* pcKey, Tevra_BoundingBox& rxBox)
    {
        // The two ends of each axis come in turn, so "0,4,0,3,-2,2" is a box 4 wide, 3 high and 4
        // deep. The ends are stored as given and are not put in order.
        const auto xFound = rxLine.xKeys.find(pcKey);
        return xFound != rxLine.xKeys.end() &&
               std::sscanf(xFound->second.xText.c_str(), "%f,%f,%f,%f,%f,%f", &rxBox.MinX, &rxBox.MaxX, &rxBox.MinY,
                           &rxBox.MaxY, &rxBox.MinZ, &rxBox.MaxZ) == 6;
    }

    // One box sound of the next SBSN statement: boxes as minimum x, maximum x, minimum y, maximum y, minimum z,
    // maximum z; the rotation a quaternion x, y, z, w.
    bool AmbientBox(const Line& rxLine)
    {
        static const char* const s_pcUsage =
            "ambientbox [name=\"...\"] inner=a,b,c,d,e,f outer=a,b,c,d,e,f [volume=V] [rotation=x,y,z,w]";
        Tevra_StreamingBackgroundSound xSound;
        const auto xName = rxLine.xKeys.find("name");
        const auto xRotation = rxLine.xKeys.find("rotation");
        // Both boxes are compulsory, since BoxKey fails on a missing key. The rotation may be left
        // out, and the sound then keeps the one it was made with; if given, it needs all four
        // numbers.
        if (!BoxKey(rxLine, "inner", xSound.m_xInnerBox) || !BoxKey(rxLine, "outer", xSound.m_xOuterBox) ||
            !FloatKey(rxLine, "volume", xSound.m_fVolume, 1.0f) ||
            (xRotation != rxLine.xKeys.end() &&
             std::sscanf(xRotation->second.xText.c_str(), "%f,%f,%f,%f", &xSound.m_xRotation.x, &xSound.m_xRotation.y,
                         &xSound.m_xRotation.z, &xSound.m_xRotation.w) != 4))
            return Fail(s_pcUsage);
        xSound.m_xName = xName == rxLine.xKeys.end() ? "" : xName->second.xText;
        // Nothing is written yet. BackgroundSounds takes every box gathered so far, so an
        // ambientbox has to stand before the sbsn it belongs to.
        m_xAmbientBoxes.push_back(xSound);
        return true;
    }

    // SBSN: the level's ambience, with the box sounds given since the last one.
    bool BackgroundSounds(const Line& rxLine)
    {
        static const char* const s_pcUsage = "sbsn [default=\"...\"] [volume=V] [flags=N] [version=N]";
        const auto xDefault = rxLine.xKeys.find("default");
        f32 fVolume = 1.0f;
        u64 uFlags = 0;
        u64 uVersion = TEVRA_CHUNK_STREAMINGBACKGROUNDSOUND_VERSION;
        if (!FloatKey(rxLine, "volume", fVolume, 1.0f) || !Key(rxLine, "flags", uFlags, 0) ||
            !Key(rxLine, "version", uVersion, TEVRA_CHUNK_STREAMINGBACKGROUNDSOUND_VERSION) ||
            uVersion > TEVRA_CHUNK_STREAMINGBACKGROUNDSOUND_VERSION || uFlags > 0xFFFFFFFFull)
            return Fail(s_pcUsage);
        Tevra_StreamContent::WriteBackgroundSounds(m_rxDescription.xWriter,
                                                   xDefault == rxLine.xKeys.end() ? "" : xDefault->second.xText,
                                                   fVolume, static_cast<u32>(uFlags), m_xAmbientBoxes,
                                                   static_cast<s32>(uVersion));
        // Emptied so that a second sbsn statement does not repeat the boxes of the first.
        m_xAmbientBoxes.clear();
        return true;
    }

    // SHSN: the level's shape sounds, "shape:sound" pairs, the shape by its name (hashed) or number.
    bool ShapeSounds(const Line& rxLine)
    {
        static const char* const s_pcUsage = "shsn <shape>:<sound id> ...";
        std::vector<Tevra_Shapes::ShapeSound> xEntries;
        for (size_t u = 1; u < rxLine.xTokens.size(); ++u)
        {
            const std::string& rxText = rxLine.xTokens[u].xText;
            // The last colon divides the pair, so a shape's name may hold colons itself:
            // "door:wood:7" is the shape "door:wood" with sound 7. A colon in first place would
            // leave no shape and is refused.
            const size_t uColon = rxText.rfind(':');
            u64 uSound = 0;
            if (uColon == std::string::npos || uColon == 0 || !ParseNumber(rxText.substr(uColon + 1), uSound))
                return Fail(s_pcUsage);
            u64 uShape = 0;
            const std::string xShape = rxText.substr(0, uColon);
            // A shape that reads wholly as a number is taken as the number: "12" is 12, while
            // "12ab" is hashed as a name. The hash also overwrites whatever the failed parse left
            // in uShape.
            if (!ParseNumber(xShape, uShape))
                uShape = Tevra_HashName(xShape.c_str());
            xEntries.push_back(Tevra_Shapes::ShapeSound{static_cast<u32>(uShape), 0, static_cast<u32>(uSound)});
        }
        if (xEntries.empty())
            return Fail(s_pcUsage);
        Tevra_RenderChunks::WriteShapeSounds(m_rxDescription.xWriter, xEntries);
        return true;
    }

    // A dialogue type's takes of lines A..B as synthesised sounds under the dialogue memories' sound IDs.
    bool Dialogue(const Line& rxLine)
    {
        u64 uType = 0;
        u64 uReplaceable = 0;
        f32 fSeconds = 0.6f;
        const auto xLines = rxLine.xKeys.find("lines");
        unsigned uFirst = 0;
        unsigned uLast = 0;
        // The lines key needs both ends even for a single line, which is written "3-3". The type
        // is tested on its 64-bit value, before the cast to s32.
        if (!Key(rxLine, "type", uType, 0) || !FloatKey(rxLine, "seconds", fSeconds, 0.6f) ||
            xLines == rxLine.xKeys.end() || std::sscanf(xLines->second.xText.c_str(), "%u-%u", &uFirst, &uLast) != 2 ||
            uType > 4 || !Key(rxLine, "replaceable", uReplaceable, 0))
            return Fail("dialogue type=0..4 lines=A-B [seconds=S] [replaceable=0|1]");
        std::string xError;
        // With replaceable=1 the takes are given m_xReplaceable to go into, and the next
        // replaceablesounds statement writes that list; otherwise a null pointer is passed.
        if (!GLYNT_DialogueContent::WriteTakes(m_rxDescription.xWriter, static_cast<s32>(uType), uFirst, uLast,
                                               fSeconds, xError, uReplaceable != 0 ? &m_xReplaceable : nullptr))
            return Fail(xError);
        return true;
    }

    // The replaceable sounds given since the last such statement (dialogue ... replaceable=1), as one table with
    // their data beside it: they load when the game wants them.
    bool ReplaceableSounds(const Line& rxLine)
    {
        const auto xName = rxLine.xKeys.find("name");
        // Fails when no replaceable dialogue has come since the last table, so an empty table is
        // not written.
        if (m_xReplaceable.empty() || m_rxDescription.bCompressed)
            return Fail("replaceablesounds [name=\"...\"] after replaceable dialogue, in a file written plain");
        std::vector<Tevra_PCResourceChunks::ReplaceableImage> xSounds;
        // The sound data is moved out of the list and not copied. The clear below then removes the
        // pairs that were emptied, so the next table starts from nothing.
        for (auto& rxEntry : m_xReplaceable)
            xSounds.push_back({rxEntry.first, std::move(rxEntry.second)});
        m_xReplaceable.clear();
        Tevra_PCResourceChunks::WriteReplaceableSounds(
            m_rxDescription.xWriter, xName == rxLine.xKeys.end() ? "replaceable sounds" : xName->second.xText.c_str(),
            xSounds);
        return true;
    }

    // An RSCF of resource type 4: the same property overrides for the sounds first..last (last defaults to first);
    // a property not given is left as the sound has it. The sounds must have been loaded before it.
    bool SoundProperties(const Line& rxLine)
    {
        static const char* const s_pcUsage =
            "soundprops first=N [last=N] [pitch=F] [volume=F] [inner=M] [outer=M]";
        constexpr u64 MOST_SOUNDS = 1024;
        u64 uFirst = 0;
        u64 uLast = 0;
        // The order of these tests matters. The first ID is read before it serves as the default
        // for the last one, and last < first is refused before the subtraction, which would
        // otherwise wrap. The range first=1 last=1024 differs by 1023 and just fits.
        if (rxLine.xKeys.find("first") == rxLine.xKeys.end() || !Key(rxLine, "first", uFirst, 0) ||
            !Key(rxLine, "last", uLast, uFirst) || uLast < uFirst || uLast - uFirst >= MOST_SOUNDS ||
            uLast > 0xFFFFFFFFu)
            return Fail(s_pcUsage);
        // FloatKey refuses negative text, so a -1 in the entry can come from this default alone
        // and marks a property that was not given.
        constexpr f32 LEAVE_ALONE = -1.0f;
        Tevra_ContentChunks::SoundProperties xEntry{0, {}};
        const char* const apcNames[4] = {"pitch", "volume", "inner", "outer"};
        for (u32 u = 0; u < 4; ++u)
            if (!FloatKey(rxLine, apcNames[u], xEntry.afValues[u], LEAVE_ALONE))
                return Fail(s_pcUsage);
        // The radii can be compared only when both are given. With one of them left alone, the
        // other value belongs to the sound and is not known here.
        if (xEntry.afValues[2] >= 0.0f && xEntry.afValues[3] >= 0.0f && xEntry.afValues[3] <= xEntry.afValues[2])
            return Fail("soundprops: the outer radius must lie beyond the inner one");
        std::vector<Tevra_ContentChunks::SoundProperties> xEntries;
        // The counter is 64 bits wide and the last ID was held to 32, so the loop ends even at
        // 0xFFFFFFFF, where a 32-bit counter would wrap to 0. One entry is reused and only its ID
        // changes.
        for (u64 uID = uFirst; uID <= uLast; ++uID)
        {
            xEntry.uSoundID = static_cast<u32>(uID);
            xEntries.push_back(xEntry);
        }
        Tevra_ContentChunks::WriteResource(m_rxDescription.xWriter, TEVRA_RESOURCE_SOUND_PROPERTIES, 0, "properties",
                                           Tevra_ContentChunks::MakeSoundPropertiesData(xEntries));
        return true;
    }

    bool BeginMission(const Line& rxLine)
    {
        u64 uID = 0;
        u64 uMask = 0;
        u64 uUnnumbered = 0;
        u64 uOrder = 0;
        u64 uVersion = 0;
        if (rxLine.xKeys.find("id") == rxLine.xKeys.end() || rxLine.xKeys.find("mask") == rxLine.xKeys.end() ||
            !Key(rxLine, "id", uID, 0) || !Key(rxLine, "mask", uMask, 0) ||
            !Key(rxLine, "unnumbered", uUnnumbered, 0) || !Key(rxLine, "order", uOrder, 0) ||
            !Key(rxLine, "version", uVersion, GLYNT_CHUNK_MISD_VERSION))
            return Fail("misd id=N [name=\"...\"] mask=N [unnumbered=0|1] [order=N] [version=N]");
        // Reset so that display names of an earlier mission do not show through where this one
        // gives fewer.
        m_xMission = GLYNT_ContentChunks::MissionData();
        m_xMission.uMissionID = static_cast<u32>(uID);
        m_xMission.uCategoryMask = static_cast<u32>(uMask);
        m_xMission.bUnnumbered = uUnnumbered != 0;
        m_xMission.uCampaignOrder = static_cast<u32>(uOrder);
        const auto xName = rxLine.xKeys.find("name");
        // Remembered separately because a name given as "" and no name at all are different:
        // EndBlock passes an empty string for the first and null for the second.
        m_bMissionNamed = xName != rxLine.xKeys.end();
        m_xName = m_bMissionNamed ? xName->second.xText : std::string();
        m_iVersion = static_cast<s32>(uVersion);
        m_eBlock = BLOCK_MISD;
        return true;
    }

    bool BeginChunk(const Line& rxLine)
    {
        // The type has to be exactly four characters, which the array below relies on when it
        // takes them one by one. Further positional words are refused.
        if (rxLine.xTokens.size() != 2 || rxLine.xTokens[1].xText.size() != 4)
            return Fail("chunk <TYPE> [version=N] [flags=N] [header=W,W,...]");
        u64 uVersion = 0;
        u64 uFlags = 0;
        if (!Key(rxLine, "version", uVersion, 0) || !Key(rxLine, "flags", uFlags, 0))
            return Fail("bad version or flags");
        std::vector<u32> xHeader;
        if (const auto xWords = rxLine.xKeys.find("header"); xWords != rxLine.xKeys.end())
        {
            std::istringstream xList(xWords->second.xText);
            std::string xWord;
            // Each part between commas is one header word and may be decimal, octal or
            // hexadecimal: "1,0x10" gives the words 1 and 16.
            while (std::getline(xList, xWord, ','))
            {
                u64 uWord = 0;
                if (!ParseNumber(xWord, uWord))
                    return Fail("bad header word '" + xWord + "'");
                xHeader.push_back(static_cast<u32>(uWord));
            }
        }
        const std::string& rxType = rxLine.xTokens[1].xText;
        const char acType[5] = {rxType[0], rxType[1], rxType[2], rxType[3], '\0'};
        // The chunk stays open in the writer from here on. ChunkField writes each following line
        // straight into its body, and EndBlock closes it.
        m_rxDescription.xWriter.BeginChunk(Tevra_MakeChunkID(acType), static_cast<s32>(uVersion),
                                           static_cast<s32>(uFlags), xHeader);
        m_eBlock = BLOCK_CHUNK;
        return true;
    }

    bool BeginModule(const Line& rxLine)
    {
        Tevra_CollisionChunks::Module xModule;
        u64 uRegion = 0;
        u64 uRegions = 0;
        u64 uFlags = 0;
        const auto xName = rxLine.xKeys.find("name");
        const auto xOffset = rxLine.xKeys.find("offset");
        if (xName == rxLine.xKeys.end() || !Key(rxLine, "region", uRegion, 0) ||
            !Key(rxLine, "flags", uFlags, 0) ||
            (xOffset != rxLine.xKeys.end() && !ParsePoint(xOffset->second.xText, xModule.xOffset)))
            return Fail("module name=\"...\" [offset=X,Y,Z] [region=N] [regions=MASK] [flags=N]");
        // Read after the region because the default mask is made from it: region 3 gives 1 << 3 =
        // 8. From region 32 on the mask has no bit for it and defaults to 0, which also avoids
        // shifting too far.
        if (!Key(rxLine, "regions", uRegions, uRegion < 32 ? (1ull << uRegion) : 0))
            return Fail("bad regions mask");
        xModule.xName = xName->second.xText;
        xModule.uRegion = static_cast<u32>(uRegion);
        xModule.uRequiredRegions = static_cast<u32>(uRegions);
        xModule.uFlags = static_cast<u32>(uFlags);
        // Pushed before its polygons are known. ModulePolygon adds them to the last module in the
        // list, which is this one until its end.
        m_xEnvironment.xModules.push_back(xModule);
        m_eBlock = BLOCK_MODULE;
        return true;
    }

    // box MINX MAXX MINY MAXY MINZ MAXZ | quad P P P P | tri P P P, each with [flags=N] [material=N].
    bool ModulePolygon(const Line& rxLine)
    {
        if (rxLine.xTokens.empty())
            return Fail("expected box, quad, tri or end");
        const std::string& rxWord = rxLine.xTokens[0].xText;
        Tevra_CollisionChunks::Mesh& rxMesh = m_xEnvironment.xModules.back().xMesh;
        u64 uFlags = 0;
        u64 uMaterial = 0;
        // A missing material becomes -1: all 64 bits are set here, and the cast to s16 below keeps
        // the low 16, which again read as -1.
        if (!Key(rxLine, "flags", uFlags, 0) || !Key(rxLine, "material", uMaterial, static_cast<u64>(-1)))
            return Fail("bad flags or material");
        const u16 usFlags = static_cast<u16>(uFlags);
        const s16 sMaterial = static_cast<s16>(uMaterial);
        if (rxWord == "box")
        {
            f32 afBounds[6];
            for (u32 u = 0; u < 6; ++u)
            {
                char* pcEnd = nullptr;
                // The bounds start one place behind the word "box", hence u + 1. The test stands
                // before the token is used, so a short line fails and does not read past the list.
                if (u + 1 >= rxLine.xTokens.size())
                    return Fail("box MINX MAXX MINY MAXY MINZ MAXZ");
                afBounds[u] = std::strtof(rxLine.xTokens[u + 1].xText.c_str(), &pcEnd);
                if (!pcEnd || *pcEnd)
                    return Fail("bad box bound");
            }
            rxMesh.AddBox(Tevra_BoundingBox(afBounds[0], afBounds[1], afBounds[2], afBounds[3], afBounds[4],
                                            afBounds[5]),
                          usFlags, sMaterial);
            return true;
        }
        // The word gives the number of points, with 0 standing for a word that is not known here.
        const u32 uPoints = rxWord == "quad" ? 4 : (rxWord == "tri" ? 3 : 0);
        if (!uPoints)
            return Fail("expected box, quad, tri or end");
        Tevra_Vector_3 axPoints[4];
        // Each point is one token, so its three numbers are written without blanks or inside
        // quotes.
        for (u32 u = 0; u < uPoints; ++u)
            if (u + 1 >= rxLine.xTokens.size() || !ParsePoint(rxLine.xTokens[u + 1].xText, axPoints[u]))
                return Fail(rxWord + " with " + std::to_string(uPoints) + " points X,Y,Z");
        // The points keep their order, and that order decides which way the polygon faces. For
        // 0,0,0 1,0,0 0,1,0 the normal is (1,0,0) x (0,1,0) = (0,0,1), so the triangle faces along
        // positive z; swapping the last two points turns it round.
        if (uPoints == 4)
            rxMesh.AddQuad(axPoints[0], axPoints[1], axPoints[2], axPoints[3], usFlags, sMaterial);
        else
            rxMesh.AddTriangle(axPoints[0], axPoints[1], axPoints[2], usFlags, sMaterial);
        return true;
    }

    // Inside lights: "light X,Y,Z [colour=R,G,B] [range=N] [intensity=N]" (colour 0..255 a channel).
    bool LightLine(const Line& rxLine)
    {
        Tevra_Light::Record xLight;
        // Seeded from the new record so that a light without a colour keeps the record's own.
        // Range and intensity do the same by passing the field as its own default, which FloatKey
        // takes by value.
        Tevra_Vector_3 xColour(xLight.m_fRed, xLight.m_fGreen, xLight.m_fBlue);
        const auto xFound = rxLine.xKeys.find("colour");
        if (rxLine.xTokens.size() != 2 || rxLine.xTokens[0].xText != "light" ||
            !ParsePoint(rxLine.xTokens[1].xText, xLight.m_xPos) ||
            (xFound != rxLine.xKeys.end() && !ParsePoint(xFound->second.xText, xColour)) ||
            !FloatKey(rxLine, "range", xLight.m_fRange, xLight.m_fRange) ||
            !FloatKey(rxLine, "intensity", xLight.m_fIntensity, xLight.m_fIntensity))
            return Fail("light X,Y,Z [colour=R,G,B] [range=N] [intensity=N]");
        xLight.m_fRed = xColour.x;
        xLight.m_fGreen = xColour.y;
        xLight.m_fBlue = xColour.z;
        m_xLights.xLights.push_back(xLight);
        return true;
    }

    // Inside gi: "sample X,Y,Z [light=R,G,B] [direction=X,Y,Z]": the light arriving there (0..1 a channel) and the
    // direction it mostly comes from.
    bool GISampleLine(const Line& rxLine)
    {
        Tevra_RenderChunks::GISample xSample;
        // A sample without a light key gets an even grey of 0.5 a channel, and one without a
        // direction passes on the vector as it was made.
        Tevra_Vector_3 xColour(0.5f, 0.5f, 0.5f);
        Tevra_Vector_3 xDirection;
        const auto xLight = rxLine.xKeys.find("light");
        const auto xFrom = rxLine.xKeys.find("direction");
        if (rxLine.xTokens.size() != 2 || rxLine.xTokens[0].xText != "sample" ||
            !ParsePoint(rxLine.xTokens[1].xText, xSample.xPosition) ||
            (xLight != rxLine.xKeys.end() && !ParsePoint(xLight->second.xText, xColour)) ||
            (xFrom != rxLine.xKeys.end() && !ParsePoint(xFrom->second.xText, xDirection)))
            return Fail("sample X,Y,Z [light=R,G,B] [direction=X,Y,Z]");
        Tevra_LightingCoefficients xCoefficients;
        xCoefficients.AddLight(xColour.x, xColour.y, xColour.z, xDirection);
        // Stored in steps of 2/255 from -1.
        for (u32 k = 0; k < Tevra_LightingCoefficients::NUM_COEFFICIENTS; ++k)
        {
            // Maps -1..1 to 0..255: -1 gives 0, 0 gives 127.5 and rounds to 128, 1 gives 255.
            // Values outside are clamped, since casting an out-of-range float to u8 is undefined.
            // EndBlock writes the matching offset of -1 and scale of 2/255, so the two places must
            // change together.
            const f32 fStep = std::round((xCoefficients.m_afValues[k] + 1.0f) * 127.5f);
            xSample.aucCoefficients[k] = static_cast<u8>(fStep < 0.0f ? 0.0f : (fStep > 255.0f ? 255.0f : fStep));
        }
        m_xGISamples.push_back(xSample);
        return true;
    }

    // Inside antm: "template type=static|loopingmovement|movement|fidgets|N id=N name=\"...\" [min=X max=X total=X]"
    // opens a template; "entry anim=\"...\" [flags=N] [param=N] [loop=X] [fidget=N] [weight=X] [rate=X]
    // [version=N]" adds an entry to it.
    bool TemplateLine(const Line& rxLine)
    {
        static const char* const s_apcTypes[] = {"static", "loopingmovement", "movement", "fidgets"};
        const std::string xWord = rxLine.xTokens.empty() ? std::string() : rxLine.xTokens[0].xText;
        if (xWord == "template")
        {
            GLYNT_ContentChunks::AnimTemplate xTemplate;
            const auto xType = rxLine.xKeys.find("type");
            // 4 is one past the last name and stands for "no name matched", in which case the text
            // is tried as a number. Thus "movement" gives 2, and "7" gives 7.
            u64 uType = 4;
            for (u64 u = 0; xType != rxLine.xKeys.end() && u < 4; ++u)
                if (xType->second.xText == s_apcTypes[u])
                    uType = u;
            if (xType == rxLine.xKeys.end() || (uType == 4 && !ParseNumber(xType->second.xText, uType)))
                return Fail("template type=static|loopingmovement|movement|fidgets|N id=N name=\"...\"");
            u64 uID = 0;
            const auto xName = rxLine.xKeys.find("name");
            if (!Key(rxLine, "id", uID, 0) || xName == rxLine.xKeys.end() ||
                !FloatKey(rxLine, "min", xTemplate.fMinInterval, 0.0f) ||
                !FloatKey(rxLine, "max", xTemplate.fMaxInterval, 0.0f) ||
                !FloatKey(rxLine, "total", xTemplate.fTotalWeighting, 0.0f))
                return Fail("template type=... id=N name=\"...\" [min=X max=X total=X]");
            xTemplate.uType = static_cast<u32>(uType);
            xTemplate.uTemplateID = static_cast<u32>(uID);
            xTemplate.xName = xName->second.xText;
            // The template joins the list with no entries; the entry lines that follow add to the
            // last one in the list until another template line comes.
            m_xTemplates.push_back(xTemplate);
            return true;
        }
        if (xWord == "entry")
        {
            // Without this test an entry placed first in the block would call back() on an empty
            // list, which is undefined.
            if (m_xTemplates.empty())
                return Fail("an entry belongs to a template");
            GLYNT_ContentChunks::AnimTemplateEntry xEntry;
            const auto xAnimation = rxLine.xKeys.find("anim");
            u64 uFlags = 0;
            u64 uParameter = 0;
            u64 uFidget = 0;
            u64 uVersion = 0;
            // The version is read for each entry and stored in it, so entries of one template may
            // differ in version.
            if (xAnimation == rxLine.xKeys.end() || !Key(rxLine, "flags", uFlags, 0) ||
                !Key(rxLine, "param", uParameter, 0) || !Key(rxLine, "fidget", uFidget, 0) ||
                !Key(rxLine, "version", uVersion, GLYNT_CHUNK_ANTM_RATE_VERSION) ||
                !FloatKey(rxLine, "loop", xEntry.fLoopValue, 0.0f) ||
                !FloatKey(rxLine, "weight", xEntry.fFidgetWeight, 0.0f) || !FloatKey(rxLine, "rate", xEntry.fRate, 1.0f))
                return Fail("entry anim=\"...\" [flags=N] [param=N] [loop=X] [fidget=N] [weight=X] [rate=X] "
                            "[version=N]");
            xEntry.xAnimation = xAnimation->second.xText;
            xEntry.uFlags = static_cast<u32>(uFlags);
            xEntry.uActionParameter = static_cast<u32>(uParameter);
            xEntry.uFidgetTemplateID = static_cast<u32>(uFidget);
            xEntry.uVersion = static_cast<u32>(uVersion);
            m_xTemplates.back().xEntries.push_back(xEntry);
            return true;
        }
        return Fail("expected template, entry or end");
    }

    // Writes one field into the chunk that BeginChunk opened. Fields follow each other in the
    // order of the lines, and this function adds no padding or alignment of its own. The words
    // that take text, bytes or decimals return early; what remains is parsed as an integer.
    bool ChunkField(const Line& rxLine)
    {
        Tevra_ChunkWriter& rxWriter = m_rxDescription.xWriter;
        // A line made of keys alone has no first word. Both arms name strings that outlive this
        // call, so the reference does not bind to a temporary.
        const std::string& rxWord = rxLine.xTokens.empty() ? m_xEmpty : rxLine.xTokens[0].xText;
        u64 uValue = 0;
        // Stands before the count of tokens is tested because it takes no value. It passes a null
        // pointer to the writer, where string "" passes an empty text.
        if (rxWord == "nullstring")
        {
            rxWriter.WriteString(nullptr);
            return true;
        }
        if (rxLine.xTokens.size() < 2)
            return Fail("expected a field type and a value");
        const Token& rxValue = rxLine.xTokens[1];
        if (rxWord == "string")
        {
            if (!rxWriter.WriteString(rxValue.xText.c_str()))
                return Fail("string longer than 511 bytes");
            return true;
        }
        if (rxWord == "wide")
        {
            rxWriter.WriteTextEntry(Tevra_ContentChunks::Widen(rxValue.xText));
            return true;
        }
        if (rxWord == "bytes")
        {
            std::vector<u8> xBytes;
            if (!ParseHex(rxValue.xText, xBytes))
                return Fail("bytes must be hexadecimal");
            rxWriter.WriteBytes(xBytes.data(), xBytes.size());
            return true;
        }
        if (rxWord == "f32")
        {
            char* pcEnd = nullptr;
            const f32 fValue = std::strtof(rxValue.xText.c_str(), &pcEnd);
            if (!pcEnd || *pcEnd)
                return Fail("bad float");
            rxWriter.WriteF32(fValue);
            return true;
        }
        if (!ParseNumber(rxValue.xText, uValue))
            return Fail("bad number '" + rxValue.xText + "'");
        // Each value is narrowed to its field's width, so -1 is 0xFF as u8 and 0xFFFF as u16. One
        // branch serves both u32 and s32, as their bits are the same.
        if (rxWord == "u8")
            rxWriter.WriteU8(static_cast<u8>(uValue));
        else if (rxWord == "u16")
            rxWriter.WriteU16(static_cast<u16>(uValue));
        else if (rxWord == "u32" || rxWord == "s32")
            rxWriter.WriteU32(static_cast<u32>(uValue));
        else if (rxWord == "fill")
        {
            // The value already read is the number of bytes; the byte itself is an optional third
            // word and 0 by default, so "fill 4 0xFF" writes FF four times.
            u64 uByte = 0;
            if (rxLine.xTokens.size() > 2 && !ParseNumber(rxLine.xTokens[2].xText, uByte))
                return Fail("bad fill byte");
            rxWriter.WriteFill(static_cast<std::size_t>(uValue), static_cast<u8>(uByte));
        }
        else
            return Fail("unknown field type '" + rxWord + "'");
        return true;
    }

    // Finishes the open block with what its lines gathered. All cases but the module's fall
    // through to the clearing at the bottom, which makes statements possible again. A failing case
    // returns before that with the block still set, which does no harm since the build stops
    // there.
    bool EndBlock()
    {
        Tevra_ChunkWriter& rxWriter = m_rxDescription.xWriter;
        switch (m_eBlock)
        {
        case BLOCK_LTXT:
            Tevra_ContentChunks::WriteLocalText(rxWriter, m_xTexts, m_iVersion);
            break;
        case BLOCK_PTXT:
            Tevra_ContentChunks::WriteTextPage(rxWriter, m_uPage, m_uLanguage, m_xName.c_str(), m_xTexts,
                                               m_iVersion);
            break;
        case BLOCK_HTXT:
            Tevra_ContentChunks::WriteHashedText(rxWriter, m_xHashed, m_iVersion);
            break;
        case BLOCK_MISD:
            // The texts fill the names from index 0, in the order of the lines; the rest stay as
            // BeginMission reset them. The number was capped when the lines were read.
            for (std::size_t u = 0; u < m_xTexts.size(); ++u)
                m_xMission.axDisplayNames[u] = m_xTexts[u];
            // The pointer leads into m_xName, a member that stays unchanged during the call. It
            // would no longer be good after the next ptxt or misd, so it has to be used here and
            // now.
            m_xMission.pcName = m_bMissionNamed ? m_xName.c_str() : nullptr;
            if (!GLYNT_ContentChunks::WriteMissionData(rxWriter, m_xMission, m_iVersion))
                return Fail("mission name longer than 511 bytes");
            break;
        case BLOCK_ANTM:
            GLYNT_ContentChunks::WriteAnimTemplates(rxWriter, m_xTemplates);
            break;
        case BLOCK_CHUNK:
            rxWriter.EndChunk();
            break;
        case BLOCK_PFX:
            m_xPFX.End(rxWriter);
            break;
        case BLOCK_MODULE:
            // A module's end writes nothing and returns past the clearing below: the environment
            // is still open and waits for more modules or its own end.
            m_eBlock = BLOCK_ENVIRONMENT;
            return true;
        case BLOCK_ENVIRONMENT:
            // The collision chunks come first, then the optional geometry made from the same
            // modules, then the optional links.
            if (!Tevra_CollisionChunks::WriteEnvironment(rxWriter, m_xEnvironment))
                return Fail("an environment's modules each need polygons");
            if (m_bRenderEnvironment)
                Tevra_PCResourceChunks::WriteEnvironment(rxWriter,
                                                         Tevra_PCResourceChunks::MakeModuleGeometry(m_xEnvironment),
                                                         true, m_xEnvironment.xName.c_str());
            if (m_bLinkModules)
            {
                // Every module sees every other.
                const u32 uModules = static_cast<u32>(m_xEnvironment.xModules.size());
                // Three modules give the lists {1, 2}, {0, 2} and {0, 1}. A single module gets one
                // empty list, as no module is linked to itself.
                std::vector<std::vector<u32>> xLinks(uModules);
                for (u32 u = 0; u < uModules; ++u)
                    for (u32 v = 0; v < uModules; ++v)
                        if (u != v)
                            xLinks[u].push_back(v);
                Tevra_RenderChunks::WriteModuleLinks(rxWriter, xLinks);
            }
            break;
        case BLOCK_LIGHTS:
            Tevra_RenderChunks::WriteLights(rxWriter, m_xLights);
            break;
        case BLOCK_GI:
        {
            if (m_xGISamples.empty())
                return Fail("gi needs a sample");
            Tevra_RenderChunks::GISolution xSolution;
            for (u32 k = 0; k < Tevra_LightingCoefficients::NUM_COEFFICIENTS; ++k)
            {
                // The inverse of the rounding in GISampleLine: a stored byte b stands for b x
                // 2/255 - 1, so 0 gives -1 and 255 gives 1. The same pair is used for all
                // coefficients.
                xSolution.afOffset[k] = -1.0f;
                xSolution.afScale[k] = 2.0f / 255.0f;
            }
            xSolution.xSamples = Tevra_RenderChunks::BuildGITree(m_xGISamples);
            Tevra_RenderChunks::WriteGISamples(rxWriter, xSolution);
            break;
        }
        case BLOCK_LEVEL:
        {
            std::string xError;
            if (!m_xLevel.End(rxWriter, xError))
                return Fail(xError);
            break;
        }
        case BLOCK_NONE:
            break;
        }
        // The text blocks do not empty these lists when they open, so leaving this out would carry
        // one block's texts into the next.
        m_xTexts.clear();
        m_xHashed.clear();
        m_eBlock = BLOCK_NONE;
        return true;
    }

    // Receives the chunks, the compressed flag and the error text.
    Tevra_ContentDescription& m_rxDescription;
    std::string m_xBaseFolder;
    std::size_t m_uLine = 0;
    // How many Include calls are running; 0 while the main text is being read.
    u32 m_uIncludeDepth = 0;
    eBlock m_eBlock = BLOCK_NONE;
    // The version from the opening line of a text or mission block, kept until EndBlock writes the
    // chunk. Blocks cannot overlap, so one member serves them all.
    s32 m_iVersion = 0;
    u32 m_uPage = 0;
    u32 m_uLanguage = 0;
    // Shared by ptxt for the page's name and misd for the mission's; each sets it anew when it
    // opens.
    std::string m_xName;
    std::vector<std::u16string> m_xTexts;
    std::vector<std::pair<u32, std::u16string>> m_xHashed;
    GLYNT_ContentChunks::MissionData m_xMission;
    Tevra_CollisionChunks::Environment m_xEnvironment;
    bool m_bRenderEnvironment = false;
    bool m_bLinkModules = false;
    std::size_t m_uFileInfoSizeAt = 0; // where "fnfo auto" stores the file's size once it is known
    // One object for the whole build, so it sees all the level statements and blocks of the text,
    // those from included files too.
    GLYNT_LevelDescription m_xLevel;
    Tevra_RenderChunks::Lights m_xLights;
    std::vector<Tevra_RenderChunks::GISample> m_xGISamples;
    bool m_bMissionNamed = false;
    Tevra_PFXDescription m_xPFX;
    std::vector<GLYNT_ContentChunks::AnimTemplate> m_xTemplates;
    std::vector<Tevra_StreamingBackgroundSound> m_xAmbientBoxes; // for the next sbsn statement
    std::vector<std::pair<u32, std::vector<u8>>> m_xReplaceable; // for the next replaceablesounds statement
    // What ChunkField refers to when a line has no first word.
    const std::string m_xEmpty;
};
} // namespace

// Each call makes a new Builder, so no open block or gathered list carries over from one text to
// the next. On false xError tells where it failed and why, and the writer may hold part of the
// file, so its contents are complete only on true.
bool Tevra_ContentDescription::Build(const std::string& xText, const std::string& xBaseFolder)
{
    xError.clear();
    Builder xBuilder(*this, xBaseFolder);
    return xBuilder.Run(xText);
}
