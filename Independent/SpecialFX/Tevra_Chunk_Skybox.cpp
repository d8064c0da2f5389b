/*
 * Reads a sky box chunk into local values and hands them to Tevra_Skybox only after the whole body
 * has been read, so that a refusal leaves the sky untouched. Process loads the body and Parse
 * walks the fields in file order, each group gated by the chunk's version. The reader's failure
 * state is mostly checked once at the end, not after each field. Objects wait in an ObjectList,
 * which frees them on an early return and gives them up on success.
 */
#include "Independent/SpecialFX/Tevra_Chunk_Skybox.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"

#include <bit>

namespace
{
// The smallest object record: offset, orientation, shape and animation IDs.
constexpr u32 MIN_OBJECT_BYTES = 12 + 36 + 4 + 4;

// Called for version 2 and up only; a version 1 body has no names. Version 3 gives 7 and version 5
// gives 8.
u32 NamesOfVersion(s32 iVersion)
{
    if (iVersion == 2)
        return 6;
    return iVersion <= 4 ? 7u : 8u;
}

// 5 - uName swaps the middle pair: name 2 goes to slot 3 and name 3 to slot 2. Other names keep
// their number.
u32 SlotOfName(s32 iVersion, u32 uName)
{
    if (iVersion <= 5 && (uName == 2 || uName == 3))
        return 5 - uName;
    return uName;
}

// Owns the objects read so far, so that each return from Parse frees those not yet handed to the
// sky.
struct ObjectList
{
    Tevra_Skybox::Object* pxFirst = nullptr;
    ~ObjectList()
    {
        while (pxFirst)
        {
            Tevra_Skybox::Object* pxNext = pxFirst->m_pxNext;
            TEVRA_DELETE(pxFirst);
            pxFirst = pxNext;
        }
    }
};
} // namespace

bool Tevra_Chunk_Skybox::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Skybox chunk could not be read"))
        return true;
    Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
    return true;
}

