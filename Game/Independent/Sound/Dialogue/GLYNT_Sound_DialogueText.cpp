/*
 * Cuts the text of a spoken line into timed subtitle sections and hands each to the front end when
 * its countdown ends. ShowText finds the text on a localised page and passes it to ShowWideText,
 * which picks a free slot and has ParseTime read the time marks. Update then runs down the current
 * section of each active slot, shows it through the hooks and frees the slot after the last one.
 * Slots and hooks are shared by the whole class; without a text hook the countdowns still run but
 * nothing shows.
 */
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

namespace
{
constexpr s64 MILLISECONDS_LIMIT = 214748364; // INT_MAX / 10: one more whole-second digit would overflow
constexpr u32 NO_DECIMAL = 0;

// The countdown is in seconds and runs only once the section before it has been shown; the first
// section's runs from the start of the subtitle.
struct Section
{
    char16_t awcText[GLYNT_Sound_DialogueText::MAX_CHARS_PER_STRING] = {};
    f32 fCountdown = 0.0f;
};

// While bActive is set, iCurrentSection is the section waiting to show and stays below
// iNumSections. After the last section the two are equal, and the cleared flag keeps Update from
// indexing past an eighth section.
struct Slot
{
    Section axSections[GLYNT_Sound_DialogueText::MAX_SECTIONS];
    s32 iCurrentSection = 0;
    s32 iNumSections = 0;
    bool bActive = false;
};

Slot s_axSlots[GLYNT_Sound_DialogueText::NUM_SLOTS];
GLYNT_Sound_DialogueText::Hooks s_xTextHooks;

bool IsDigit(char16_t wc)
{
    return wc >= u'0' && wc <= u'9';
}

Slot* SlotOf(s32 iHandle)
{
    // A handle is a bare slot index. Owners should forget it when the subtitle ends, because the
    // next text may take the same slot.
    if (iHandle < 0 || iHandle >= static_cast<s32>(GLYNT_Sound_DialogueText::NUM_SLOTS))
        return nullptr;
    return &s_axSlots[iHandle];
}

// Shows a section to every local player who reads subtitles.
void ShowSection(const char16_t* pwcText, f32 fDuration)
{
    const u32 uPlayers = s_xTextHooks.pfnGetNumberLocalPlayers ? s_xTextHooks.pfnGetNumberLocalPlayers() : 1;
    for (u32 uPlayer = 0; uPlayer < uPlayers; ++uPlayer)
    {
        // Asked anew for each section, so a player who turns subtitles on during a line gets the
        // sections still to come.
        if (s_xTextHooks.pfnAreSubtitlesOn && !s_xTextHooks.pfnAreSubtitlesOn(uPlayer))
            continue;
        if (s_xTextHooks.pfnShowText)
            s_xTextHooks.pfnShowText(pwcText, GLYNT_Sound_DialogueText::MESSAGE_BOX_KIND, uPlayer, fDuration);
    }
}
} // namespace

void GLYNT_Sound_DialogueText::SetHooks(const Hooks& rxHooks)
{
    s_xTextHooks = rxHooks;
}

