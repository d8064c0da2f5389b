/*
 * Walks the shape once with uText as the place in the text and never backtracks. "~ ?#" matches
 * "Jan  5": '~' takes "Jan", then come the space, a padding space and the digit.
 */
#include "Support/TextShape.h"

#include <cctype>

bool MatchesShape(const std::string& xText, const std::string& xShape)
{
    std::size_t uText = 0;
    for (char cShape : xShape)
    {
        // Past the end this is 0, neither digit, letter nor space, so a short text fails.
        const unsigned char cText = uText < xText.size() ? static_cast<unsigned char>(xText[uText]) : 0;
        switch (cShape)
        {
        case '#':
            if (!std::isdigit(cText))
                return false;
            ++uText;
            break;
        case '?':
            if (!std::isdigit(cText) && cText != ' ')
                return false;
            ++uText;
            break;
        case '~':
            if (!std::isalpha(cText))
                return false;
            // Takes every letter, so a letter right after '~' in the shape can't match.
            while (uText < xText.size() && std::isalpha(static_cast<unsigned char>(xText[uText])))
                ++uText;
            break;
        default:
            if (uText >= xText.size() || xText[uText] != cShape)
                return false;
            ++uText;
            break;
        }
    }
    return uText == xText.size();
}
