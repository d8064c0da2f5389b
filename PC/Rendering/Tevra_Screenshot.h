#pragma once
// Numbered screenshots straight from the back buffer: "Screenshots//Tevra0000.bmp" with the four digits of the
// number. The game takes its shots through Tevra_ScreenShot_System instead; this is the engine's own direct
// writer. Its header also fills the image size and gives the screen size as the resolution fields.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Screenshot
{
public:
    static constexpr u32 MAX_NUMBER = 9999;

    // False for a number above 9999; the folder "Screenshots" is made when missing.
    static bool SaveNumbered(u32 uNumber);
    // A failed save leaves no file.
    static bool SaveBackBuffer(const char* pcPath);
};
