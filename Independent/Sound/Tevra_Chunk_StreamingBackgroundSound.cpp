/*
 * Turns the body of a background sound chunk into the sounds, box tree and default sound of
 * Tevra_StreamingBackgroundSound_System. Process checks the header and reads the body, Parse
 * builds a Contents from it, and only a Contents that passed whole is handed to the system. Parse
 * reads strictly in body order through one record reader, as names vary in length and nothing
 * tells where the next sound starts. The system's own register functions stand here too and tie
 * Process to the chunk ID.
 */
#include "Independent/Sound/Tevra_Chunk_StreamingBackgroundSound.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Sound/Tevra_Chunk_String.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

#include <bit>
#include <cmath>
#include <utility>

namespace
{
constexpr u32 TEVRA_CHUNK_SBSN = Tevra_MakeChunkID("SBSN");
// The smallest box sound: volume, two boxes and an empty name.
constexpr u32 MIN_SOUND_BYTES = 4 * (1 + 12 + 1);

// Values lie in pairs per axis, not as one minimum corner and one maximum corner. Nothing is
// checked here; AmbientReadSound judges the box once the record is read.
void AmbientReadBox(Tevra_RecordReader& rxReader, Tevra_BoundingBox& rxBox)
{
    rxBox.MinX = rxReader.ReadF32();
    rxBox.MaxX = rxReader.ReadF32();
    rxBox.MinY = rxReader.ReadF32();
    rxBox.MaxY = rxReader.ReadF32();
    rxBox.MinZ = rxReader.ReadF32();
    rxBox.MaxZ = rxReader.ReadF32();
}

// The finite test comes first because an axis from minus to plus infinity would pass the
// comparisons. Equal limits pass, so a flat box is accepted.
bool AmbientIsBoxGood(const Tevra_BoundingBox& xBox)
{
    const f32 afValues[6] = {xBox.MinX, xBox.MaxX, xBox.MinY, xBox.MaxY, xBox.MinZ, xBox.MaxZ};
    for (f32 fValue : afValues)
        if (!std::isfinite(fValue))
            return false;
    return xBox.MinX <= xBox.MaxX && xBox.MinY <= xBox.MaxY && xBox.MinZ <= xBox.MaxZ;
}

// Faces may touch: an inner box equal to its outer box passes.
bool AmbientContains(const Tevra_BoundingBox& xOuter, const Tevra_BoundingBox& xInner)
{
    return xOuter.MinX <= xInner.MinX && xInner.MaxX <= xOuter.MaxX && xOuter.MinY <= xInner.MinY &&
           xInner.MaxY <= xOuter.MaxY && xOuter.MinZ <= xInner.MinZ && xInner.MaxZ <= xOuter.MaxZ;
}

// Reads every field first and judges them together at the end, so a record cut short and one with
// bad values both give false.
bool AmbientReadSound(Tevra_RecordReader& rxReader, s32 iVersion, Tevra_StreamingBackgroundSound& rxSound)
{
    // These four bytes come before the volume, so without the skip every later field would be read
    // one word off.
    if (iVersion == 0)
        rxReader.Skip(4);
    rxSound.m_fVolume = rxReader.ReadF32();
    AmbientReadBox(rxReader, rxSound.m_xInnerBox);
    AmbientReadBox(rxReader, rxSound.m_xOuterBox);
    // For older versions the rotation keeps the value the sound was constructed with.
    if (iVersion >= 2)
    {
        rxSound.m_xRotation.x = rxReader.ReadF32();
        rxSound.m_xRotation.y = rxReader.ReadF32();
        rxSound.m_xRotation.z = rxReader.ReadF32();
        rxSound.m_xRotation.w = rxReader.ReadF32();
    }
    rxSound.m_xName = Tevra_Chunk_ReadPaddedString(rxReader);
    // Hash 0 stands for a sound without a name.
    rxSound.m_uNameHash = rxSound.m_xName.empty() ? 0 : Tevra_HashName(rxSound.m_xName.c_str());
    const Tevra_Quat& rxQ = rxSound.m_xRotation;
    return !rxReader.Failed() && std::isfinite(rxSound.m_fVolume) && rxSound.m_fVolume >= 0.0f &&
           AmbientIsBoxGood(rxSound.m_xInnerBox) && AmbientIsBoxGood(rxSound.m_xOuterBox) &&
           AmbientContains(rxSound.m_xOuterBox, rxSound.m_xInnerBox) && std::isfinite(rxQ.x) && std::isfinite(rxQ.y) &&
           std::isfinite(rxQ.z) && std::isfinite(rxQ.w);
}
} // namespace

