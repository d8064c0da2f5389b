#pragma once
// Debug text: short lines of development text in a fixed-pitch bitmap font ("\tools\font.dds": 256 x 256
// texels, a 16 x 16 grid of 16-texel cells in character order, each glyph the 10 x 14 texels from texel (1, 1)
// of its cell). Any code adds a block for this frame (or several frames); the render frame draws all blocks once
// and clears them. Screen cells are 10 x 14 pixels: column c starts at x = 10c, row r at y = 14r.
//
// Tevra_DebugText_Manager keeps up to 40 timed messages that fade out over their lifetime, drawn as debug text.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_DebugText
{
public:
    static constexpr u32 TEVRA_DEBUG_TEXT_MAX_BLOCKS = 16;
    static constexpr s32 TEVRA_DEBUG_TEXT_MAX_CHARS = 512;
    static constexpr u32 FLAG_RIGHT = 0x1;
    static constexpr u32 FLAG_CENTRE = 0x2;
    static constexpr u32 CELL_WIDTH = 10;
    static constexpr u32 CELL_HEIGHT = 14;

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // Adds one block; the top byte of the flags is the number of frames to show it (0 counts as 1).
    template <class... Args>
    static void Print(s32 iColumn, s32 iRow, u32 uColour, u32 uFlags, const char* pcFormat, Args... xArgs);
    // Draws and clears (blocks with frames left stay, one frame less).
    static void RenderAll();

    static u32 GetNumBlocks();
    static const char* GetBlockText(u32 uIndex);
    static s32 GetFontTexture();

private:
    static char* BeginBlock(u32& ruCapacity);
    static void EndBlock(s32 iColumn, s32 iRow, u32 uColour, u32 uFlags, u32 uLength);
};

template <class... Args>
void Tevra_DebugText::Print(s32 iColumn, s32 iRow, u32 uColour, u32 uFlags, const char* pcFormat, Args... xArgs)
{
    u32 uCapacity = 0;
    char* pcText = BeginBlock(uCapacity);
    if (!pcText)
        return;
    const u32 uLength = Tevra_String::Printf(pcText, pcFormat, uCapacity, true, xArgs...);
    EndBlock(iColumn, iRow, uColour, uFlags, uLength);
}

class Tevra_DebugText_Manager
{
public:
    static constexpr u32 MAX_MESSAGES = 40;

    static void Initialise();
    // Copies the message; seconds is its lifetime.
    static void Add(const char* pcMessage, f32 fSeconds);
    static void Update();
    static void Remove(u32 uIndex);
    static void Shutdown();
    static u32 GetNumMessages();
    // A message's text and the seconds it has left; none and 0 past the messages shown.
    static const char* GetMessageText(u32 uIndex);
    static f32 GetMessageTimeLeft(u32 uIndex);
};
