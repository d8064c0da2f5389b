#pragma once
// The HUD's drawing of the progress display (GLYNT_ProgressDisplay): background, bar and frame at the display's
// place (or over the whole view), the bar as wide as the progress with its texture cut to match, then the text
// centred on the bar, all at the display's fading alpha. Nothing is drawn while it is off or not visible.

namespace GLYNT_HUD_ProgressDisplay
{
void Draw();
} // namespace GLYNT_HUD_ProgressDisplay