bool Tevra_Chunk_StreamingBackgroundSound::Parse(s32 iVersion, u32 uSoundCount, const u8* pucBody, u32 uBodyBytes,
                                                 Contents& rxContents)
{
    // Resetting only drops the tree pointer, so a caller that reuses a Contents must have taken
    // its earlier tree first.
    rxContents = Contents{};
    // Checked before the resize, so a false count cannot ask for a huge array. The product needs
    // 64 bits: 100,000,000 sounds x 56 bytes is 5,600,000,000, which would wrap to 1,305,032,704
    // in 32 bits.
    if (!Tevra_InputRefusal::Verify(uSoundCount <= Tevra_AABB_Tree::MAX_OBJECTS &&
                                        static_cast<u64>(uSoundCount) * MIN_SOUND_BYTES <= uBodyBytes,
                                    "Background sound chunk holds more sounds than its body."))
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    rxContents.xDefaultName = Tevra_Chunk_ReadPaddedString(xReader);
    rxContents.xSounds.resize(uSoundCount);
    for (u32 u = 0; u < uSoundCount; ++u)
        if (!Tevra_InputRefusal::Verify(AmbientReadSound(xReader, iVersion, rxContents.xSounds[u]),
                                        "Background sound %u is damaged.", static_cast<unsigned>(u)))
        {
            rxContents = Contents{};
            return false;
        }
    // Needed for a count of 0, where no sound's check has looked at the reader and a broken
    // default name would pass.
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Background sound chunk is damaged."))
    {
        rxContents = Contents{};
        return false;
    }
    // Without sounds the body has no tree, so a null pxTree is valid here.
    if (uSoundCount == 0)
        return true;
    const u64 uTreeBytes = Tevra_AABB_Tree::GetRawBytes(uSoundCount);
    // The size is compared in 64 bits before it is narrowed. By the layout in the header, 3 sounds
    // need 24 + 2 x 12 = 48 bytes.
    const u8* pucTree = uTreeBytes <= xReader.GetRemaining() ? xReader.ReadSpan(static_cast<u32>(uTreeBytes)) : nullptr;
    rxContents.pxTree = pucTree ? Tevra_AABB_Tree::Load(Tevra_AABB_Tree::SCHEMA_VERSION, pucTree,
                                                        static_cast<u32>(uTreeBytes), uSoundCount)
                                : nullptr;
    if (!Tevra_InputRefusal::Verify(rxContents.pxTree != nullptr, "Background sound tree is damaged."))
    {
        rxContents = Contents{};
        return false;
    }
    return true;
}

// Returns false for an unknown version, sounds already loaded or an unreadable body. Damaged
// values in a body that was read give true, with nothing loaded.
bool Tevra_Chunk_StreamingBackgroundSound::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 iVersion = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= TEVRA_CHUNK_STREAMINGBACKGROUNDSOUND_VERSION,
                                    "Unknown chunk version") ||
        !Tevra_InputRefusal::Verify(Tevra_StreamingBackgroundSound_System::GetNumberOfSounds() == 0,
                                    "Background sounds already loaded"))
        return false;
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Background sounds could not be read"))
        return false;
    // The header word holds the bits of a float, so it is reinterpreted, not converted.
    const f32 fDefaultVolume = std::bit_cast<f32>(rxHeader.GetWord(24));
    if (!Tevra_InputRefusal::Verify(std::isfinite(fDefaultVolume) && fDefaultVolume >= 0.0f,
                                    "Background sound default volume is damaged."))
        return true;
    Contents xContents;
    if (!Parse(iVersion, rxHeader.GetWord(16), xBody.GetBytes(), xBody.GetSize(), xContents))
        return true;
    // Contents does not delete its tree, so the pointer passed on outlives this function.
    Tevra_StreamingBackgroundSound_System::LoadSounds(std::move(xContents.xSounds), xContents.pxTree);
    Tevra_StreamingBackgroundSound_System::SetDefaultSound(xContents.xDefaultName.c_str(), fDefaultVolume);
    // Before version 3 this word does not hold the ambient flags, so it is ignored.
    Tevra_StreamingBackgroundSound_System::SetAmbientFlags(iVersion >= 3 ? rxHeader.GetWord(20) : 0);
    return true;
}

void Tevra_StreamingBackgroundSound_System::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SBSN, &Tevra_Chunk_StreamingBackgroundSound::Process);
}

void Tevra_StreamingBackgroundSound_System::UnregisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SBSN, nullptr);
}
