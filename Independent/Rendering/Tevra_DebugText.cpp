/*
 * Collects text blocks during a frame in two fixed stores, draws them as one textured quad per
 * character, then keeps only those with frames left. A block is made in two steps: BeginBlock
 * hands out the free tail of the text store, the caller writes a terminated string there, and
 * EndBlock records it. The manager holds timed messages on the heap and prints them anew as blocks
 * at each Update, so Update belongs before RenderAll in a frame.
 */
#include "Independent/Rendering/Tevra_DebugText.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>
#include <cstring>

namespace
{
using DT = Tevra_DebugText;

constexpr char FONT_TEXTURE[] = "\\tools\\font.dds";
// Side of the font texture, a grid of 16 by 16 cells of 16 texels each.
constexpr f32 TEXELS = 256.0f;

// The top byte of uFlags counts the frames left; the lower bits hold the alignment. The text is an
// offset into s_acText, rebuilt whenever RenderAll packs the store.
struct Block
{
    s32 iColumn;
    s32 iRow;
    u32 uColour;
    u32 uFlags;
    u32 uTextOffset;
};

Block s_axBlocks[DT::TEVRA_DEBUG_TEXT_MAX_BLOCKS];
u32 s_uNumTextBlocksUsed = 0;
// Texts lie back to back, each with its terminator, and s_iCharsUsed counts the terminators too.
char s_acText[DT::TEVRA_DEBUG_TEXT_MAX_CHARS];
s32 s_iCharsUsed = 0;
s32 s_iFontTexture = -1;

void Clear()
{
    s_uNumTextBlocksUsed = 0;
    s_iCharsUsed = 0;
}

void DrawBlock(const Block& rxBlock)
{
    const char* pcText = s_acText + rxBlock.uTextOffset;
    const f32 fWidth = static_cast<f32>(std::strlen(pcText) * DT::CELL_WIDTH);
    f32 fX = static_cast<f32>(rxBlock.iColumn * static_cast<s32>(DT::CELL_WIDTH));
    // The column is the anchor: at column 40, ten characters start at 30 when right-aligned and at
    // 35 when centred. Right wins if both flags are set.
    if (rxBlock.uFlags & DT::FLAG_RIGHT)
        fX -= fWidth;
    else if (rxBlock.uFlags & DT::FLAG_CENTRE)
        fX -= fWidth * 0.5f;
    const f32 fY = static_cast<f32>(rxBlock.iRow * static_cast<s32>(DT::CELL_HEIGHT));
    Tevra_Quad2D xQuad = {};
    for (const char* pc = pcText; *pc; ++pc, fX += static_cast<f32>(DT::CELL_WIDTH))
    {
        // A space needs no quad, but the loop header still advances fX.
        if (*pc == ' ')
            continue;
        // Goes through u8 because a plain char may be signed, and codes from 128 up would turn
        // into huge indices.
        const u32 uCode = static_cast<u8>(*pc);
        // Whole pixels less half a pixel, so that texels land on pixels.
        xQuad.SetRectangle(std::floor(fX) - 0.5f, std::floor(fY) - 0.5f, static_cast<f32>(DT::CELL_WIDTH),
                           static_cast<f32>(DT::CELL_HEIGHT));
        // One texel in from the cell's corner: 'A' is 65, so column 1, row 4, texel (17, 65).
        xQuad.SetTextureRectangle(static_cast<f32>((uCode % 16) * 16 + 1) / TEXELS,
                                  static_cast<f32>((uCode / 16) * 16 + 1) / TEXELS,
                                  static_cast<f32>(DT::CELL_WIDTH) / TEXELS, static_cast<f32>(DT::CELL_HEIGHT) / TEXELS);
        xQuad.SetColours(rxBlock.uColour, rxBlock.uColour, rxBlock.uColour, rxBlock.uColour);
        xQuad.m_iTexture = s_iFontTexture;
        xQuad.m_iBlend = 1;
        xQuad.Render(true);
    }
}
} // namespace

void Tevra_DebugText::Initialise()
{
    s_iFontTexture = Tevra_TextureManagement::RequestTexture(FONT_TEXTURE, Tevra_TextureManagement::LOAD_GROUP_PERMANENT);
    Clear();
}

void Tevra_DebugText::Reset()
{
    Initialise();
    // A level's timed lines end with it.
    Tevra_DebugText_Manager::Shutdown();
}

void Tevra_DebugText::Shutdown()
{
    Clear();
    Tevra_DebugText_Manager::Shutdown();
    // The texture system lets go of the font texture at its own shut-down.
    s_iFontTexture = -1;
}

