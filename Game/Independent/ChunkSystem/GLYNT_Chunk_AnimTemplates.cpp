/*
 * Turns the body of an animation-template chunk into the templates of
 * GLYNT_AnimationTemplate_System. The file overload of Process loads the body into memory and
 * hands it to the in-memory overload, which clears the system, checks the template count and then
 * alternates between a type word and ReadTemplate. ReadTemplate reads the head of one template and
 * calls ReadEntry for each of its entries. The reader carries position and failure state through
 * all of them, so fields must be read in exactly the order in which the chunk stores them. A
 * finished template is placed in the system at once, so a later failure does not undo it.
 */
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_AnimTemplates.h"

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
using Reader = Tevra_Chunk_HierarchyReader;

// One entry of the kind of the template's type; false when the chunk ends first.
bool ReadEntry(Reader& rxReader, eGLYNT_AnimTemplateType eType, GLYNT_AnimationTemplateEntry& rxEntry)
{
    u32 uVersion = 0;
    rxReader >> uVersion >> rxEntry.m_uAnimationID >> rxEntry.m_uStoredWord >> rxEntry.m_uFlags >>
        rxEntry.m_uActionParameter >> rxEntry.m_uSecondStoredWord;
    // The rate stands between the common fields and the kind's word only from this entry version
    // on. For an older entry m_fRate keeps the value the entry was constructed with.
    if (uVersion >= GLYNT_CHUNK_ANTM_RATE_VERSION)
        rxReader >> rxEntry.m_fRate;
    u32 uKindWord = 0;
    // This word is present in entries of every kind, though only the movement case uses it.
    // Leaving it unread for the other kinds would shift every later field by one word.
    rxReader >> uKindWord;
    switch (eType)
    {
    case GLYNT_ATT_STATIC:
        rxReader >> rxEntry.m_fLoopValue >> rxEntry.m_uFidgetTemplateID;
        break;
    case GLYNT_ATT_LOOPINGMOVEMENT:
        rxReader >> rxEntry.m_fLoopValue;
        break;
    case GLYNT_ATT_FIDGETS:
        rxReader >> rxEntry.m_fFidgetWeight;
        break;
    case GLYNT_ATT_MOVEMENT:
        // The kind's word is the version of the movement part.
        if (uKindWord >= GLYNT_CHUNK_ANTM_MOVEMENT_OFFSET_VERSION)
            rxReader >> rxEntry.m_xOffset >> rxEntry.m_xOrientation;
        break;
    default:
        return false;
    }
    // The reads above are not checked one by one; the reader is asked once, here, whether any of
    // them failed.
    return !rxReader.HasFailed();
}

