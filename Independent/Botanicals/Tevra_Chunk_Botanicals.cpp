/*
 * Reads the botanicals' chunks: BOTT fills the template list, BOTI the instance list, and BOTD is
 * refused with a report. Each of the two real readers loads the chunk body and hands its bytes to
 * a parse method, which checks version and count before it replaces what is loaded. Instances find
 * their templates by key while they are parsed, so a level's templates must be read before its
 * instances. The record layouts grow with the version, and the read helpers must consume exactly
 * the fields of the version given.
 */
#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"

#include <initializer_list>

namespace
{
constexpr u32 TEVRA_CHUNK_BOTT = Tevra_MakeChunkID("BOTT");
constexpr u32 TEVRA_CHUNK_BOTI = Tevra_MakeChunkID("BOTI");
constexpr u32 TEVRA_CHUNK_BOTD = Tevra_MakeChunkID("BOTD");

// The least a template record takes: three empty strings (a word each), kind, key, two byte options, six
// placement values and the shape id.
constexpr u32 MIN_TEMPLATE_BYTES = 12 + 8 + 2 + 24 + 4;

// The text passes through a fixed buffer of NAME_CHARS characters, whose size is given to
// ReadString.
void ReadText(Tevra_RecordReader& rxReader, Tevra_String& rxText)
{
    char acText[Tevra_RenderChunk::NAME_CHARS];
    Tevra_RenderChunk::ReadString(rxReader, acText, sizeof(acText));
    rxText = acText;
}

// Version 1 stores an option as one byte, later versions as a 32-bit word; any value but 0 is
// true.
bool ReadOption(Tevra_RecordReader& rxReader, s32 iVersion)
{
    return (iVersion == 1 ? rxReader.ReadU8() : rxReader.ReadU32()) != 0;
}

// The calls follow the order of the fields in the file, so they cannot be rearranged. With three
// empty strings a record takes 50 bytes in version 1, 56 in version 2 and 64 from version 3.
void ReadTemplate(Tevra_RecordReader& rxReader, s32 iVersion, Tevra_Botanicals_Template& rxTemplate)
{
    ReadText(rxReader, rxTemplate.m_xName);
    ReadText(rxReader, rxTemplate.m_xText1);
    ReadText(rxReader, rxTemplate.m_xText2);
    rxTemplate.m_uKind = rxReader.ReadU32();
    rxTemplate.m_uKey = rxReader.ReadU32();
    rxTemplate.m_abOption[0] = ReadOption(rxReader, iVersion);
    rxTemplate.m_abOption[1] = ReadOption(rxReader, iVersion);
    // The version is tested first so that the short circuit reads no bytes from a record that
    // lacks options 2 and 3.
    rxTemplate.m_abOption[2] = iVersion >= 3 && rxReader.ReadU32() != 0;
    rxTemplate.m_abOption[3] = iVersion >= 3 && rxReader.ReadU32() != 0;
    // The file stores the placement values in this order, P4 first and P0 last; sorting the list
    // would put them in the wrong slots.
    for (u32 uPlacement : {4u, 5u, 2u, 3u, 1u, 0u})
        rxTemplate.m_afPlacement[uPlacement] = rxReader.ReadF32();
    rxTemplate.m_uShapeId = rxReader.ReadU32();
    rxTemplate.m_auRunTime[0] = 0;
    rxTemplate.m_auRunTime[1] = 0;
}

void ReadInstance(Tevra_RecordReader& rxReader, s32 iVersion, Tevra_Botanicals_Instance& rxInstance)
{
    rxInstance.m_uTemplateKey = rxReader.ReadU32();
    rxInstance.m_xPos.x = rxReader.ReadF32();
    rxInstance.m_xPos.y = rxReader.ReadF32();
    rxInstance.m_xPos.z = rxReader.ReadF32();
    // The nine values go through an array because C++ does not fix the order in which arguments
    // are evaluated; reads made inside the constructor call could be mixed up.
    f32 afRotation[9];
    for (f32& rfValue : afRotation)
        rfValue = rxReader.ReadF32();
    rxInstance.m_xRotation = Tevra_Matrix(afRotation[0], afRotation[1], afRotation[2], afRotation[3], afRotation[4],
                                          afRotation[5], afRotation[6], afRotation[7], afRotation[8]);
    rxInstance.m_fScale = rxReader.ReadF32();
    // A version 2 record has neither field: flags 0 lets it load, and module -1 has RenderShapes
    // look the module up.
    rxInstance.m_uFlags = 0;
    rxInstance.m_iModuleIndex = -1;
    if (iVersion >= 3)
    {
        rxInstance.m_uFlags = rxReader.ReadU32();
        // These four bytes are not used but belong to the record; without the skip, each later
        // field would be read from the wrong place.
        rxReader.Skip(4);
    }
    if (iVersion >= 4)
        rxInstance.m_iModuleIndex = rxReader.ReadS32();
}
} // namespace

// Must agree with what ReadInstance consumes. Version 2 is key 4, position 12, rotation 36 and
// scale 4, which makes 56; version 3 adds flags and a skipped word for 64; version 4 adds the
// module index for 68. Any other version gives 0, which the callers take as unsupported.
u32 Tevra_Chunk_Botanicals::GetInstanceRecordBytes(s32 iVersion)
{
    switch (iVersion)
    {
    case 2:
        return 56;
    case 3:
        return 64;
    case 4:
        return 68;
    default:
        return 0;
    }
}

