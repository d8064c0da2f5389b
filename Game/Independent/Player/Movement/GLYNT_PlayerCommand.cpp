/*
 * Turns control values into the small integers of a movement command and carries them over two
 * wire forms. The setters quantise floats; Write and Read move the signed fields as raw bits,
 * while Pack and Unpack shift them to unsigned values. Neither form carries tags, so each reader
 * must take the fields in exactly its writer's order.
 */
#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
using Tevra_Maths::PI;

// x scaled and truncated toward zero; NaN gives 0. The caller has checked the range.
s32 Truncate(f32 fValue)
{
    return fValue == fValue ? static_cast<s32>(fValue) : 0;
}

// The setters clamp after their report, so that a float out of range never reaches an integer conversion.
f32 Clamp(f32 fValue, f32 fLimit)
{
    // NaN is unequal to itself; both comparisons below would be false for it and let it through
    // unchanged.
    if (!(fValue == fValue))
        return 0.0f;
    return fValue < -fLimit ? -fLimit : (fValue > fLimit ? fLimit : fValue);
}
} // namespace

void GLYNT_PlayerCommand::SetFrameTime(f32 fSeconds)
{
    // NaN fails this comparison too and is stored as 0.
    if (!TEVRA_VERIFY(fSeconds >= 0.0f, "negative frame time"))
        fSeconds = 0.0f;
    const f32 fMilliseconds = fSeconds * 1000.0f;
    // The limit is 256 rather than 255 because truncation still brings 255.9 down to 255, which
    // fits the byte.
    if (fMilliseconds >= static_cast<f32>(MAX_FRAME_TIME_MS + 1))
    {
        TEVRA_ASSERT_FORMATTED(false, ("frame time too long for packing, will clamp to %ums",
                                       static_cast<unsigned>(MAX_FRAME_TIME_MS)));
        m_uFrameTime = static_cast<u8>(MAX_FRAME_TIME_MS);
        return;
    }
    m_uFrameTime = static_cast<u8>(Truncate(fMilliseconds));
}

void GLYNT_PlayerCommand::SetWalk(f32 fWalk)
{
    TEVRA_ASSERT(fWalk >= -1.0f && fWalk <= 1.0f, "walk axis too big");
    // A walk of 0.5 gives 63.5, stored as 63, and GetWalk returns about 0.496. Full deflection
    // gives 127 or -127, so the setter never stores -128.
    m_iWalk = static_cast<s8>(Truncate(Clamp(fWalk, 1.0f) * 127.0f));
}

void GLYNT_PlayerCommand::SetStrafe(f32 fStrafe)
{
    TEVRA_ASSERT(fStrafe >= -1.0f && fStrafe <= 1.0f, "strafe axis too big");
    m_iStrafe = static_cast<s8>(Truncate(Clamp(fStrafe, 1.0f) * 127.0f));
}

void GLYNT_PlayerCommand::SetOrientX(f32 fPitch)
{
    TEVRA_ASSERT(fPitch >= -fGLYNT_PLAYER_MAX_ORIENT_X && fPitch <= fGLYNT_PLAYER_MAX_ORIENT_X, "orient x out of range");
    m_iOrientX = static_cast<s8>(Truncate(Clamp(fPitch, fGLYNT_PLAYER_MAX_ORIENT_X) / fGLYNT_PLAYER_MAX_ORIENT_X * 127.0f));
}

void GLYNT_PlayerCommand::SetOrientY(f32 fYaw)
{
    TEVRA_ASSERT(fYaw >= -PI && fYaw <= PI, "orient Y not in range -180,180");
    m_iOrientY = static_cast<s16>(Truncate(Clamp(fYaw, PI) / PI * 32767.0f));
}

f32 GLYNT_PlayerCommand::GetOrientY() const
{
    return static_cast<f32>(m_iOrientY) * 3.0518509e-05f * PI;
}

bool GLYNT_PlayerCommand::Read(Tevra_RecordReader& rxReader)
{
    m_uFrameTime = rxReader.ReadU8();
    m_iWalk = static_cast<s8>(rxReader.ReadU8());
    m_iStrafe = static_cast<s8>(rxReader.ReadU8());
    m_iOrientX = static_cast<s8>(rxReader.ReadU8());
    m_iOrientY = static_cast<s16>(rxReader.ReadU16());
    m_uButtons = rxReader.ReadU16();
    // Unlike Unpack, a failed Read does not reset the command, so its fields must not be used
    // after false.
    return !rxReader.Failed();
}

void GLYNT_PlayerCommand::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_uFrameTime);
    rxWriter.WriteU8(static_cast<u8>(m_iWalk));
    rxWriter.WriteU8(static_cast<u8>(m_iStrafe));
    rxWriter.WriteU8(static_cast<u8>(m_iOrientX));
    rxWriter.WriteS16(m_iOrientY);
    rxWriter.WriteU16(m_uButtons);
}

void GLYNT_PlayerCommand::Pack(Tevra_BitPacker& rxPacker) const
{
    rxPacker.Pack(m_uFrameTime, NumBits_FrameTime);
    // Adding 128 maps -128..127 onto 0..255, so no sign bits spill into neighbouring fields: 63
    // travels as 191, and Unpack subtracts 128 again.
    rxPacker.Pack(static_cast<u32>(m_iWalk + 128), 8);
    rxPacker.Pack(static_cast<u32>(m_iStrafe + 128), 8);
    rxPacker.Pack(static_cast<u32>(m_iOrientX + 128), 8);
    rxPacker.Pack(static_cast<u32>(m_iOrientY + 32768), 16);
    // The BUTTON_* flags end at bit 5 and fit. A flag above bit 7 would survive Write but be lost
    // here.
    rxPacker.Pack(m_uButtons & 0xFFu, 8);
}

bool GLYNT_PlayerCommand::Unpack(Tevra_BitUnpacker& rxUnpacker)
{
    // Checking all 56 bits first means that no command is left half filled.
    if (rxUnpacker.GetNumBitsRemaining() < PACKED_BITS)
    {
        *this = GLYNT_PlayerCommand();
        return false;
    }
    m_uFrameTime = static_cast<u8>(rxUnpacker.Unpack(NumBits_FrameTime));
    m_iWalk = static_cast<s8>(static_cast<s32>(rxUnpacker.Unpack(8)) - 128);
    m_iStrafe = static_cast<s8>(static_cast<s32>(rxUnpacker.Unpack(8)) - 128);
    m_iOrientX = static_cast<s8>(static_cast<s32>(rxUnpacker.Unpack(8)) - 128);
    m_iOrientY = static_cast<s16>(static_cast<s32>(rxUnpacker.Unpack(16)) - 32768);
    m_uButtons = static_cast<u16>(rxUnpacker.Unpack(8));
    return true;
}
