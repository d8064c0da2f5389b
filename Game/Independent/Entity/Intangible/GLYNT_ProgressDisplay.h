#pragma once
// GLYNT_ProgressDisplay: the one progress display of the game, which the volume triggers with a progress bar feed
// (GLYNT_ServerEntity_VolumeTriggerProgressBar) and the HUD draws: a background, a bar that grows with the progress
// and a frame, each a texture, with an optional text, fading in when it starts and out after it completes. The
// trigger that last started it owns it.
//
// The host feeds the display of the machine whose player stands in the volume: its own directly, another's with
// game message GLYNT_MSG_PROGRESS_DISPLAY (host to one player's machine), 204 bytes:
//   0   u8 event: 0 start, 1 progress, 2 complete        1..3 reserved, zero
//   4   f32 progress, 0..1
//   8   the settings, 100 bytes (below)                  108 three texture names, 32 bytes each, NUL-terminated
// Settings: s32 spare A, s32 spare B, f32 spare C, u32 visible, f32 duration, f32 x, f32 y, u32 placement (bits
// 0..7 centre horizontally, 8..15 full screen), f32 fade-in, f32 fade-out, f32 hold, u32 show text, s32 text,
// s32 font, f32 text scale, f32 text offset, 3 x f32 colour, 2 x s32 background size, 2 x s32 bar size, 2 x s32
// frame size. A record of another size, an unknown event or a progress outside 0..1 is refused.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_ProgressSettings
{
    static constexpr u32 BYTES = 100;
    static constexpr u32 NAME_BYTES = 32;
    static constexpr u32 PLACEMENT_CENTRE = 0x000000FFu;
    static constexpr u32 PLACEMENT_FULL_SCREEN = 0x0000FF00u;

    s32 iSpareA = 10;
    s32 iSpareB = 0;
    f32 fSpareC = 0.5f;
    bool bVisible = true;
    f32 fDuration = 0.0f;
    f32 fX = 0.0f;
    f32 fY = 0.0f;
    u32 uPlacement = 0;
    f32 fFadeIn = 0.5f;
    f32 fFadeOut = 1.0f;
    f32 fHold = 1.0f;
    bool bShowText = true;
    s32 iText = 0;
    s32 iFont = 0;
    f32 fTextScale = 1.0f;
    f32 fTextOffset = 0.0f;
    f32 afColour[3] = {1.0f, 1.0f, 1.0f};
    s32 aiBackgroundSize[2] = {256, 32};
    s32 aiBarSize[2] = {256, 32};
    s32 aiFrameSize[2] = {256, 32};
    // Background, bar and frame: texture names, empty for none.
    char aacTextures[3][NAME_BYTES] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when a value cannot be drawn (not a number, a size below 0 or above 4096).
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_ProgressDisplayMessage
{
    static constexpr u32 SIZE = 8 + GLYNT_ProgressSettings::BYTES + 3 * GLYNT_ProgressSettings::NAME_BYTES;
    enum eEvent : u8
    {
        EVENT_START = 0,
        EVENT_PROGRESS = 1,
        EVENT_COMPLETE = 2,
    };
    u8 m_uEvent = EVENT_START;
    f32 m_fProgress = 0.0f;
    GLYNT_ProgressSettings m_xSettings;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

class GLYNT_ProgressDisplay
{
public:
    // Off, both flags clear (every progress-bar trigger made does this).
    static void SwitchOff();
    // The display shows these settings from now (fading in).
    static void Start(const GLYNT_ProgressSettings& xSettings);
    // The owner's settings again (a running display follows its owner) and its progress.
    static void Follow(const GLYNT_ProgressSettings& xSettings, f32 fProgress);
    // The work is done: the bar holds, then fades out. Nothing while it holds or fades already.
    static void Complete();
    // The host's word for this machine's player; a bad one is refused (rate-limited report). False when refused.
    static bool HandleMessage(const Tevra_Message& xMessage);

    // The frame's alpha 0..255 at the game clock; switches the display off once it has faded out.
    static u32 UpdateAlpha(f32 fClock);

    static bool IsActive();
    static bool IsHolding();
    static bool IsFadingOut();
    static f32 GetProgress();
    static const GLYNT_ProgressSettings& GetSettings();
};
