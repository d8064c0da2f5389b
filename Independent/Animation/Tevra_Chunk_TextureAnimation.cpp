/*
 * Turns one texture-animation chunk into a registered Tevra_TextureAnimation. The file-handle form
 * of Process names the body form as the handler that does the parsing. That one reads the name and
 * looks up its hash before it allocates an animation, then lets ReadSequence fill the sequences in
 * stored order. Registration comes last, so a chunk refused midway leaves no entry behind.
 */
#include "Independent/Animation/Tevra_Chunk_TextureAnimation.h"

#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// Equal lengths turn the prefix test into a comparison of the whole name. Two empty names match
// without their text being looked at.
bool SameNameIgnoringCase(const Tevra_String& rxA, const Tevra_String& rxB)
{
    return rxA.GetLength() == rxB.GetLength() &&
           (rxA.GetLength() == 0 || Tevra_String::StartsWith(rxA.GetText(), rxB.GetText(), true));
}

// One sequence after its duration and flags: the frames, checked as the evaluation needs them.
bool ReadSequence(Tevra_Chunk_HierarchyReader& rxReader, s32 iVersion, Tevra_TextureAnimation::Sequence& rxSequence)
{
    s32 iFrames = 0;
    rxReader >> rxSequence.m_fDuration >> rxSequence.m_uFlags >> iFrames;
    if (rxReader.HasFailed())
    {
        rxReader.ReportCutShort();
        return false;
    }
    // A NaN duration fails the comparison with 0 and an infinite one exceeds the upper bound, so
    // neither gets through.
    if (!Tevra_InputRefusal::Verify(iFrames > 0, "Texture animation sequences should contain at least one frame") ||
        !Tevra_InputRefusal::Verify(rxSequence.m_fDuration > 0.0f && rxSequence.m_fDuration <= 3.4e38f,
                                    "Texture animation sequences need a duration above 0 - refusing the chunk."))
        return false;
    // Records before the flags version lack the two flag words. This size has to match what the
    // loop below reads, since the count is checked against it before it sizes the allocation.
    const u32 uFrameBytes = iVersion >= TEVRA_CHUNK_TEXTUREANIMATION_FLAGS_VERSION ? TEVRA_CHUNK_TXAN_FRAME_BYTES
                                                                                   : TEVRA_CHUNK_TXAN_OLD_FRAME_BYTES;
    if (!rxReader.CheckCount(iFrames, uFrameBytes, "frame count"))
        return false;
    const u32 uFrames = static_cast<u32>(iFrames);
    rxSequence.m_pxFrames = TEVRA_NEW_ARRAY(Tevra_TextureAnimation::Frame, uFrames);
    if (!rxSequence.m_pxFrames)
        return false;
    rxSequence.m_uNumberOfFrames = uFrames;
    // With starts 0.0, 0.5, 0.5 a blended sequence is refused at u = 2, where the gap is 0. The
    // first frame has no predecessor to compare with, and sequences without the blend flag are not
    // checked for order.
    for (u32 u = 0; u < uFrames; ++u)
    {
        Tevra_TextureAnimation::Frame& rxFrame = rxSequence.m_pxFrames[u];
        rxReader >> rxFrame.m_xOffset.x >> rxFrame.m_xOffset.y >> rxFrame.m_fStart;
        // The words are consumed even for a version whose flags are cleared next, so that the
        // following frame is read from the right place.
        if (iVersion >= TEVRA_CHUNK_TEXTUREANIMATION_FLAGS_VERSION)
            rxReader >> rxFrame.m_uSetFlags >> rxFrame.m_uClearFlags;
        // Version 1 stores the words without meaning.
        if (iVersion < TEVRA_CHUNK_TEXTUREANIMATION_VERSION)
            rxFrame.m_uSetFlags = rxFrame.m_uClearFlags = 0;
        // Blending between two frames divides by the time between their starts.
        if (u > 0 && (rxSequence.m_uFlags & Tevra_TextureAnimation::SEQUENCE_INTERPOLATE) &&
            !Tevra_InputRefusal::Verify(rxFrame.m_fStart > rxSequence.m_pxFrames[u - 1].m_fStart,
                                        "Blended texture animation frames must start at rising times - refusing the chunk."))
            return false;
    }
    return true;
}
} // namespace

bool Tevra_Chunk_TextureAnimation::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_TextureAnimation::Process>(rxHeader, iFileHandle);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_TextureAnimation::Process (TXAN)
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_TextureAnimation::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_TEXTUREANIMATION_VERSION, "Unknown chunk version");
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_TXAN, pucBody, uBodyBytes);
    Tevra_String xName;
    xReader >> xName;
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    const u32 uNameHash = Tevra_HashName(xName.GetText());
    // A hash already registered ends the load either way; the check inside only tells a repeated
    // name from two different names that collide.
    if (const Tevra_TextureAnimation* pxExisting = Tevra_TextureAnimation::Find(uNameHash))
    {
        Tevra_InputRefusal::Verify(SameNameIgnoringCase(pxExisting->m_xName, xName),
                                   "Texture animations '%s' and '%s' share the same hash ID.\nOne of these will need to have their names changed.",
                                   pxExisting->m_xName.GetTextOrEmpty(), xName.GetTextOrEmpty());
        return false;
    }
    s32 iSequences = 0;
    xReader >> iSequences;
    if (!xReader.CheckCount(iSequences, TEVRA_CHUNK_TXAN_SEQUENCE_BYTES, "sequence count"))
        return false;

    Tevra_TextureAnimation* pxTextureAnimation = TEVRA_NEW Tevra_TextureAnimation();
    if (!pxTextureAnimation)
        return false;
    pxTextureAnimation->m_xName = xName;
    pxTextureAnimation->m_uNameHash = uNameHash;
    bool bRead = true;
    if (iSequences > 0)
    {
        // The array goes to the animation before it is filled, so a sequence refused midway is
        // left to the one delete below. The loop goes on writing through pxSequences, so
        // SetSequences has to keep this very array.
        Tevra_TextureAnimation::Sequence* pxSequences =
            TEVRA_NEW_ARRAY(Tevra_TextureAnimation::Sequence, static_cast<u32>(iSequences));
        bRead = pxSequences != nullptr;
        if (bRead)
            pxTextureAnimation->SetSequences(static_cast<u32>(iSequences), pxSequences);
        for (s32 i = 0; bRead && i < iSequences; ++i)
            bRead = ReadSequence(xReader, Version, pxSequences[i]);
    }
    // Finish runs only when every sequence was read, and Add only after Finish has passed. Until
    // Add succeeds the animation belongs to this function, hence the delete.
    if (!bRead || !xReader.Finish() || !Tevra_TextureAnimation::Add(pxTextureAnimation))
    {
        TEVRA_DELETE(pxTextureAnimation);
        return false;
    }
    return true;
}
