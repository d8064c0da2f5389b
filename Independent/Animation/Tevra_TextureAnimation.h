#pragma once
// Tevra_TextureAnimation: a material's texture moving over time. A texture animation holds named sequences, each a
// list of timed frames; a frame gives a texture-coordinate offset and texture flags to set and to clear. Materials
// ask for the current frame by the texture animation's name hash, on a playback state of their own (every
// animation instance carries one) or, giving none, on the texture animation's shared default state.
//
// A state's time advances once a frame, by its speed times the frame time, however many materials read it. A
// looping sequence wraps its time, a ping-pong one runs forwards and back (one period is twice the duration), any
// other stops at its end. The server sets the shared state of one texture animation with engine message 81.
//
// The texture animations of a level come from TXAN chunks (Tevra_Chunk_TextureAnimation) and live until the level
// is reset. A sequence of no frames, of a duration that is not above 0, or that blends between frames whose start
// times do not rise, is refused with its chunk.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_2.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

// A playback state.
struct Tevra_TextureAnimationState
{
    f32 m_fTime = 0.0f;      // seconds
    s32 m_iLastFrame = -1;   // the frame counter when the time last advanced
    s32 m_iSequence = 0;
    f32 m_fSpeed = 1.0f;
};

// Engine message 81 (TEVRA_MSG_TEXTUREANIMATION_STATE), the server's change of a shared state, 8 bytes:
//   offset 0  u32  texture animation ID (name hash)
//   offset 4  s16  speed x 100, rounded to the nearest integer
//   offset 6  u8   sequence index
//   offset 7  u8   reserved, 0
struct Tevra_TextureAnimationStateData
{
    static constexpr u32 SIZE = 8;

    u32 m_uTextureAnimationID = 0;
    s16 m_iSpeedPercent = 100;
    u8 m_uSequence = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    // Speed x 100 rounded, held to what 16 bits carry.
    static s16 EncodeSpeed(f32 fSpeed);
};

class Tevra_TextureAnimation
{
public:
    // Sequence flags.
    static constexpr u32 SEQUENCE_LOOP = 0x1;
    static constexpr u32 SEQUENCE_INTERPOLATE = 0x2;
    static constexpr u32 SEQUENCE_RANDOM_OFFSET = 0x4;
    static constexpr u32 SEQUENCE_PING_PONG = 0x8;

    struct Frame
    {
        Tevra_Vector_2 m_xOffset; // u, v
        f32 m_fStart = 0.0f;      // normalised start within the sequence
        u32 m_uSetFlags = 0;
        u32 m_uClearFlags = 0;
    };

    struct Sequence
    {
        u32 m_uNumberOfFrames = 0;
        Frame* m_pxFrames = nullptr;
        f32 m_fDuration = 1.0f;
        u32 m_uFlags = 0;
    };

    Tevra_TextureAnimation() = default;
    ~Tevra_TextureAnimation();
    Tevra_TextureAnimation(const Tevra_TextureAnimation&) = delete;
    Tevra_TextureAnimation& operator=(const Tevra_TextureAnimation&) = delete;

    // ---- The system: every texture animation of the level, by name hash ----
    // The registry takes the texture animation; false (not taken) when its name hash is registered already.
    static bool Add(Tevra_TextureAnimation* pxTextureAnimation);
    static Tevra_TextureAnimation* Find(u32 uNameHash);
    static u32 GetNumberOfTextureAnimations();
    // Frees every texture animation (per level and at shut-down).
    static void Reset();
    static void Shutdown();

    // The current frame's offset: false when the ID is 0, names no texture animation, or the frame cannot be
    // evaluated. pxState null: the shared default state.
    static bool GetFrameOffset(u32 uTextureAnimationID, Tevra_TextureAnimationState* pxState,
                               Tevra_Vector_2& rxOffset);
    // The flags with the current frame's set-flags added and its clear-flags removed; unchanged when the frame
    // cannot be evaluated.
    static void GetFrameFlags(u32 uTextureAnimationID, Tevra_TextureAnimationState* pxState, u32& ruTextureFlags);
    // A new sequence restarts the time.
    static void SetSequence(Tevra_TextureAnimationState& rxState, s32 iSequence);
    // Engine message 81; any other message is reported. A message of another size, or naming a sequence the
    // texture animation lacks, is refused with a report; one naming no texture animation is passed over.
    static bool HandleMessage(Tevra_Message* pxMessage);

    // Takes over sequences made with TEVRA_NEW_ARRAY (the count and the array).
    void SetSequences(u32 uNumberOfSequences, Sequence* pxSequences);

    Tevra_String m_xName;
    u32 m_uNameHash = 0;
    u32 m_uNumberOfSequences = 0;
    Sequence* m_pxSequences = nullptr;
    Tevra_TextureAnimationState m_xDefaultState;

private:
    struct Result
    {
        Tevra_Vector_2 m_xOffset;
        u32 m_uSetFlags = 0;
        u32 m_uClearFlags = 0;
    };

    // The frame of the state now (the state advanced once this frame); false when it cannot be evaluated.
    bool Evaluate(Tevra_TextureAnimationState& rxState, Result& rxResult);
    static bool EvaluateCached(u32 uTextureAnimationID, Tevra_TextureAnimationState* pxState, Result& rxResult);
};
