#pragma once
// Tevra_CommandConsole_IO: the display the command console shows itself through. The game's factory makes one
// object of a class derived from it when the console starts (Tevra_CommandConsole::ProjectHooks) and the console
// destroys it at shut-down. The console owns the text (input line, history, output ring); the display decides how
// it looks, how wide a line may be and, when it wants to, keeps the output itself or reads the keys itself.

#include "Independent/Core/Tevra_Types.h"

class Tevra_CommandConsole_IO
{
public:
    // Receives the key codes and typed characters while the console is down; non-zero when the console used the
    // key itself (the same key function the console hands to the text entry).
    using KeyFunction = s32 (*)(u32 uCode);

    virtual ~Tevra_CommandConsole_IO() {}

    // Per level: drop what depends on the level (textures, fonts), go up at once.
    virtual void Reset() = 0;
    // Once per frame: slide, blink.
    virtual void Update() = 0;
    virtual void Draw() = 0;

    // A display that can't be hidden keeps the console down for good (and can't be disabled).
    virtual bool CanBeHidden() = 0;
    virtual void SetDown(bool bDown, bool bInstant) = 0;

    // A display that reads the keys itself gets the console's key function each frame instead of the text entry.
    virtual bool HandlesInput() = 0;
    virtual void InputUpdate(KeyFunction pfnKeyFunction) = 0;

    // A display that keeps output itself receives every printed line through Output; otherwise the console
    // keeps the 64 most recent lines, broken where FitText says.
    virtual bool KeepsOutput() = 0;
    virtual void Output(const char16_t* pwcText) = 0;
    virtual void ClearOutput() = 0;

    // Scrolls the visible window of output lines: bDown moves toward the newest; bToEnd asks for the very end.
    virtual void SetFirstLine(bool bDown, bool bToEnd) = 0;

    virtual void SetFontScale(f32 fScale) = 0;
    virtual f32 GetFontScale() { return 0.0f; }
    virtual void SetTextBorder(f32 fBorder) = 0;
    virtual f32 GetTextBorder() { return 0.0f; }
    virtual void SetBackgroundTexture(s32 iTextureIndex) {}
    virtual void SetBackgroundColour(u32 uARGB) {}
    virtual bool SetFont(s32 iFontHandle) { return false; }
    virtual void SetFontName(const char* pcFontName) {}

    // How many characters of the text fit on one line of the display; 0, or the text's length or more, when the
    // whole text fits.
    virtual u32 FitText(const char16_t* pwcText) = 0;
};