s32 Tevra_DebugText::GetFontTexture()
{
    return s_iFontTexture;
}

u32 Tevra_DebugText::GetNumBlocks()
{
    return s_uNumTextBlocksUsed;
}

const char* Tevra_DebugText::GetBlockText(u32 uIndex)
{
    // Points into the shared store, so it holds only until RenderAll moves the texts or Clear lets
    // them be overwritten.
    return uIndex < s_uNumTextBlocksUsed ? s_acText + s_axBlocks[uIndex].uTextOffset : nullptr;
}

// Reserves nothing: until EndBlock, a second BeginBlock returns the same place. The capacity
// includes the terminator and is not set when null is returned.
char* Tevra_DebugText::BeginBlock(u32& ruCapacity)
{
    if (!TEVRA_VERIFY(s_uNumTextBlocksUsed < TEVRA_DEBUG_TEXT_MAX_BLOCKS,
                      "Error : Exceeded maximum number of debug text blocks (see TEVRA_DEBUG_TEXT_MAX_BLOCKS in "
                      "Tevra_EngineConfiguration.h). You are calling RenderAll() once per frame, right?"))
        return nullptr;
    const s32 iNumCharsRemaining = TEVRA_DEBUG_TEXT_MAX_CHARS - s_iCharsUsed;
    TEVRA_ASSERT(iNumCharsRemaining >= 0, "Sanity check");
    if (!TEVRA_VERIFY(iNumCharsRemaining > 0,
                      "Error : Tevra_DebugText has exceeded max number of characters (see TEVRA_DEBUG_TEXT_MAX_CHARS "
                      "in Tevra_EngineConfiguration.h). You are calling RenderAll() once per frame, right?"))
        return nullptr;
    ruCapacity = static_cast<u32>(iNumCharsRemaining);
    return s_acText + s_iCharsUsed;
}

