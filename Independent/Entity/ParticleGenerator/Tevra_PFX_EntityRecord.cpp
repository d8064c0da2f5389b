/*
 * Reads a placed effect's record in any version from 0 to the current one and writes the current
 * one. Each version test decides whether a field is present in the stream, so the order of the
 * reads is the format itself. Fields are filled directly, so after a failed Read the record may be
 * partly overwritten and should not be used.
 */
#include "Independent/Entity/ParticleGenerator/Tevra_PFX_EntityRecord.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>

namespace
{
constexpr s32 PFX_RECORD_OLDEST_PACKED = 5; // the first version with a packed orientation
constexpr s32 PFX_RECORD_FIRST_VOLUME = 2;
constexpr s32 PFX_RECORD_FIRST_OPTION_A = 4;
} // namespace

bool Tevra_PFX_EntityRecord::Read(Tevra_Chunk_Stream& rxStream, u32 uGuid)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxStream, 0, CURRENT_VERSION, iVersion, "Unknown particle effect entity version"))
        return false;
    rxStream >> m_xPosition;
    if (iVersion >= PFX_RECORD_OLDEST_PACKED)
    {
        u32 uPacked = 0;
        rxStream >> uPacked;
        Tevra_Quat xRotation;
        // Version 5 packs the rotation differently from later ones, though both take one 32-bit
        // word; older records hold a whole matrix.
        if (iVersion == PFX_RECORD_OLDEST_PACKED)
            xRotation.Decompress(uPacked);
        else
            xRotation.Decompress32(uPacked);
        xRotation.ToMatrix(m_xOrientation);
    }
    else
        rxStream >> m_xOrientation;
    rxStream >> m_uTemplateHash >> m_axVectors[0] >> m_axVectors[1];
    m_fStartAge = 0.0f;
    if (iVersion == CURRENT_VERSION)
        rxStream >> m_fStartAge;
    m_uFlags = 0;
    // Version 0 has no flags word, so its effect begins inactive.
    if (iVersion > 0)
        rxStream >> m_uFlags;
    // Versions 1 to 3 have a flags word, but this bit is not taken from them.
    if (iVersion < PFX_RECORD_FIRST_OPTION_A)
        m_uFlags &= ~u32(FLAG_OPTION_A);
    m_bHasVolume = iVersion >= PFX_RECORD_FIRST_VOLUME;
    m_xVolume = Tevra_PFX_Volume();
    if (m_bHasVolume)
        m_xVolume.Read(rxStream);
    // One check after the last read covers the whole record.
    if (Tevra_EntityRecord::IsRefused(rxStream))
        return false;
    // The finite test is needed because a NaN would pass the comparison with 0.
    if (!std::isfinite(m_fStartAge) || m_fStartAge < 0.0f)
    {
        Tevra_InputRefusal::Report("particle effect entity %u: its start age is not a time", static_cast<unsigned>(uGuid));
        Tevra_EntityRecord::Refuse(rxStream);
        return false;
    }
    return true;
}

void Tevra_PFX_EntityRecord::Write(Tevra_Chunk_Stream& rxStream) const
{
    // A matrix from an older record need not be a pure rotation: its nearest unit quaternion is kept.
    Tevra_Quat xRotation;
    xRotation.FromMatrix(m_xOrientation);
    // A matrix too large or too small to normalise (its length overflows or underflows) gives the identity.
    const bool bNormalised = xRotation.Normalise() > 0.0f;
    const f32 fLengthSquared = xRotation.Dot(xRotation);
    // A NaN length fails both comparisons and so also gives the identity.
    if (!bNormalised || !(fLengthSquared > 0.999f && fLengthSquared < 1.001f))
        xRotation.SetIdentity();
    // The order must match what Read expects for the current version, with the volume last.
    rxStream << CURRENT_VERSION << m_xPosition << xRotation.Compress32() << m_uTemplateHash << m_axVectors[0]
             << m_axVectors[1] << m_fStartAge << m_uFlags;
    m_xVolume.Write(rxStream);
}
