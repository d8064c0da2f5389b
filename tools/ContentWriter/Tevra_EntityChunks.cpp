/*
 * Writes entity records, wired message blocks and delayed messages as chunks, and builds the
 * physical-object bytes that go inside an entity record. The three chunk functions each open a
 * chunk on the caller's writer, fill it and close it. AppendPhysicalObjectRecord works on a plain
 * byte vector instead, so it has to run before that vector is handed to WriteEntity.
 */
#include "tools/ContentWriter/Tevra_EntityChunks.h"

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Matrix.h"

namespace Tevra_EntityChunks
{
void WriteEntity(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClassification, const std::vector<u8>& xRecord,
                 bool bExtensionData, s32 iVersion)
{
    // The flag only marks the class word; extension bytes must already stand at the front of
    // xRecord.
    rxWriter.BeginChunk(TEVRA_CHUNK_ENTI, iVersion, 0,
                        {uGuid, Tevra_MakeEntityClassWord(uClassification, bExtensionData)});
    rxWriter.WriteBytes(xRecord.data(), xRecord.size());
    rxWriter.EndChunk();
}

void WriteStaticMessages(Tevra_ChunkWriter& rxWriter, u32 uSet, const std::vector<std::vector<StaticMessage>>& xBlocks,
                         u32 uFormat, bool bPadCounts, bool bReservedWords)
{
    // Bit 16 tells the reader of count padding, so format 4 with padding gives 0x10004.
    const u32 uVersionWord = (uFormat & TEVRA_CHUNK_STATICMESSAGES_VERSION_MASK) | (bPadCounts ? 1u << 16 : 0u);
    const s32 iFlags = bReservedWords ? TEVRA_CHUNK_STATICMESSAGES_FLAG_RESERVED : 0;
    const u32 uNumBlocks = static_cast<u32>(xBlocks.size());
    rxWriter.BeginChunk(TEVRA_CHUNK_SMSG, static_cast<s32>(uVersionWord), iFlags, {uNumBlocks});
    if (uFormat >= TEVRA_CHUNK_STATICMESSAGES_SET_VERSION)
        rxWriter.WriteU32(uSet);
    // All counts come before the first message, one byte each, so a block can hold at most 255
    // messages.
    for (const std::vector<StaticMessage>& rxBlock : xBlocks)
        rxWriter.WriteU8(static_cast<u8>(rxBlock.size()));
    // Six blocks take 2 filler bytes; the outer % 4 keeps a multiple of four from gaining 4 more.
    if (bPadCounts)
        rxWriter.WriteFill((4 - uNumBlocks % 4) % 4);
    for (const std::vector<StaticMessage>& rxBlock : xBlocks)
    {
        for (const StaticMessage& rxMessage : rxBlock)
        {
            rxWriter.WriteU16(rxMessage.uMessageId);
            // Format 0 carries no data: the size is 0 and the message ends after uTo, whatever
            // xData holds.
            rxWriter.WriteU16(uFormat == 0 ? 0 : static_cast<u16>(rxMessage.xData.size()));
            rxWriter.WriteU32(rxMessage.uTo);
            if (uFormat == 0)
                continue;
            if (uFormat >= TEVRA_CHUNK_STATICMESSAGES_DELAY_VERSION)
                rxWriter.WriteF32(rxMessage.fDelay);
            if (uFormat >= TEVRA_CHUNK_STATICMESSAGES_RESERVED_VERSION && bReservedWords)
                rxWriter.WriteU32(0);
            rxWriter.WriteBytes(rxMessage.xData.data(), rxMessage.xData.size());
            // The size written earlier leaves this padding out: 5 data bytes are stored as size 5,
            // then 3 filler bytes follow.
            rxWriter.WriteFill((4 - rxMessage.xData.size() % 4) % 4);
        }
    }
    rxWriter.EndChunk();
}

void WriteStaticMessageState(Tevra_ChunkWriter& rxWriter, const std::vector<DelayedMessage>& xMessages, s32 iVersion,
                             s64 iCount)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_SMGM, iVersion, 0);
    // An iCount of 0 or more changes only this word; every entry is still written.
    rxWriter.WriteU32(iCount < 0 ? static_cast<u32>(xMessages.size()) : static_cast<u32>(iCount));
    for (const DelayedMessage& rxMessage : xMessages)
    {
        rxWriter.WriteU16(rxMessage.uBlockId);
        rxWriter.WriteU16(rxMessage.uMessageIndex);
        rxWriter.WriteF32(rxMessage.fSecondsLeft);
        rxWriter.WriteU32(rxMessage.uSender);
    }
    rxWriter.EndChunk();
}
void AppendPhysicalObjectRecord(std::vector<u8>& rxRecord, const Tevra_PhysicalObjectRecord& xObject, s32 iVersion)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(iVersion);
    Tevra_Quat xOrientation = xObject.m_xOrientation;
    if (iVersion == 9 || iVersion == 10)
    {
        Tevra_Matrix xMatrix;
        xOrientation.ToMatrix(xMatrix);
        Tevra_Euler_3 xEuler;
        xEuler.SetFromMatrix(xMatrix);
        // The quaternion merely carries four floats from here on, so one field list serves every
        // version.
        xOrientation = Tevra_Quat(xEuler.x, xEuler.y, xEuler.z, 0.0f);
    }
    // For version 9, 0x00030005 becomes 0x0305; bits 8 to 15 are masked away.
    const u32 uFlags = iVersion == 9 ? ((xObject.m_uObjectFlags >> 8) & ~0xFFu) | (xObject.m_uObjectFlags & 0xFFu)
                                     : xObject.m_uObjectFlags;
    for (f32 fValue : {xObject.m_xPosition.x, xObject.m_xPosition.y, xObject.m_xPosition.z, xOrientation.x,
                       xOrientation.y, xOrientation.z, xOrientation.w, xObject.m_fHealth})
        xWriter.WriteF32(fValue);
    for (u32 uValue : {xObject.m_uShapeID, xObject.m_uSkinID, xObject.m_uAnimID, xObject.m_uAnimValue,
                       xObject.m_uAnimFlags, static_cast<u32>(xObject.m_iExtentsKind), xObject.m_bDamageable ? 1u : 0u,
                       uFlags})
        xWriter.WriteU32(uValue);
    xWriter.WriteF32(xObject.m_fAnimTime);
    xWriter.WriteU16(static_cast<u16>(xObject.m_sTextureAnimSpeed));
    xWriter.WriteU8(xObject.m_ucTextureAnimSequence);
    xWriter.WriteU8(0);
    if (iVersion == 11)
        xWriter.WriteFill(TEVRA_PHYSICALOBJECT_RECORD_V11_EXTRA_BYTES);
    xWriter.WriteU32(xObject.GetNumEvents());
    // The event takes the low half and the block the high: event 3 with block 7 is 0x00070003.
    for (const Tevra_PhysicalObjectEventWiring& rxWiring : xObject.m_xEvents)
        xWriter.WriteU32(static_cast<u32>(rxWiring.m_uEvent) | static_cast<u32>(rxWiring.m_uBlock) << 16);
    rxRecord.insert(rxRecord.end(), xWriter.GetData().begin(), xWriter.GetData().end());
}
} // namespace Tevra_EntityChunks