// One template after its leading type word; none when it cannot be read whole (reported).
GLYNT_AnimationTemplate* ReadTemplate(Reader& rxReader, u32 uOuterType)
{
    u32 uVersion = 0;
    Tevra_String xName;
    u32 uType = 0;
    u32 uTemplateID = 0;
    s32 iEntries = 0;
    rxReader >> uVersion >> xName >> uType >> uTemplateID >> iEntries;
    if (rxReader.HasFailed())
    {
        rxReader.ReportCutShort();
        return nullptr;
    }
    // This second type word, stored inside the template, selects the entry layout in ReadEntry, so
    // it is range-checked like the outer one before it is cast to the enum.
    if (uType >= GLYNT_ATT_NUM_TYPES)
    {
        Tevra_InputRefusal::Report("Error, unknown animation template type");
        return nullptr;
    }
    // The count is held against the smallest possible entry before the loop starts to allocate one
    // entry per step.
    if (!rxReader.CheckCount(iEntries, GLYNT_CHUNK_ANTM_MIN_ENTRY_BYTES, "animation template entry count"))
        return nullptr;
    // The two type words do different work: the outer one picks the class to construct, while the
    // inner one becomes m_eTemplateType and decides how the entries and the tail are read.
    GLYNT_AnimationTemplate* pxTemplate = uOuterType == GLYNT_ATT_MOVEMENT ? TEVRA_NEW GLYNT_AnimationTemplate_Movement()
                                                                          : TEVRA_NEW GLYNT_AnimationTemplate();
    if (!pxTemplate)
        return nullptr;
    pxTemplate->m_xName = xName;
    pxTemplate->m_iTemplateID = static_cast<s32>(uTemplateID);
    pxTemplate->m_eTemplateType = static_cast<eGLYNT_AnimTemplateType>(uType);
    bool bRead = true;
    // A successful entry passes to the template, a failed one is deleted here and ends the loop.
    // With three entries and the second cut short, the first is in the template, the second is
    // deleted and the third is never tried; the template itself is then deleted below.
    for (s32 i = 0; bRead && i < iEntries; ++i)
    {
        GLYNT_AnimationTemplateEntry* pxEntry = TEVRA_NEW GLYNT_AnimationTemplateEntry();
        bRead = pxEntry && ReadEntry(rxReader, pxTemplate->m_eTemplateType, *pxEntry);
        if (bRead)
            pxTemplate->AddEntry(pxEntry);
        else
            TEVRA_DELETE(pxEntry);
    }
    // One word closes the entry list of each template, and a fidget template has three more values
    // after it. They must be consumed even though uTail is not used, because the next template's
    // type word follows directly.
    u32 uTail = 0;
    rxReader >> uTail;
    if (pxTemplate->m_eTemplateType == GLYNT_ATT_FIDGETS)
        rxReader >> pxTemplate->m_fMinInterval >> pxTemplate->m_fMaxInterval >> pxTemplate->m_fTotalWeighting;
    // bRead is tested as well as the reader, since an entry can also be refused without a read
    // failure, when its allocation fails or its type has no case in ReadEntry.
    if (!bRead || rxReader.HasFailed())
    {
        rxReader.ReportCutShort();
        TEVRA_DELETE(pxTemplate);
        return nullptr;
    }
    return pxTemplate;
}
} // namespace

// False either when the body could not be loaded or when the in-memory overload refuses it. xBody
// has to outlive that call, which reads from the bytes it provides.
bool GLYNT_Chunk_AnimTemplates::Process(Tevra_Chunk_FileReader& rxStream, const Tevra_Chunk_Header& rxHeader)
{
    const Tevra_Chunk_HierarchyFileBody xBody(rxHeader, rxStream.GetFileHandle());
    return xBody.IsRead() && Process(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Chunk_AnimTemplates::Process
//   Each template is preceded by its type. An unknown type cannot be read past, since nothing says how long its
//   template is: the chunk ends there.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Chunk_AnimTemplates::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    // Clearing comes before the count is even read, so a chunk refused at its count still removes
    // the previous level's templates.
    GLYNT_AnimationTemplate_System::Clear();
    Reader xReader(GLYNT_CHUNK_ANTM, pucBody, uBodyBytes);
    s32 iTemplates = 0;
    xReader >> iTemplates;
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    // An empty chunk is valid: nothing is allocated, and the result depends only on how the reader
    // finishes.
    if (iTemplates == 0)
        return xReader.Finish();
    // The order matters: the allocation is sized by a number from the file and must not run before
    // CheckCount has accepted it.
    if (!xReader.CheckCount(iTemplates, GLYNT_CHUNK_ANTM_MIN_TEMPLATE_BYTES, "animation template count") ||
        !GLYNT_AnimationTemplate_System::AllocateTemplates(static_cast<u32>(iTemplates)))
        return false;
    for (s32 i = 0; i < iTemplates; ++i)
    {
        u32 uType = 0;
        xReader >> uType;
        if (xReader.HasFailed())
        {
            xReader.ReportCutShort();
            return false;
        }
        if (uType >= GLYNT_ATT_NUM_TYPES)
        {
            Tevra_InputRefusal::Report("Unknown animation template type - the templates after it cannot be read.");
            return false;
        }
        GLYNT_AnimationTemplate* pxTemplate = ReadTemplate(xReader, uType);
        if (!pxTemplate)
            return false;
        // The slot is the template's position in the chunk, not its m_iTemplateID.
        GLYNT_AnimationTemplate_System::SetTemplate(static_cast<u32>(i), pxTemplate);
    }
    return xReader.Finish();
}