const GLYNT_Sound_DialogueText::Hooks& GLYNT_Sound_DialogueText::GetHooks()
{
    return s_xTextHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading a text
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Sound_DialogueText::ParseTime(const char16_t*& rpwcText, f32& rfSeconds)
{
    bool bSound = true;
    const char16_t* pwc = rpwcText;
    if (*pwc == u'<')
        ++pwc;
    // Milliseconds are gathered as a whole number and converted once at the end. For a mark of 2.5
    // the 2 gives 2000, the point selects the tenths, the 5 adds 500, and the result is 2.5 s.
    s64 iMilliseconds = 0;
    u32 uDecimalPlace = NO_DECIMAL;
    for (;; ++pwc)
    {
        const char16_t wc = *pwc;
        if (IsDigit(wc))
        {
            const s64 iDigit = wc - u'0';
            if (uDecimalPlace == NO_DECIMAL)
            {
                // With 3000000 in a mark, the first six digits make 300000000 ms, which is past
                // the limit, so the seventh is skipped and 300000 s stands.
                if (iMilliseconds >= MILLISECONDS_LIMIT)
                {
                    // Further digits would overflow: the time read so far stands.
                    if (bSound)
                        Tevra_InputRefusal::Report("Subtitle time mark too long: Imminent time overflow");
                    // Cleared at the first refused digit, so a long run of digits is reported
                    // once.
                    bSound = false;
                    continue;
                }
                // Each new digit moves the earlier ones up a place: 12 is read as 1000, then 10000
                // + 2000 = 12000 ms.
                iMilliseconds = iMilliseconds * 10 + iDigit * 1000;
            }
            else
            {
                // Indexed by decimal place, counted from 1; entry 0 only fills the gap. Digits
                // after the third are below a millisecond and add nothing.
                static constexpr s64 PLACE_VALUE[4] = {0, 100, 10, 1};
                if (uDecimalPlace <= 3)
                    iMilliseconds += iDigit * PLACE_VALUE[uDecimalPlace];
                ++uDecimalPlace;
            }
            continue;
        }
        if (wc == u'.')
        {
            if (uDecimalPlace != NO_DECIMAL)
            {
                Tevra_InputRefusal::Report("Subtitle time mark: More than one decimal place?");
                bSound = false;
            }
            uDecimalPlace = 1;
            continue;
        }
        // Any other character ends the mark and is consumed with it; the text's end is not.
        if (wc != 0)
            ++pwc;
        break;
    }
    rfSeconds = static_cast<f32>(iMilliseconds) * 0.001f;
    // The position moves past the mark even when the result is false, so the caller can go on with
    // the text behind a bad mark.
    rpwcText = pwc;
    return bSound;
}

s32 GLYNT_Sound_DialogueText::ShowText(u32 uPageHash, s32 iTextIndex)
{
    const Tevra_LocalisedText_Page* pxPage = Tevra_LocalisedText::FindPage(uPageHash);
    const char16_t* pwcText = pxPage && iTextIndex >= 0 && static_cast<u32>(iTextIndex) < pxPage->GetNumStrings()
                                  ? pxPage->GetText(iTextIndex)
                                  : nullptr;
    if (!pwcText)
    {
        // The level's text pages lack it: the line plays without a subtitle.
        Tevra_InputRefusal::Report("Dialogue text not loaded (page %08X, text %d)", uPageHash, iTextIndex);
        return -1;
    }
    return ShowWideText(pwcText);
}

s32 GLYNT_Sound_DialogueText::ShowWideText(const char16_t* pwcText)
{
    s32 iHandle = -1;
    for (u32 u = 0; u < NUM_SLOTS && iHandle < 0; ++u)
        if (!s_axSlots[u].bActive)
            iHandle = static_cast<s32>(u);
    if (!TEVRA_VERIFY(iHandle >= 0, "No free slots to display text!"))
        return -1;
    // The slot is not claimed until bActive is set at the end, so leaving here keeps it free.
    if (!pwcText || *pwcText == 0)
        return -1;
    Slot& rxSlot = s_axSlots[iHandle];
    s32 iSection = 0;
    u32 uColumn = 0;
    rxSlot.axSections[0].fCountdown = FIRST_SECTION_DELAY;
    bool bDropped = false;
    const char16_t* pwc = pwcText;
    // A section is opened only when something goes into it: past the eighth, the rest of the text is dropped.
    const auto NextSection = [&](f32 fCountdown)
    {
        // The section is closed before the check for room, so the last one is terminated even when
        // the rest of the text is dropped.
        rxSlot.axSections[iSection].awcText[uColumn] = 0;
        if (iSection + 1 >= static_cast<s32>(MAX_SECTIONS))
        {
            bDropped = true;
            return false;
        }
        ++iSection;
        uColumn = 0;
        rxSlot.axSections[iSection].fCountdown = fCountdown;
        return true;
    };
    while (*pwc != 0 && !bDropped)
    {
        if (*pwc == u'<')
        {
            // Must be noted before ParseTime moves pwc. A mark at the start only sets the first
            // delay; a later one opens a section. "Halt", a mark of 2 and "Run" give two sections:
            // Halt due after 0.1 s, Run 2 s after Halt shows.
            const bool bAtStart = pwc == pwcText;
            f32 fSeconds = 0.0f;
            // The result is not needed: a bad mark has already been reported, and the time read up
            // to there is used.
            ParseTime(pwc, fSeconds);
            if (bAtStart)
                rxSlot.axSections[0].fCountdown = fSeconds;
            else if (!NextSection(fSeconds))
                break;
            continue;
        }
        // Column 127 is kept for the closing 0, so a section holds at most 127 characters.
        if (uColumn >= MAX_CHARS_PER_STRING - 1)
        {
            Tevra_InputRefusal::Report("Section of text too long. Split up text or increase "
                                       "GLYNT_SOUND_DIALOGUE_TEXT_MAX_CHARS_PER_STRING");
            // The rest follows at once in the next section.
            if (!NextSection(0.0f))
                break;
        }
        rxSlot.axSections[iSection].awcText[uColumn++] = *pwc++;
    }
    if (bDropped)
        Tevra_InputRefusal::Report("Subtitle of more than %u sections: the rest is dropped", MAX_SECTIONS);
    else
        rxSlot.axSections[iSection].awcText[uColumn] = 0;
    // A mark at the very end of the text leaves an empty last section, which gives the section
    // before it a duration.
    rxSlot.iNumSections = iSection + 1;
    rxSlot.iCurrentSection = 0;
    rxSlot.bActive = true;
    return iHandle;
}

// ---------------------------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Sound_DialogueText::ReleaseText(s32 iHandle)
{
    Slot* pxSlot = SlotOf(iHandle);
    if (!TEVRA_VERIFY(pxSlot, "Sanity check"))
        return;
    // Only the waiting sections are dropped; one already handed to the message box is not
    // withdrawn here.
    pxSlot->bActive = false;
}

void GLYNT_Sound_DialogueText::ClearAll()
{
    for (Slot& rxSlot : s_axSlots)
        rxSlot.bActive = false;
}

void GLYNT_Sound_DialogueText::Update()
{
    Update(Tevra_Timers::GetGameFrameTime());
}

void GLYNT_Sound_DialogueText::Update(f32 fFrameTime)
{
    for (Slot& rxSlot : s_axSlots)
    {
        if (!rxSlot.bActive)
            continue;
        Section& rxSection = rxSlot.axSections[rxSlot.iCurrentSection];
        rxSection.fCountdown -= fFrameTime;
        // A countdown of exactly 0 still waits, so a frame time of 0 shows nothing new.
        if (rxSection.fCountdown >= 0.0f)
            continue;
        const s32 iNext = rxSlot.iCurrentSection + 1;
        // The next section's delay starts as this one shows, so it is also this one's duration.
        // The last section has no successor and passes 0.
        const f32 fDuration = iNext < rxSlot.iNumSections ? rxSlot.axSections[iNext].fCountdown : 0.0f;
        ShowSection(rxSection.awcText, fDuration);
        // A slot shows at most one section per frame, and time overshot is not taken off the next
        // countdown.
        rxSlot.iCurrentSection = iNext;
        if (iNext >= rxSlot.iNumSections)
            rxSlot.bActive = false;
    }
}

bool GLYNT_Sound_DialogueText::IsActive(s32 iHandle)
{
    const Slot* pxSlot = SlotOf(iHandle);
    return pxSlot && pxSlot->bActive;
}

s32 GLYNT_Sound_DialogueText::GetNumSections(s32 iHandle)
{
    const Slot* pxSlot = SlotOf(iHandle);
    return pxSlot ? pxSlot->iNumSections : 0;
}

// Also the number of sections already shown, so it equals the section count once a subtitle has
// run to its end.
s32 GLYNT_Sound_DialogueText::GetCurrentSection(s32 iHandle)
{
    const Slot* pxSlot = SlotOf(iHandle);
    return pxSlot ? pxSlot->iCurrentSection : 0;
}

const char16_t* GLYNT_Sound_DialogueText::GetSectionText(s32 iHandle, s32 iSection)
{
    const Slot* pxSlot = SlotOf(iHandle);
    // The index is checked against the slot's capacity, not its section count, so a higher section
    // can return text left from an earlier subtitle.
    if (!pxSlot || iSection < 0 || iSection >= static_cast<s32>(MAX_SECTIONS))
        return u"";
    return pxSlot->axSections[iSection].awcText;
}

// Time left for the current section, the full delay for later ones, and a value just below 0 for
// one that has shown.
f32 GLYNT_Sound_DialogueText::GetSectionCountdown(s32 iHandle, s32 iSection)
{
    const Slot* pxSlot = SlotOf(iHandle);
    if (!pxSlot || iSection < 0 || iSection >= static_cast<s32>(MAX_SECTIONS))
        return 0.0f;
    return pxSlot->axSections[iSection].fCountdown;
}