bool Tevra_Chunk_Botanicals::ReadTemplates(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Botanical templates could not be read."))
        return false;
    return ParseTemplates(rxHeader.m_iVersion, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Chunk_Botanicals::ParseTemplates(s32 iVersion, const u8* pucBody, u32 uBodyBytes)
{
    if (!Tevra_InputRefusal::Verify(iVersion >= 1, "Unknown version of botanical templates (%d) - refusing them.",
                                    static_cast<int>(iVersion)))
        return false;
    // The result is not used: a newer version is reported, then read with the layout of version 3
    // and up.
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_CHUNK_BOTANICALS_TEMPLATES_CURRENT_VERSION,
                               "Unexpected version of botanical templates (%d). These probably won't load correctly.",
                               static_cast<int>(iVersion));

    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    const s32 iCount = xReader.ReadS32();
    const s32 iNextKey = xReader.ReadS32();
    // The strings make the record size vary, so the count is checked against the smallest record;
    // the trial read below settles whether the records really fit.
    if (!Tevra_RenderChunk::CheckCount(xReader, iCount, MIN_TEMPLATE_BYTES, TEVRA_CHUNK_BOTT, "template count"))
        return false;

    // Every record is read once to see that the chunk holds them all; only then do they replace the templates.
    Tevra_RecordReader xCheck = xReader;
    for (s32 i = 0; i < iCount && !xCheck.Failed(); ++i)
    {
        Tevra_Botanicals_Template xTemplate;
        ReadTemplate(xCheck, iVersion, xTemplate);
    }
    if (!Tevra_InputRefusal::Verify(!xCheck.Failed(), "Botanical templates run past their chunk - refusing them."))
        return false;

    Tevra_Botanicals_TemplateManager::AllocateTemplates(iCount);
    Tevra_Botanicals_TemplateManager::SetNextKey(iNextKey);
    // The bound is the manager's count, not the file's: after a failed allocation it is 0, and
    // GetTemplate is not called with a bad index.
    for (s32 i = 0; i < Tevra_Botanicals_TemplateManager::GetTemplateCount(); ++i)
        ReadTemplate(xReader, iVersion, *Tevra_Botanicals_TemplateManager::GetTemplate(i));
    return true;
}

bool Tevra_Chunk_Botanicals::ReadInstances(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // Tested before the body is loaded, so a chunk of an unsupported version costs no read.
    if (!Tevra_InputRefusal::Verify(GetInstanceRecordBytes(rxHeader.m_iVersion) != 0,
                                    "Unhandled version of botanical instance chunk (%d). Any botanicals will be lost.",
                                    static_cast<int>(rxHeader.m_iVersion)))
        return false;
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Botanical instances could not be read."))
        return false;
    return ParseInstances(rxHeader.m_iVersion, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Chunk_Botanicals::ParseInstances(s32 iVersion, const u8* pucBody, u32 uBodyBytes)
{
    const u32 uRecordBytes = GetInstanceRecordBytes(iVersion);
    if (!Tevra_InputRefusal::Verify(uRecordBytes != 0,
                                    "Unhandled version of botanical instance chunk (%d). Any botanicals will be lost.",
                                    static_cast<int>(iVersion)))
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    const s32 iCount = xReader.ReadS32();
    // Records of one version all have the same size, so no trial read is made here as it is for
    // templates.
    if (!Tevra_RenderChunk::CheckCount(xReader, iCount, uRecordBytes, TEVRA_CHUNK_BOTI, "instance count"))
        return false;

    // Reached only once version and count are accepted; a chunk refused above leaves the earlier
    // instances in place.
    Tevra_Botanicals_InstanceManager::DestroyAllInstances();
    for (s32 i = 0; i < iCount; ++i)
    {
        Tevra_Botanicals_Instance xInstance;
        ReadInstance(xReader, iVersion, xInstance);
        // The key is turned into an index once, here, and drawing uses the index. With no
        // templates loaded yet, every lookup gives -1 and every instance is dropped.
        xInstance.m_iTemplateIndex = Tevra_Botanicals_TemplateManager::FindTemplate(xInstance.m_uTemplateKey);
        // Flagged instances and those whose key has no template are left out without a report, so
        // fewer may be stored than the chunk counts.
        if ((xInstance.m_uFlags & Tevra_Botanicals_Instance::FLAG_NOT_LOADED) || xInstance.m_iTemplateIndex < 0)
            continue;
        Tevra_Botanicals_InstanceManager::AddInstance(xInstance);
    }
    return true;
}

bool Tevra_Chunk_Botanicals::ReadDefinition(Tevra_Chunk_Header&, s32)
{
    Tevra_InputRefusal::Report("Shouldn't be attempting to load a .btd chunk file in retail builds! - that's "
                               "tools-only");
    return false;
}

void Tevra_Chunk_Botanicals::RegisterChunkReaders()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_BOTT, &Tevra_Chunk_Botanicals::ReadTemplates);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_BOTI, &Tevra_Chunk_Botanicals::ReadInstances);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_BOTD, &Tevra_Chunk_Botanicals::ReadDefinition);
}

void Tevra_Chunk_Botanicals::UnregisterChunkReaders()
{
    // Registering null under the same IDs takes the readers away; an ID added to
    // RegisterChunkReaders must be added here too.
    for (u32 uType : {TEVRA_CHUNK_BOTT, TEVRA_CHUNK_BOTI, TEVRA_CHUNK_BOTD})
        Tevra_Chunk_Loaders::RegisterChunkReader(uType, nullptr);
}
