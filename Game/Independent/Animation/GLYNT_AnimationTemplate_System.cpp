/*
 * Keeps the game's animation templates in one static array of slots, finds them by slot or by ID,
 * and supplies the clock they are timed on. Slots must be allocated before they can be filled, and
 * allocated again only after Clear. The system owns what the slots hold: callers get plain
 * pointers, which are no longer valid once Clear runs or their slot is filled again.
 */
#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"

u32 GLYNT_AnimationTemplate_System::m_uNumberOfAnimationTemplates = 0;
GLYNT_AnimationTemplate** GLYNT_AnimationTemplate_System::m_ppxAnimationTemplates = nullptr;

void GLYNT_AnimationTemplate_System::Initialise()
{
    // AllocateTemplates refuses a system that still holds templates, so a repeated Initialise
    // needs this first.
    Clear();
    if (!Tevra_Chunk_Loaders::LoadFile(GLYNT_ANIMATION_TEMPLATES_FILE))
    {
        // A missing or damaged file leaves the game without templates: it says which file that was.
        Tevra_CommandConsole::PrintfNarrow("Animation templates: %s could not be loaded.",
                                           GLYNT_ANIMATION_TEMPLATES_FILE);
        TEVRA_ASSERT_FORMATTED(0, ("Animation templates: \"%s\" could not be loaded", GLYNT_ANIMATION_TEMPLATES_FILE));
    }
}

void GLYNT_AnimationTemplate_System::Shutdown()
{
    Clear();
}

void GLYNT_AnimationTemplate_System::Clear()
{
    for (u32 u = 0; u < m_uNumberOfAnimationTemplates; ++u)
        TEVRA_DELETE(m_ppxAnimationTemplates[u]);
    TEVRA_DELETE_ARRAY(m_ppxAnimationTemplates);
    m_uNumberOfAnimationTemplates = 0;
}

bool GLYNT_AnimationTemplate_System::AllocateTemplates(u32 uNumberOfTemplates)
{
    if (!TEVRA_VERIFY(!m_uNumberOfAnimationTemplates && !m_ppxAnimationTemplates, "!m_uNumberOfAnimationTemplates") ||
        !TEVRA_VERIFY(uNumberOfTemplates, "uNumberOfTemplates"))
        return false;
    m_ppxAnimationTemplates = TEVRA_NEW_ARRAY(GLYNT_AnimationTemplate*, uNumberOfTemplates);
    if (!m_ppxAnimationTemplates)
        return false;
    // SetTemplate deletes what a slot held before, and Clear deletes every slot, so each pointer
    // must be null until it is filled. The lookups also skip null slots.
    for (u32 u = 0; u < uNumberOfTemplates; ++u)
        m_ppxAnimationTemplates[u] = nullptr;
    m_uNumberOfAnimationTemplates = uNumberOfTemplates;
    return true;
}

// Takes over pxTemplate even when the index is out of range, in which case it is deleted, so the
// caller must not free it. It must not be the template already in that slot, which is deleted
// before the new pointer is stored.
void GLYNT_AnimationTemplate_System::SetTemplate(u32 uIndex, GLYNT_AnimationTemplate* pxTemplate)
{
    if (!TEVRA_VERIFY(uIndex < m_uNumberOfAnimationTemplates, "uIndex < m_uNumberOfAnimationTemplates"))
    {
        TEVRA_DELETE(pxTemplate);
        return;
    }
    TEVRA_DELETE(m_ppxAnimationTemplates[uIndex]);
    m_ppxAnimationTemplates[uIndex] = pxTemplate;
}

GLYNT_AnimationTemplate* GLYNT_AnimationTemplate_System::GetTemplate(u32 uIndex)
{
    if (!TEVRA_VERIFY(uIndex < m_uNumberOfAnimationTemplates, "uIndex < m_uNumberOfAnimationTemplates"))
        return nullptr;
    return m_ppxAnimationTemplates[uIndex];
}

u32 GLYNT_AnimationTemplate_System::GetNumberOfTemplates()
{
    return m_uNumberOfAnimationTemplates;
}

s32 GLYNT_AnimationTemplate_System::FindTemplateIndex(s32 iTemplateID)
{
    // A slot number is not an ID: with IDs 5 and 7 in slots 0 and 2 and slot 1 empty, looking for
    // 7 gives 2.
    for (u32 u = 0; u < m_uNumberOfAnimationTemplates; ++u)
        if (m_ppxAnimationTemplates[u] && m_ppxAnimationTemplates[u]->m_iTemplateID == iTemplateID)
            return static_cast<s32>(u);
    TEVRA_FAIL("Failed to find index for animation template");
    return -1;
}

GLYNT_AnimationTemplate* GLYNT_AnimationTemplate_System::FindTemplate(s32 iTemplateID)
{
    for (u32 u = 0; u < m_uNumberOfAnimationTemplates; ++u)
        if (m_ppxAnimationTemplates[u] && m_ppxAnimationTemplates[u]->m_iTemplateID == iTemplateID)
            return m_ppxAnimationTemplates[u];
    return nullptr;
}

f32 GLYNT_AnimationTemplate_System::GetAnimationTime()
{
    // Both conditions must hold for the global clock to be used. A start time only makes sense
    // against the clock it was taken from, so it does not carry over when this choice changes.
    const bool bNetworkedGame = Tevra_Network::IsNetworkInitialised() && GLYNT_Core_Data::Get().GetNetworkGame();
    return bNetworkedGame ? Tevra_Timers::GetGlobalTime() : Tevra_Timers::GetGameTime();
}
