/*
 * Writes vegetation templates (BOTT) and their placed instances (BOTI) as one chunk per call. The
 * version argument goes into the chunk header and also decides the width and presence of fields in
 * each record, so both must follow the same version tests. An instance names its template by key,
 * and no check is made that such a template was written.
 */
#include "tools/ContentWriter/Tevra_BotanicalsContent.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

void Tevra_BotanicalsContent::WriteTemplates(Tevra_ChunkWriter& rxWriter, const std::vector<Template>& xTemplates,
                                             s32 iVersion, u32 uNextKey, s32 iCount)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("BOTT"), iVersion);
    // A count of 0 or more replaces the real one in the file, but the loop below still writes each
    // record given.
    rxWriter.WriteU32(iCount < 0 ? static_cast<u32>(xTemplates.size()) : static_cast<u32>(iCount));
    rxWriter.WriteU32(uNextKey);
    for (const Template& rxTemplate : xTemplates)
    {
        rxWriter.WriteString(rxTemplate.xName.c_str());
        rxWriter.WriteString(rxTemplate.xText1.c_str());
        rxWriter.WriteString(rxTemplate.xText2.c_str());
        rxWriter.WriteU32(rxTemplate.uKind);
        rxWriter.WriteU32(rxTemplate.uKey);
        for (u32 u = 0; u < 2; ++u)
        {
            // An option of 0x101 is stored as 1 in version 1, which keeps the low byte, and in
            // full in later versions.
            if (iVersion == 1)
                rxWriter.WriteU8(static_cast<u8>(rxTemplate.auOptions[u]));
            else
                rxWriter.WriteU32(rxTemplate.auOptions[u]);
        }
        if (iVersion >= 3)
        {
            rxWriter.WriteU32(rxTemplate.auOptions[2]);
            rxWriter.WriteU32(rxTemplate.auOptions[3]);
        }
        // The stored order differs from the array's: P4, P5, P2, P3, P1, P0. The defaults
        // therefore go out as 1, 1, 0, 360, 0, 0.
        for (u32 uPlacement : {4u, 5u, 2u, 3u, 1u, 0u})
            rxWriter.WriteF32(rxTemplate.afPlacement[uPlacement]);
        rxWriter.WriteU32(rxTemplate.uShapeId);
    }
    rxWriter.EndChunk();
}

void Tevra_BotanicalsContent::WriteInstances(Tevra_ChunkWriter& rxWriter, const std::vector<Instance>& xInstances,
                                             s32 iVersion, s32 iCount)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("BOTI"), iVersion);
    rxWriter.WriteU32(iCount < 0 ? static_cast<u32>(xInstances.size()) : static_cast<u32>(iCount));
    for (const Instance& rxInstance : xInstances)
    {
        rxWriter.WriteU32(rxInstance.uTemplateKey);
        for (f32 fValue : rxInstance.afPosition)
            rxWriter.WriteF32(fValue);
        for (f32 fValue : rxInstance.afRotation)
            rxWriter.WriteF32(fValue);
        rxWriter.WriteF32(rxInstance.fScale);
        if (iVersion >= 3)
        {
            // Version 3 adds 8 bytes to a record, the flags and a word that is zero here; version
            // 4 adds the module after them.
            rxWriter.WriteU32(rxInstance.uFlags);
            rxWriter.WriteU32(0);
        }
        if (iVersion >= 4)
            rxWriter.WriteS32(rxInstance.iModule);
    }
    rxWriter.EndChunk();
}
