/*
 * Loads post-effect templates from chunk data, keeps them in a linked list and draws the active
 * one. A template owns its chain of components, and the single system instance owns the templates,
 * so m_pxActive is only a borrowed pointer and is cleared whenever the list is deleted. The choice
 * of template arrives through HandleSetTemplateMessage, which SendSetTemplate feeds over the
 * network. Initialise has to run before templates are added, and Shutdown undoes it.
 */
#include "Independent/SpecialFX/Tevra_FSFX.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/SpecialFX/Tevra_Chunk_FSFX.h"
#include "Independent/SpecialFX/Tevra_FSFX_Components.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

namespace
{
Tevra_FSFX_System* s_pxInstance = nullptr;
constexpr u32 BLOCK_HEADER_BYTES = 12; // version, size, enable mask
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_FSFX_Component::Deserialize
//   The mask is kept whatever follows. The payload is read when the class reads the version, else skipped; either
//   way reading goes on at the block's end, so one bad block does not shift every block after it.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_FSFX_Component::Deserialize(Tevra_RecordReader& rxReader)
{
    const u32 uVersion = rxReader.ReadU32();
    const u32 uSize = rxReader.ReadU32();
    const u32 uMask = rxReader.ReadU32();
    // A header cut short leaves the component's mask as it was.
    if (rxReader.Failed())
        return false;
    m_uEnableMask = uMask;
    const u32 uStart = rxReader.GetPosition();
    // Checked before the payload is touched, since uSize comes from the data. Failing the reader
    // also ends the block loop in Tevra_FSFX_Template::Deserialize.
    if (!Tevra_InputRefusal::Verify(uSize <= rxReader.GetRemaining(), "%s block runs past its chunk - refusing it.",
                                    GetClassName()))
    {
        rxReader.Fail();
        return false;
    }
    if (ReadsVersion(uVersion))
    {
        // The payload is read within its own bytes: a short one fails this reader, not the chunk's.
        Tevra_RecordReader xPayload(rxReader.ReadSpan(uSize), uSize);
        ReadPayload(xPayload, uVersion);
        Tevra_InputRefusal::Verify(!xPayload.Failed() && xPayload.IsAtEnd(), "Size missmatch in %s::Deserialize",
                                   GetClassName());
    }
    else
    {
        rxReader.Skip(uSize);
        Tevra_InputRefusal::Report("%s version not supported. Skipping. File Version %u. Current Version %u",
                                   GetClassName(), uVersion, GetVersion());
    }
    // Also runs when the payload was skipped, so an override must cope with fields that were never
    // read.
    AfterRead();
    // True for a skipped version too; the template then keeps the component with the values it was
    // constructed with.
    return rxReader.GetPosition() == uStart + uSize;
}

// The caller owns the new component. A new type needs a case here, or its blocks are skipped as
// unknown.
Tevra_FSFX_Component* Tevra_FSFX_Component::CreateOfType(u32 uType)
{
    switch (uType)
    {
    case TYPE_TEST: return TEVRA_NEW Tevra_FSFX_Component_Test();
    case TYPE_BRIGHTNESS_AND_CONTRAST: return TEVRA_NEW Tevra_FSFX_Component_BrightnessAndContrast();
    case TYPE_NOISE: return TEVRA_NEW Tevra_FSFX_Component_Noise();
    case TYPE_GAUSSIAN_BLUR: return TEVRA_NEW Tevra_FSFX_Component_GaussianBlur();
    case TYPE_RADIAL_BLUR: return TEVRA_NEW Tevra_FSFX_Component_RadialBlur();
    case TYPE_DEPTH_OF_FIELD: return TEVRA_NEW Tevra_FSFX_Component_DepthOfField();
    case TYPE_BLOOM: return TEVRA_NEW Tevra_FSFX_Component_Bloom();
    case TYPE_GAMMA: return TEVRA_NEW Tevra_FSFX_Component_Gamma();
    case TYPE_RGB_GAMMA: return TEVRA_NEW Tevra_FSFX_Component_RGBGamma();
    case TYPE_DESATURATE_AND_TINT: return TEVRA_NEW Tevra_FSFX_Component_DesaturateAndTint();
    default: break;
    }
    return nullptr;
}

Tevra_FSFX_Template::~Tevra_FSFX_Template()
{
    DeleteComponents();
}

// Leaves m_pxFirst null, so it can be called again and the template can be refilled.
void Tevra_FSFX_Template::DeleteComponents()
{
    while (m_pxFirst)
    {
        // The link has to be read before the component holding it is deleted.
        Tevra_FSFX_Component* pxNext = m_pxFirst->m_pxNext;
        TEVRA_DELETE(m_pxFirst);
        m_pxFirst = pxNext;
    }
}

bool Tevra_FSFX_Template::Deserialize(Tevra_RecordReader& rxReader)
{
    // Reading into a used template replaces its chain instead of adding to it.
    DeleteComponents();
    m_uID = rxReader.ReadU32();
    char acName[Tevra_RenderChunk::NAME_CHARS];
    // Read to move past the name; lookups go by m_uID.
    Tevra_RenderChunk::ReadString(rxReader, acName, sizeof(acName));
    const u32 uCount = rxReader.ReadU32();
    // Points at the link to fill next, first m_pxFirst and then the m_pxNext of the last component
    // kept. Data order is preserved and skipped blocks leave no hole.
    Tevra_FSFX_Component** ppxLast = &m_pxFirst;
    // A count larger than the data holds ends at the first failed read.
    for (u32 uBlock = 0; uBlock < uCount && !rxReader.Failed(); ++uBlock)
    {
        const u32 uType = rxReader.ReadU32();
        Tevra_FSFX_Component* pxComponent = rxReader.Failed() ? nullptr : Tevra_FSFX_Component::CreateOfType(uType);
        if (!pxComponent)
        {
            // Without a class for the block, its version, size and mask words are read by hand so
            // that the payload can be skipped by its size.
            Tevra_InputRefusal::Report("FSFX Component type %u not recognised. Skipping block", uType);
            rxReader.ReadU32();
            const u32 uSize = rxReader.ReadU32();
            rxReader.ReadU32();
            rxReader.Skip(uSize);
            continue;
        }
        const bool bWhole = pxComponent->Deserialize(rxReader);
        // The broken component is not linked yet, so it is deleted here; those linked before it
        // stay.
        if (!bWhole)
        {
            TEVRA_DELETE(pxComponent);
            break;
        }
        *ppxLast = pxComponent;
        ppxLast = &pxComponent->m_pxNext;
    }
    return !rxReader.Failed();
}

void Tevra_FSFX_Template::Render()
{
    // Platform index 0 gives bit value 1: a mask of 62 hides the component there, while the
    // default 63 shows it on indices 0 to 5.
    const u32 uBit = 1u << Tevra_Platform_FSFX::GetPlatformIndex();
    for (Tevra_FSFX_Component* pxComponent = m_pxFirst; pxComponent; pxComponent = pxComponent->m_pxNext)
        if (pxComponent->m_uEnableMask & uBit)
            pxComponent->Render();
}

// A second call keeps the instance and its templates and only registers the handler and chunk
// reader again.
void Tevra_FSFX_System::Initialise()
{
    if (!s_pxInstance)
        s_pxInstance = TEVRA_NEW Tevra_FSFX_System();
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_FULLSCREENEFFECT, &HandleSetTemplateMessage);
    Tevra_Chunk_FSFX::RegisterChunkReader();
}

