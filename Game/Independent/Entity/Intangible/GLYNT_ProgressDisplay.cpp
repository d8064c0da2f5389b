/*
 * Keeps the state of the single progress display and packs and unpacks the message that feeds it.
 * Start, Follow and Complete change that state, whether called directly or through HandleMessage.
 * UpdateAlpha turns the state and the clock into an alpha, and it also moves the display from
 * holding to fading out to off. A display that has completed therefore ends only if UpdateAlpha
 * keeps being called.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ProgressDisplay.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct DisplayState
{
    bool bActive = false;
    GLYNT_ProgressSettings xSettings;
    f32 fProgress = 0.0f;
    // The game time the current phase is measured from: set by Start, by the Complete that begins
    // the hold, and by UpdateAlpha when the hold ends.
    f32 fMark = 0.0f;
    bool bHolding = false;
    bool bFadingOut = false;
};
DisplayState s_xProgressDisplay;

constexpr s32 MAX_QUAD_PIXELS = 4096;

// Both ends are allowed: a side of 0 or 4096 passes, -1 or 4097 does not.
bool IsDrawableSize(const s32* piSize)
{
    return piSize[0] >= 0 && piSize[0] <= MAX_QUAD_PIXELS && piSize[1] >= 0 && piSize[1] <= MAX_QUAD_PIXELS;
}
} // namespace

void GLYNT_ProgressSettings::Write(Tevra_RecordWriter& rxWriter) const
{
    // The order here is the wire format, 25 values of four bytes making up BYTES, and Read must
    // take them in the same order. The texture names are not part of it; the message writes them
    // after the settings.
    rxWriter.WriteS32(iSpareA);
    rxWriter.WriteS32(iSpareB);
    rxWriter.WriteF32(fSpareC);
    rxWriter.WriteU32(bVisible ? 1u : 0u);
    for (f32 fValue : {fDuration, fX, fY})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(uPlacement);
    for (f32 fValue : {fFadeIn, fFadeOut, fHold})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(bShowText ? 1u : 0u);
    rxWriter.WriteS32(iText);
    rxWriter.WriteS32(iFont);
    for (f32 fValue : {fTextScale, fTextOffset, afColour[0], afColour[1], afColour[2]})
        rxWriter.WriteF32(fValue);
    for (const s32* piSize : {aiBackgroundSize, aiBarSize, aiFrameSize})
    {
        rxWriter.WriteS32(piSize[0]);
        rxWriter.WriteS32(piSize[1]);
    }
}

bool GLYNT_ProgressSettings::Read(Tevra_RecordReader& rxReader)
{
    iSpareA = rxReader.ReadS32();
    iSpareB = rxReader.ReadS32();
    fSpareC = rxReader.ReadF32();
    // Only the low byte of the word counts, so 0x100 reads as false and 0x101 as true. Write puts
    // out just 0 or 1.
    bVisible = (rxReader.ReadU32() & 0xFFu) != 0;
    for (f32* pfValue : {&fDuration, &fX, &fY})
        *pfValue = rxReader.ReadF32();
    uPlacement = rxReader.ReadU32();
    for (f32* pfValue : {&fFadeIn, &fFadeOut, &fHold})
        *pfValue = rxReader.ReadF32();
    bShowText = (rxReader.ReadU32() & 0xFFu) != 0;
    iText = rxReader.ReadS32();
    iFont = rxReader.ReadS32();
    for (f32* pfValue : {&fTextScale, &fTextOffset, &afColour[0], &afColour[1], &afColour[2]})
        *pfValue = rxReader.ReadF32();
    for (s32* piSize : {aiBackgroundSize, aiBarSize, aiFrameSize})
    {
        piSize[0] = rxReader.ReadS32();
        piSize[1] = rxReader.ReadS32();
    }
    // The values are checked after they have all been stored, so a false return leaves the refused
    // values in the object and the caller must not use it.
    bool bFinite = true;
    for (f32 fValue : {fSpareC, fDuration, fX, fY, fFadeIn, fFadeOut, fHold, fTextScale, fTextOffset, afColour[0],
                       afColour[1], afColour[2]})
        bFinite = bFinite && std::isfinite(fValue);
    return !rxReader.Failed() && bFinite && IsDrawableSize(aiBackgroundSize) && IsDrawableSize(aiBarSize) &&
           IsDrawableSize(aiFrameSize);
}

void GLYNT_ProgressDisplayMessage::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_uEvent);
    for (u32 u = 0; u < 3; ++u)
        rxWriter.WriteU8(0);
    rxWriter.WriteF32(m_fProgress);
    m_xSettings.Write(rxWriter);
    // The last byte of each name is written as zero whatever the array holds, because Read refuses
    // a name without it. That leaves 31 characters for the name itself.
    for (const char* pcName : m_xSettings.aacTextures)
        for (u32 u = 0; u < GLYNT_ProgressSettings::NAME_BYTES; ++u)
            rxWriter.WriteU8(static_cast<u8>(u + 1 < GLYNT_ProgressSettings::NAME_BYTES ? pcName[u] : '\0'));
}

bool GLYNT_ProgressDisplayMessage::Read(Tevra_RecordReader& rxReader)
{
    m_uEvent = rxReader.ReadU8();
    for (u32 u = 0; u < 3; ++u)
        rxReader.ReadU8();
    m_fProgress = rxReader.ReadF32();
    bool bSettings = m_xSettings.Read(rxReader);
    for (char* pcName : m_xSettings.aacTextures)
    {
        for (u32 u = 0; u < GLYNT_ProgressSettings::NAME_BYTES; ++u)
            pcName[u] = static_cast<char>(rxReader.ReadU8());
        // A zero in the last byte is enough to keep each name a terminated string within its
        // array, whatever the bytes before it are.
        bSettings = bSettings && pcName[GLYNT_ProgressSettings::NAME_BYTES - 1] == '\0';
    }
    // Bytes left over refuse the message as much as missing ones do. A progress that is not a
    // number fails both comparisons, so it needs no test of its own.
    return bSettings && !rxReader.Failed() && rxReader.IsAtEnd() && m_uEvent <= EVENT_COMPLETE &&
           m_fProgress >= 0.0f && m_fProgress <= 1.0f;
}

void GLYNT_ProgressDisplay::SwitchOff()
{
    // Settings, progress and mark stay as they were, so the getters go on returning the last
    // values.
    s_xProgressDisplay.bActive = false;
    s_xProgressDisplay.bHolding = false;
    s_xProgressDisplay.bFadingOut = false;
}

void GLYNT_ProgressDisplay::Start(const GLYNT_ProgressSettings& xSettings)
{
    s_xProgressDisplay.bActive = true;
    s_xProgressDisplay.xSettings = xSettings;
    s_xProgressDisplay.fProgress = 0.0f;
    s_xProgressDisplay.fMark = Tevra_Timers::GetGameTime();
    // Without this, a display restarted during its fade-out would go on fading out, now measured
    // from the new mark.
    s_xProgressDisplay.bFadingOut = false;
}

void GLYNT_ProgressDisplay::Follow(const GLYNT_ProgressSettings& xSettings, f32 fProgress)
{
    // Neither the mark nor the flags are touched, so repeated calls do not restart the fade-in or
    // disturb a hold.
    s_xProgressDisplay.xSettings = xSettings;
    s_xProgressDisplay.fProgress = std::clamp(fProgress, 0.0f, 1.0f);
}

void GLYNT_ProgressDisplay::Complete()
{
    s_xProgressDisplay.fProgress = 1.0f;
    // A repeated call must not move the mark, or the hold would never run out. With a hold of 1
    // second, calls at 10.0 and 10.5 still let it end just after 11.0.
    if (s_xProgressDisplay.bHolding || s_xProgressDisplay.bFadingOut)
        return;
    s_xProgressDisplay.fMark = Tevra_Timers::GetGameTime();
    s_xProgressDisplay.bHolding = true;
}

bool GLYNT_ProgressDisplay::HandleMessage(const Tevra_Message& xMessage)
{
    GLYNT_ProgressDisplayMessage xDisplay;
    if (!Tevra_ReadMessageData(xMessage, xDisplay))
        return Tevra_Network_SenderCheck::Refuse(xMessage, "progress display message that cannot be drawn");
    switch (xDisplay.m_uEvent)
    {
    case GLYNT_ProgressDisplayMessage::EVENT_START:
        Start(xDisplay.m_xSettings);
        break;
    case GLYNT_ProgressDisplayMessage::EVENT_COMPLETE:
        // Complete comes second because it raises the progress to 1 over whatever value the
        // message carried.
        Follow(xDisplay.m_xSettings, xDisplay.m_fProgress);
        Complete();
        break;
    default:
        // Read lets no event above EVENT_COMPLETE through, so this is the progress event. If the
        // display is off it is started first, and Follow has to come after, since Start sets the
        // progress to 0.
        if (!s_xProgressDisplay.bActive)
            Start(xDisplay.m_xSettings);
        Follow(xDisplay.m_xSettings, xDisplay.m_fProgress);
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ProgressDisplay::UpdateAlpha
//   Holding: full; otherwise fading in from the mark; fading out over the fade-out time, then off. A time of 0 or
//   less counts as done at once (no division by it).
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ProgressDisplay::UpdateAlpha(f32 fClock)
{
    DisplayState& rxState = s_xProgressDisplay;
    const GLYNT_ProgressSettings& rxSettings = rxState.xSettings;
    const f32 fSince = fClock - rxState.fMark;
    f32 fAlpha = 1.0f;
    // With a fade-in of 0.5, a call 0.125 seconds after the mark gives 0.25, which is returned as
    // 63.
    if (!rxState.bHolding)
        fAlpha = rxSettings.fFadeIn > 0.0f ? std::min(1.0f, fSince / rxSettings.fFadeIn) : 1.0f;
    if (rxState.bFadingOut)
    {
        // The 2 stands for any value above 1: it takes the branch below, so a display without a
        // fade-out time goes off on this call.
        f32 fOut = rxSettings.fFadeOut > 0.0f ? fSince / rxSettings.fFadeOut : 2.0f;
        if (fOut > 1.0f)
        {
            rxState.bActive = false;
            fOut = 1.0f;
        }
        fAlpha = 1.0f - fOut;
    }
    // This step follows the alpha calculation, so the call that ends the hold still returns 255
    // and the fade-out is measured from this clock on the next call.
    if (rxState.bHolding && fSince > rxSettings.fHold && !rxState.bFadingOut)
    {
        rxState.bFadingOut = true;
        rxState.bHolding = false;
        rxState.fMark = fClock;
    }
    // A clock earlier than the mark gives a fraction below 0 or above 1. The clamp keeps a
    // negative value from being converted to unsigned, which C++ leaves undefined.
    return static_cast<u32>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f);
}

bool GLYNT_ProgressDisplay::IsActive()
{
    return s_xProgressDisplay.bActive;
}

bool GLYNT_ProgressDisplay::IsHolding()
{
    return s_xProgressDisplay.bHolding;
}

bool GLYNT_ProgressDisplay::IsFadingOut()
{
    return s_xProgressDisplay.bFadingOut;
}

f32 GLYNT_ProgressDisplay::GetProgress()
{
    return s_xProgressDisplay.fProgress;
}

const GLYNT_ProgressSettings& GLYNT_ProgressDisplay::GetSettings()
{
    return s_xProgressDisplay.xSettings;
}