bool Tevra_Chunk_Skybox::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion >= 1 && iVersion <= TEVRA_CHUNK_SKYBOX_VERSION,
                                    "Unrecognised skybox chunk version %d - refusing it.", static_cast<int>(iVersion)))
        return false;

    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    f32 fRotation = 0.0f;
    char aacNames[Tevra_Skybox::NUM_SLOTS][Tevra_RenderChunk::NAME_CHARS] = {};
    // These three start from the sky's present settings, so a version without the field leaves
    // them as they are: the mirrors before version 6, the extra layers before version 4.
    bool bExtraLayers = Tevra_Skybox::AreExtraLayersEnabled();
    bool bMirrorA = Tevra_Skybox::GetMirrorA();
    bool bMirrorB = Tevra_Skybox::GetMirrorB();
    Tevra_Vector_3 xObjectColour(255.0f, 255.0f, 255.0f);
    ObjectList xObjects;
    if (iVersion >= 2)
    {
        fRotation = xReader.ReadF32();
        for (u32 uName = 0; uName < NamesOfVersion(iVersion); ++uName)
            Tevra_RenderChunk::ReadString(xReader, aacNames[SlotOfName(iVersion, uName)], Tevra_RenderChunk::NAME_CHARS);
        if (iVersion >= 6)
        {
            const u32 uFlags = xReader.ReadU32();
            bExtraLayers = (uFlags & TEVRA_SKYBOX_FLAG_EXTRA_LAYERS) != 0;
            bMirrorA = (uFlags & TEVRA_SKYBOX_FLAG_MIRROR_A) != 0;
            bMirrorB = (uFlags & TEVRA_SKYBOX_FLAG_MIRROR_B) != 0;
        }
        else if (iVersion >= 4)
            bExtraLayers = xReader.ReadU32() != 0;
        if (iVersion >= 7)
        {
            const u32 uCount = xReader.ReadU32();
            // The count is bounded before the loop allocates anything. The smallest record is 56
            // bytes, so 112 bytes left allow at most 2 objects; longer records that still overrun
            // are caught by the reader.
            if (!Tevra_InputRefusal::Verify(!xReader.Failed() && uCount <= xReader.GetRemaining() / MIN_OBJECT_BYTES,
                                            "Skybox objects (%u) run past the chunk - refusing it.", uCount))
                return false;
            // Points at the link to fill next, which appends in file order without walking the
            // list or treating the first object apart.
            Tevra_Skybox::Object** ppxLast = &xObjects.pxFirst;
            for (u32 uObject = 0; uObject < uCount; ++uObject)
            {
                Tevra_Skybox::Object xObject;
                xObject.m_xOffset.x = xReader.ReadF32();
                xObject.m_xOffset.y = xReader.ReadF32();
                xObject.m_xOffset.z = xReader.ReadF32();
                for (f32& rfValue : xObject.m_xOrientation.m)
                    rfValue = xReader.ReadF32();
                xObject.m_uShapeID = xReader.ReadU32();
                xObject.m_uAnimationID = xReader.ReadU32();
                if (xObject.m_uAnimationID != 0)
                    xObject.m_uAnimationWord = xReader.ReadU32();
                if (iVersion >= 9)
                    xObject.m_uFlags = xReader.ReadU32();
                // Tested only after the record's last field, so a dropped object still moves the
                // reader on to the next one. A failed read also lands here, and the check after
                // the body then refuses the chunk.
                if (xReader.Failed() || xObject.m_uShapeID == 0)
                    continue;
                Tevra_Skybox::Object* pxObject = TEVRA_NEW Tevra_Skybox::Object(xObject);
                if (!pxObject)
                    continue;
                *ppxLast = pxObject;
                ppxLast = &pxObject->m_pxNext;
            }
        }
        if (iVersion >= 8)
        {
            xObjectColour.x = xReader.ReadF32();
            xObjectColour.y = xReader.ReadF32();
            xObjectColour.z = xReader.ReadF32();
        }
        if (iVersion >= 10)
        {
            // The string is read although nothing uses it, so a version 10 body that ends before
            // it counts as cut short.
            char acDropped[Tevra_RenderChunk::NAME_CHARS];
            Tevra_RenderChunk::ReadString(xReader, acDropped, sizeof(acDropped));
        }
    }
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Skybox chunk cut short - refusing it."))
        return false;

    // The colour lies in the chunk header, at byte offsets 16, 20 and 24. The words come as raw
    // bits, so they are reinterpreted, not converted: 0x437F0000 becomes 255.0.
    Tevra_Skybox::SetSkyColour(std::bit_cast<f32>(rxHeader.GetWord(16)), std::bit_cast<f32>(rxHeader.GetWord(20)),
                               std::bit_cast<f32>(rxHeader.GetWord(24)));
    Tevra_Skybox::SetRotation(fRotation);
    Tevra_Skybox::SetExtraLayersEnabled(bExtraLayers);
    Tevra_Skybox::SetMirrorA(bMirrorA);
    Tevra_Skybox::SetMirrorB(bMirrorB);
    for (u32 uSlot = 0; uSlot < Tevra_Skybox::NUM_SLOTS; ++uSlot)
        Tevra_Skybox::SetLayerName((bExtraLayers || uSlot < Tevra_Skybox::NUM_FACES) ? aacNames[uSlot] : "", uSlot);
    // A version 1 chunk leaves the object colour alone; versions 2 to 7 set it to the default
    // white.
    if (iVersion >= 2)
        Tevra_Skybox::SetObjectColour(xObjectColour.x, xObjectColour.y, xObjectColour.z);
    // Newest first: the first in the file ends last in the list.
    while (xObjects.pxFirst)
    {
        // The next link is fetched before AddObject takes the object, which may relink it. Moving
        // pxFirst on afterwards keeps the ObjectList destructor from freeing an object the sky now
        // has.
        Tevra_Skybox::Object* pxNext = xObjects.pxFirst->m_pxNext;
        Tevra_Skybox::AddObject(xObjects.pxFirst);
        xObjects.pxFirst = pxNext;
    }
    return true;
}

void Tevra_Chunk_Skybox::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SKYB, &Tevra_Chunk_Skybox::Process);
}