// The handler goes first so that no message is handled during the teardown. The templates are
// deleted explicitly because the system class has no destructor to do it.
void Tevra_FSFX_System::Shutdown()
{
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_FULLSCREENEFFECT, nullptr);
    if (s_pxInstance)
        s_pxInstance->DeleteTemplates();
    TEVRA_DELETE(s_pxInstance);
    s_pxInstance = nullptr;
}

// Template pointers obtained earlier are invalid after this; the instance and the message handler
// stay in place.
void Tevra_FSFX_System::Reset()
{
    if (!TEVRA_VERIFY(s_pxInstance, "Tevra_FSFX_System not found in Reset"))
        return;
    s_pxInstance->m_pxActive = nullptr;
    s_pxInstance->DeleteTemplates();
}

Tevra_FSFX_System* Tevra_FSFX_System::GetInstance()
{
    TEVRA_ASSERT(s_pxInstance != nullptr, "Tevra_FSFX_System not created");
    return s_pxInstance;
}

void Tevra_FSFX_System::DeleteTemplates()
{
    m_pxActive = nullptr;
    while (m_pxFirst)
    {
        Tevra_FSFX_Template* pxNext = m_pxFirst->m_pxNext;
        TEVRA_DELETE(m_pxFirst);
        m_pxFirst = pxNext;
    }
    // Left set, it would make the next AddTemplate write its link into a deleted template.
    m_pxLast = nullptr;
}

