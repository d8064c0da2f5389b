#pragma once
// Small helpers over the console's wide text: names compare without regard to letter case (console names are
// plain ASCII), and copies are always bounded and terminated.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_CommandConsole_Text
{
inline char16_t FoldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// A space or a tab: what separates words on a console line.
inline bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

inline bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

inline u32 TextLength(const char16_t* pwcText)
{
    u32 uLength = 0;
    while (pwcText[uLength])
        ++uLength;
    return uLength;
}

// The length, but no more than uMax characters are looked at.
inline u32 BoundedLength(const char16_t* pwcText, u32 uMax)
{
    u32 uLength = 0;
    while (uLength < uMax && pwcText[uLength])
        ++uLength;
    return uLength;
}

// < 0, 0, > 0 as the first text sorts before, with or after the second.
inline s32 CompareNoCase(const char16_t* pwcFirst, const char16_t* pwcSecond)
{
    for (;; ++pwcFirst, ++pwcSecond)
    {
        const char16_t a = FoldCase(*pwcFirst);
        const char16_t b = FoldCase(*pwcSecond);
        if (a != b || a == 0)
            return static_cast<s32>(a) - static_cast<s32>(b);
    }
}

inline bool StartsWithNoCase(const char16_t* pwcText, const char16_t* pwcPrefix)
{
    for (; *pwcPrefix; ++pwcText, ++pwcPrefix)
        if (FoldCase(*pwcText) != FoldCase(*pwcPrefix))
            return false;
    return true;
}

// Copies uLength characters (fewer when the buffer is smaller) and terminates; uSize is at least 1.
inline void CopyText(char16_t* pwcDestination, u32 uSize, const char16_t* pwcSource, u32 uLength)
{
    if (uLength > uSize - 1)
        uLength = uSize - 1;
    for (u32 u = 0; u < uLength; ++u)
        pwcDestination[u] = pwcSource[u];
    pwcDestination[uLength] = 0;
}
} // namespace Tevra_CommandConsole_Text
