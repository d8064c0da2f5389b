// The level's ambience: the SBSN chunk's body (the first two words of the input are its version and sound count).
// A damaged body is refused whole; what is loaded must then answer weights in 0..1 at any point and keep the
// box tree's objects inside the sound list.

#include "FuzzSupport.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Sound/Tevra_Chunk_StreamingBackgroundSound.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize < 8 || uSize > 0x10000)
        return 0;
    Tevra_RecordReader xHeader(pucData, 8);
    const s32 iVersion = xHeader.ReadS32() & 3;
    const u32 uCount = xHeader.ReadU32() & 0xFF;
    Tevra_Chunk_StreamingBackgroundSound::Contents xContents;
    if (!Tevra_Chunk_StreamingBackgroundSound::Parse(iVersion, uCount, pucData + 8, static_cast<u32>(uSize - 8),
                                                     xContents))
        return 0;
    FuzzSupport::Check(xContents.xSounds.size() == uCount && (uCount == 0) == (xContents.pxTree == nullptr));
    for (const Tevra_StreamingBackgroundSound& rxSound : xContents.xSounds)
    {
        const Tevra_BoundingBox& rxOuter = rxSound.m_xOuterBox;
        for (const Tevra_Vector_3& rxAt : {rxOuter.GetCentre(), Tevra_Vector_3(rxOuter.MinX, rxOuter.MinY, rxOuter.MinZ),
                                           Tevra_Vector_3(rxOuter.MaxX + 1.0f, rxOuter.MaxY, rxOuter.MaxZ)})
        {
            const f32 fWeight = Tevra_StreamingBackgroundSound_System::GetWeight(rxSound, rxAt);
            FuzzSupport::Check(!(fWeight < 0.0f) && !(fWeight > 1.0f));
        }
    }
    if (xContents.pxTree)
    {
        u32 auSeen[2] = {0, uCount};
        xContents.pxTree->Query(
            xContents.pxTree->GetRootBox(),
            [](u32 uObject, void* pUser) {
                FuzzSupport::Check(uObject < (static_cast<u32*>(pUser))[1]);
                ++static_cast<u32*>(pUser)[0];
                return true;
            },
            auSeen);
        TEVRA_DELETE(xContents.pxTree);
    }
    return 0;
}