Tevra_FSFX_Template* Tevra_FSFX_System::AddTemplate(Tevra_RecordReader& rxReader)
{
    Tevra_FSFX_Template* pxTemplate = TEVRA_NEW Tevra_FSFX_Template();
    if (!TEVRA_VERIFY(pxTemplate, "Out of memory"))
        return nullptr;
    // The result does not decide whether the template is kept: one cut short still joins the list
    // with the components read so far.
    pxTemplate->Deserialize(rxReader);
    if (m_pxLast)
        m_pxLast->m_pxNext = pxTemplate;
    else
        m_pxFirst = pxTemplate;
    m_pxLast = pxTemplate;
    return pxTemplate;
}

// Templates are appended at the end, so with a duplicate ID the one loaded first is found.
Tevra_FSFX_Template* Tevra_FSFX_System::FindTemplate(u32 uID) const
{
    for (Tevra_FSFX_Template* pxTemplate = m_pxFirst; pxTemplate; pxTemplate = pxTemplate->m_pxNext)
        if (pxTemplate->m_uID == uID)
            return pxTemplate;
    return nullptr;
}

// Works only for templates whose ID is the Tevra_HashName value of their name.
Tevra_FSFX_Template* Tevra_FSFX_System::FindTemplateByName(const char* pcName) const
{
    return FindTemplate(Tevra_HashName(pcName));
}

void Tevra_FSFX_System::Render()
{
    Tevra_FSFX_System* pxSystem = s_pxInstance;
    if (pxSystem && pxSystem->m_pxActive)
        pxSystem->m_pxActive->Render();
}

bool Tevra_FSFX_System::HandleSetTemplateMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != TEVRA_MSG_FULLSCREENEFFECT)
        return false;
    // The sender is checked before the size and the data, so a refused message has no influence on
    // the active template.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "post-effect template message from a client");
    // The reader below is told to expect MESSAGE_BYTES, so the real size has to match exactly
    // before it is built.
    if (pxMessage->GetDataSize() != MESSAGE_BYTES)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), MESSAGE_BYTES);
    const u32 uID = xReader.ReadU32();
    // An unknown ID makes FindTemplate return null and switches the effect off, just as 0 does.
    if (s_pxInstance)
        s_pxInstance->SetActiveTemplate(uID == 0 ? nullptr : s_pxInstance->FindTemplate(uID));
    return true;
}

// Does not touch the active template itself; a change takes effect when the message reaches the
// handler. If no message can be created, nothing changes.
void Tevra_FSFX_System::SendSetTemplate(u32 uID)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_FULLSCREENEFFECT, MESSAGE_BYTES, 0);
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), MESSAGE_BYTES);
    xWriter.WriteU32(uID);
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