// Call only after BeginBlock gave a pointer, as the limits are not checked again here. The length
// comes from the text itself, which must be terminated within the capacity.
void Tevra_DebugText::EndBlock(s32 iColumn, s32 iRow, u32 uColour, u32 uFlags, u32)
{
    TEVRA_ASSERT(uColour & 0xff000000, "Did you intend to make a fully alpha'd debug text block?");
    // A frame count of zero becomes one, so plain flags show a block once; 3 << 24 shows it in
    // three calls of RenderAll.
    if ((uFlags >> 24) == 0)
        uFlags |= 1u << 24;
    const u32 uLength = static_cast<u32>(std::strlen(s_acText + s_iCharsUsed));
    s_axBlocks[s_uNumTextBlocksUsed++] = Block{iColumn, iRow, uColour, uFlags, static_cast<u32>(s_iCharsUsed)};
    s_iCharsUsed += static_cast<s32>(uLength) + 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_DebugText::RenderAll
//   Blocks with frames left are added again, in their order, with their texts moved to the front of the store.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_DebugText::RenderAll()
{
    if (s_uNumTextBlocksUsed == 0)
        return;
    // Without a device nothing is drawn, yet the blocks still age and the stores still empty.
    if (Tevra_Platform_Render::HasDevice())
    {
        Tevra_Platform_Render::SetFullScreenViewport();
        // Last to first, so the block added earliest is submitted last.
        for (u32 u = s_uNumTextBlocksUsed; u > 0; --u)
            DrawBlock(s_axBlocks[u - 1]);
        Tevra_Platform_Render::FlushPrimitiveBatches();
    }
    // Survivors are gathered apart, then copied back. If "abc" has one frame left and "de" three,
    // "de" moves from offset 4 to 0 with two frames left, and s_iCharsUsed becomes 3.
    char acKept[TEVRA_DEBUG_TEXT_MAX_CHARS];
    Block axKept[TEVRA_DEBUG_TEXT_MAX_BLOCKS];
    u32 uKept = 0;
    s32 iKeptChars = 0;
    for (u32 u = 0; u < s_uNumTextBlocksUsed; ++u)
    {
        const Block& rxBlock = s_axBlocks[u];
        // A count of one means that this call was the block's last.
        if ((rxBlock.uFlags >> 24) <= 1)
            continue;
        const char* pcText = s_acText + rxBlock.uTextOffset;
        const s32 iBytes = static_cast<s32>(std::strlen(pcText)) + 1;
        std::memcpy(acKept + iKeptChars, pcText, static_cast<std::size_t>(iBytes));
        axKept[uKept++] = Block{rxBlock.iColumn, rxBlock.iRow, rxBlock.uColour, rxBlock.uFlags - (1u << 24),
                                static_cast<u32>(iKeptChars)};
        iKeptChars += iBytes;
    }
    std::memcpy(s_acText, acKept, static_cast<std::size_t>(iKeptChars));
    for (u32 u = 0; u < uKept; ++u)
        s_axBlocks[u] = axKept[u];
    s_uNumTextBlocksUsed = uKept;
    s_iCharsUsed = iKeptChars;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_DebugText_Manager
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// pcText is a heap copy owned by the entry and freed by Remove. fTotal stays fixed as the base for
// the fade.
struct Message
{
    f32 fTotal;
    f32 fLeft;
    char* pcText;
};
Message s_axMessages[Tevra_DebugText_Manager::MAX_MESSAGES];
u32 s_uNumMessages = 0;
} // namespace

void Tevra_DebugText_Manager::Initialise()
{
    Shutdown();
}

void Tevra_DebugText_Manager::Add(const char* pcMessage, f32 fSeconds)
{
    if (!pcMessage)
        return;
    if (!TEVRA_VERIFY(s_uNumMessages < MAX_MESSAGES, "Out of elements in Tevra_DebugText_Manager"))
        return;
    // Copied with its terminator, so the caller's buffer need not outlive the call.
    const std::size_t uBytes = std::strlen(pcMessage) + 1;
    char* pcText = TEVRA_NEW_ARRAY(char, uBytes);
    if (!pcText)
        return;
    std::memcpy(pcText, pcMessage, uBytes);
    // Negative times count as zero; such a message is removed by the next Update before it is
    // printed.
    const f32 fTotal = fSeconds > 0.0f ? fSeconds : 0.0f;
    s_axMessages[s_uNumMessages++] = Message{fTotal, fTotal, pcText};
}

void Tevra_DebugText_Manager::Update()
{
    const f32 fStep = Tevra_Timers::GetGameFrameTime();
    // Backwards, because Remove moves later entries down one place and those have already been
    // visited.
    for (u32 u = s_uNumMessages; u > 0; --u)
    {
        Message& rxMessage = s_axMessages[u - 1];
        rxMessage.fLeft = rxMessage.fLeft > fStep ? rxMessage.fLeft - fStep : 0.0f;
        if (rxMessage.fLeft <= 0.0f)
            Remove(u - 1);
    }
    // Printed from the newest, which takes row 5, with older messages below it.
    s32 iRow = 5;
    for (u32 u = s_uNumMessages; u > 0; --u, ++iRow)
    {
        const Message& rxMessage = s_axMessages[u - 1];
        // Fades with the time left: 1 s of 4 gives 63. The floor of 1 keeps the alpha from
        // reaching zero, which EndBlock asserts against.
        u32 uAlpha = rxMessage.fTotal > 0.0f ? static_cast<u32>(rxMessage.fLeft / rxMessage.fTotal * 255.0f) : 255;
        uAlpha = uAlpha < 1 ? 1 : (uAlpha > 255 ? 255 : uAlpha);
        // The "%s" keeps percent signs in a message from being read as formats. Flags of 0 give a
        // single frame, so each Update has to print again.
        Tevra_DebugText::Print(5, iRow, uAlpha << 24 | 0x00FFFFFF, 0, "%s", static_cast<const char*>(rxMessage.pcText));
    }
}

void Tevra_DebugText_Manager::Remove(u32 uIndex)
{
    if (!TEVRA_VERIFY(uIndex < s_uNumMessages, "iRef out of range"))
        return;
    TEVRA_DELETE_ARRAY(s_axMessages[uIndex].pcText);
    // Closes the gap and keeps the order of age that the rows depend on. Indices above the removed
    // one shift down by one.
    for (u32 u = uIndex + 1; u < s_uNumMessages; ++u)
        s_axMessages[u - 1] = s_axMessages[u];
    --s_uNumMessages;
}

void Tevra_DebugText_Manager::Shutdown()
{
    // Removes from the end, so no entries have to be moved.
    while (s_uNumMessages)
        Remove(s_uNumMessages - 1);
}

u32 Tevra_DebugText_Manager::GetNumMessages()
{
    return s_uNumMessages;
}

const char* Tevra_DebugText_Manager::GetMessageText(u32 uIndex)
{
    // The pointer is the manager's own copy and ends with the message.
    return uIndex < s_uNumMessages ? s_axMessages[uIndex].pcText : nullptr;
}

f32 Tevra_DebugText_Manager::GetMessageTimeLeft(u32 uIndex)
{
    return uIndex < s_uNumMessages ? s_axMessages[uIndex].fLeft : 0.0f;
}
