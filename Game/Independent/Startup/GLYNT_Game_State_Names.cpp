// Players' names as the text lines of the game show them (join and leave lines, chat, message boxes).

#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Independent/Network/Tevra_Network.h"

#include <string>

namespace
{
constexpr char16_t RANK_MARKER = 0xEA93;
// The smallest buffer in which a shortened name works: one kept character, three dots, the end of
// colour and the terminator. FormatPlayerName's uKeep would wrap round below 5 and be 0 at 5.
constexpr u32 MIN_CAPACITY = 6;

// Appends to a bounded wide text; false once it is full (the terminator always fits).
struct WideOut
{
    char16_t* pwcOut;
    u32 uCapacity;
    u32 uLength = 0;

    // One place is held back for the terminator, so a capacity of 6 takes 5 characters. The text
    // is terminated after each character and can be used at any point.
    bool Put(char16_t wc)
    {
        if (uLength + 1 >= uCapacity)
            return false;
        pwcOut[uLength++] = wc;
        pwcOut[uLength] = 0;
        return true;
    }
    // A null text adds nothing and counts as success. When the room runs out, the part that fitted
    // stays.
    bool Put(const char16_t* pwcText)
    {
        for (; pwcText && *pwcText; ++pwcText)
            if (!Put(*pwcText))
                return false;
        return true;
    }
};
} // namespace

void GLYNT_Game_State::FormatPlayerName(Tevra_Guid uPlayer, char16_t* pwcOut, u32 uCapacity, s32 iRank,
                                        char16_t wcColour)
{
    if (!pwcOut || uCapacity == 0)
        return;
    pwcOut[0] = 0;
    const char16_t* pwcName = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPlayerName(uPlayer) : nullptr;
    if (!pwcName || !pwcName[0] || uCapacity < MIN_CAPACITY)
        return;

    // The whole name first; when it does not fit, as much as leaves room for "..." and the end of colour.
    std::u16string xText;
    // Rank 0 and ranks from NUM_RANKS up get no glyph, which keeps the GetRankGlyph call in range.
    if (iRank > 0 && iRank < GLYNT_Project_Font::NUM_RANKS && Tevra_Network::IsExternalNetworkActive() &&
        GLYNT_Core_Data::Get().GetShowPlayerRanks())
    {
        xText += RANK_MARKER;
        xText += GLYNT_Project_Font::GetRankGlyph(iRank);
        xText += u' ';
    }
    xText += wcColour;
    xText += pwcName;
    xText += GLYNT_Project_Font::END_COLOUR;
    if (xText.size() + 1 <= uCapacity)
    {
        WideOut{pwcOut, uCapacity}.Put(xText.c_str());
        return;
    }
    WideOut xOut{pwcOut, uCapacity};
    // With a capacity of 16, 11 characters are kept, and 3 dots, the end of colour and the
    // terminator fill the rest. The rank prefix and the colour count among the 11. The text has at
    // least uCapacity characters here, so the loop can't run past its end.
    const u32 uKeep = uCapacity - 1 - 4;
    for (u32 u = 0; u < uKeep; ++u)
        xOut.Put(xText[u]);
    xOut.Put(u"...");
    xOut.Put(GLYNT_Project_Font::END_COLOUR);
}

// Puts the name in place of the first %s, %S or %ls and turns %% into %; later name markers are
// copied as they stand. The output is emptied before the inputs are read, so neither may share its
// buffer.
void GLYNT_Game_State::FormatTextWithName(const char16_t* pwcText, const char16_t* pwcName, char16_t* pwcOut,
                                          u32 uCapacity)
{
    if (!pwcOut || uCapacity == 0)
        return;
    pwcOut[0] = 0;
    WideOut xOut{pwcOut, uCapacity};
    bool bNamed = false;
    for (const char16_t* pwc = pwcText; pwc && *pwc; ++pwc)
    {
        if (pwc[0] == u'%' && pwc[1] == u'%')
        {
            xOut.Put(u'%');
            ++pwc;
            continue;
        }
        if (!bNamed && pwc[0] == u'%' && (pwc[1] == u's' || pwc[1] == u'S'))
        {
            xOut.Put(pwcName);
            bNamed = true;
            ++pwc;
            continue;
        }
        // The tests run left to right and stop at the terminator, so pwc[2] is read only after an
        // 'l'.
        if (!bNamed && pwc[0] == u'%' && pwc[1] == u'l' && pwc[2] == u's')
        {
            xOut.Put(pwcName);
            bNamed = true;
            pwc += 2;
            continue;
        }
        if (!xOut.Put(*pwc))
            return;
    }
}
