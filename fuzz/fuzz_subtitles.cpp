// Subtitle texts: the bytes are a UTF-16LE text (a terminator is added) that the subtitles cut into timed sections;
// then the sections run out. Content is outside input: no assertion may be raised, no section may hold more than
// its slot, at most eight sections come out, and every section shown is terminated within its slot.
//
// Seeds (fuzz/corpus/subtitles): plain text, marks with fractions, an overlong section, many sections, broken marks.

#include "FuzzSupport.h"

#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"

#include <vector>

namespace
{
u32 s_uShown = 0;

void NoteShown(const char16_t* pwcText, s32 iKind, u32 uPlayer, f32 fDuration)
{
    u32 uLength = 0;
    while (uLength < GLYNT_Sound_DialogueText::MAX_CHARS_PER_STRING && pwcText[uLength] != 0)
        ++uLength;
    FuzzSupport::Check(uLength < GLYNT_Sound_DialogueText::MAX_CHARS_PER_STRING);
    FuzzSupport::Check(iKind == GLYNT_Sound_DialogueText::MESSAGE_BOX_KIND && uPlayer == 0 && fDuration >= 0.0f);
    ++s_uShown;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    GLYNT_Sound_DialogueText::Hooks xHooks;
    xHooks.pfnGetNumberLocalPlayers = [] { return 1u; };
    xHooks.pfnShowText = &NoteShown;
    GLYNT_Sound_DialogueText::SetHooks(xHooks);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 16384)
        return 0;
    std::vector<char16_t> xText(uSize / 2 + 1, 0);
    for (size_t u = 0; u + 1 < uSize; u += 2)
        xText[u / 2] = static_cast<char16_t>(pucData[u] | (pucData[u + 1] << 8));
    GLYNT_Sound_DialogueText::ClearAll();
    s_uShown = 0;
    const s32 iHandle = GLYNT_Sound_DialogueText::ShowWideText(xText.data());
    if (iHandle < 0)
        return 0;
    const s32 iSections = GLYNT_Sound_DialogueText::GetNumSections(iHandle);
    FuzzSupport::Check(iSections >= 1 && iSections <= static_cast<s32>(GLYNT_Sound_DialogueText::MAX_SECTIONS));
    // Long enough frames that every section comes out (the marks are bounded by the time limit).
    for (u32 uFrame = 0; uFrame < 64 && GLYNT_Sound_DialogueText::IsActive(iHandle); ++uFrame)
        GLYNT_Sound_DialogueText::Update(1.0e7f);
    FuzzSupport::Check(!GLYNT_Sound_DialogueText::IsActive(iHandle));
    FuzzSupport::Check(s_uShown == static_cast<u32>(iSections));
    GLYNT_Sound_DialogueText::ClearAll();
    return 0;
}
