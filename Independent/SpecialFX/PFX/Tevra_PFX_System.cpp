#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/PFX/Tevra_Chunk_PFX.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/PFX/Tevra_RandTree.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

namespace
{
// The effect table: a plain static array, so it exists before any code runs and needs no storage of its own.
Tevra_PFX_Effect* s_apxEffects[TEVRA_PFX_MAX_ACTIVE_EFFECTS] = {};
u32 m_uNumEffects = 0;
Tevra_RandTree s_xEffectIDs;

Tevra_PFX_Source* s_apxHeatHazeSources[TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES] = {};
u32 m_uNumHeatHazeSources = 0;

u32 s_uNextEffectID = 1;
bool s_bHeatHazePass = false;
bool s_bInitialised = false;

Tevra_PFX_RenderQueueEntry* s_pxRenderQueue = nullptr;
u32 s_iNumRenderQueueEntries = 0;

Tevra_PFX_Services s_xServices;
} // namespace

// ---- Life cycle -----------------------------------------------------------------------------------------------

void Tevra_PFX_System::Initialise()
{
    if (!TEVRA_VERIFY(!s_bInitialised, "Particle system already initialised"))
        return;
    s_uNextEffectID = 1;
    s_bHeatHazePass = false;
    TEVRA_VERIFY(AllocateTemplateTables(), "Could not allocate the particle template tables");
    s_pxRenderQueue = TEVRA_NEW_ARRAY(Tevra_PFX_RenderQueueEntry, TEVRA_PFX_RENDER_QUEUE_SIZE);
    TEVRA_ASSERT(s_pxRenderQueue, "Could not allocate the particle render queue");
    s_iNumRenderQueueEntries = 0;
    s_bInitialised = true;
    Tevra_Chunk_PFX::RegisterReaders(true);
    Tevra_Platform_PFX::Initialise();
}

void Tevra_PFX_System::Shutdown()
{
    if (!s_bInitialised)
        return;
    Tevra_Platform_PFX::Shutdown();
    Tevra_Chunk_PFX::RegisterReaders(false);
    s_bHeatHazePass = false;
    DestroyAllEffects();
    FreeTemplateTables();
    TEVRA_DELETE_ARRAY(s_pxRenderQueue);
    s_iNumRenderQueueEntries = 0;
    s_bInitialised = false;
}

void Tevra_PFX_System::ResetLevel()
{
    Tevra_Platform_PFX::Reset();
    DestroyAllEffects();
    DestroyAllTemplates();
}

void Tevra_PFX_System::Reset()
{
    s_bHeatHazePass = false;
    DestroyAllEffects();
}

bool Tevra_PFX_System::IsInitialised()
{
    return s_bInitialised;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::DestroyAllEffects
//   The queue and the heat-haze list point into the effects' particles, so they go with them.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_System::DestroyAllEffects()
{
    for (u32 u = m_uNumEffects; u > 0; --u)
        TEVRA_DELETE(s_apxEffects[u - 1]);
    m_uNumEffects = 0;
    s_xEffectIDs.Clear();
    m_uNumHeatHazeSources = 0;
    for (u32 u = 0; u < GetNumParticleTemplates(); ++u)
        GetParticleTemplateAt(u)->m_pxRenderQueueHead = nullptr;
    s_iNumRenderQueueEntries = 0;
}

void Tevra_PFX_System::SetServices(const Tevra_PFX_Services& rxServices)
{
    s_xServices = rxServices;
}

const Tevra_PFX_Services& Tevra_PFX_System::GetServices()
{
    return s_xServices;
}

// ---- Effects and IDs ------------------------------------------------------------------------------------------

bool Tevra_PFX_System::CanCreateEffect()
{
    return m_uNumEffects < TEVRA_PFX_MAX_ACTIVE_EFFECTS;
}

u32 Tevra_PFX_System::TakeNextEffectID()
{
    return s_uNextEffectID++;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::RegisterEffect
//   The tree gives a new key the node count as its value, which is the effect's slot: the table and the tree
//   grow together.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_PFX_System::RegisterEffect(Tevra_PFX_Effect* pxEffect, u32 uEffectID)
{
    if (!TEVRA_VERIFY(m_uNumEffects < TEVRA_PFX_MAX_ACTIVE_EFFECTS,
                      "Should have checked CanCreateEffect() before creating effect"))
        return 0;
    s32 iIndex = -1;
    const bool bAlreadyExisted = s_xEffectIDs.Insert(uEffectID, iIndex);
    if (!TEVRA_VERIFY(!bAlreadyExisted, "Effect ID registered twice"))
        return 0;
    if (!TEVRA_VERIFY(static_cast<u32>(iIndex) == m_uNumEffects, "Unexpected index for new effect given by hash tree"))
    {
        if (iIndex >= 0)
            s_xEffectIDs.Remove(uEffectID);
        return 0;
    }
    s_apxEffects[m_uNumEffects++] = pxEffect;
    return m_uNumEffects;
}

Tevra_PFX_Effect* Tevra_PFX_System::GetEffect(u32 uEffectID)
{
    if (uEffectID == TEVRA_PFX_INVALID_EFFECT_ID)
        return nullptr;
    const s32 iIndex = s_xEffectIDs.Find(uEffectID);
    return iIndex >= 0 && static_cast<u32>(iIndex) < m_uNumEffects ? s_apxEffects[iIndex] : nullptr;
}

Tevra_PFX_Entity_Effect* Tevra_PFX_System::GetEntityEffect(u32 uEffectID)
{
    Tevra_PFX_Effect* pxEffect = GetEffect(uEffectID);
    if (!pxEffect)
        return nullptr;
    if (!TEVRA_VERIFY(pxEffect->IsEntityEffect(), "Handle passed into GetEntityEffect is for a non entity effect"))
        return nullptr;
    return static_cast<Tevra_PFX_Entity_Effect*>(pxEffect);
}

bool Tevra_PFX_System::SetEffectPosition(u32 uEffectID, const Tevra_Vector_3& xPosition,
                                         const Tevra_Vector_3* pxDirection)
{
    Tevra_PFX_Entity_Effect* pxEffect = GetEntityEffect(uEffectID);
    if (!pxEffect)
        return false;
    if (!pxDirection)
    {
        pxEffect->SetPosition(xPosition, nullptr, false);
        return true;
    }
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(*pxDirection);
    pxEffect->SetPosition(xPosition, &xOrientation, false);
    return true;
}

bool Tevra_PFX_System::SetEffectPosition(u32 uEffectID, const Tevra_Vector_3& xPosition,
                                         const Tevra_Matrix* pxOrientation)
{
    Tevra_PFX_Entity_Effect* pxEffect = GetEntityEffect(uEffectID);
    if (!pxEffect)
        return false;
    pxEffect->SetPosition(xPosition, pxOrientation, false);
    return true;
}

bool Tevra_PFX_System::SetEffectStopped(u32 uEffectID, bool bImmediately)
{
    Tevra_PFX_Entity_Effect* pxEffect = GetEntityEffect(uEffectID);
    if (!pxEffect)
        return false;
    pxEffect->SetStopped(bImmediately);
    return true;
}

void Tevra_PFX_System::DestroyEffect(u32& ruEffectID)
{
    if (Tevra_PFX_Effect* pxEffect = GetEffect(ruEffectID))
        pxEffect->SetState(Tevra_PFX_Effect::STATE_DEAD);
    ruEffectID = TEVRA_PFX_INVALID_EFFECT_ID;
}

u32 Tevra_PFX_System::GetNumEffects()
{
    return m_uNumEffects;
}

Tevra_PFX_Effect* Tevra_PFX_System::GetEffectAtIndex(u32 uIndex)
{
    return uIndex < m_uNumEffects ? s_apxEffects[uIndex] : nullptr;
}

s32 Tevra_PFX_System::FindEffectIndex(u32 uEffectID)
{
    return uEffectID == TEVRA_PFX_INVALID_EFFECT_ID ? -1 : s_xEffectIDs.Find(uEffectID);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::RemoveEffectAt
//   The last effect moves into the slot; the tree moves its index with it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_System::RemoveEffectAt(u32 uEffect)
{
    Tevra_PFX_Effect* pxEffect = s_apxEffects[uEffect];
    const s32 iIndex = s_xEffectIDs.Remove(pxEffect->GetID());
    TEVRA_ASSERT(iIndex >= 0, "Effect not found in tree");
    TEVRA_ASSERT(iIndex < 0 || static_cast<u32>(iIndex) == uEffect, "Index from tree does not match our own");
    TEVRA_DELETE(pxEffect);
    --m_uNumEffects;
    s_apxEffects[uEffect] = s_apxEffects[m_uNumEffects];
    s_apxEffects[m_uNumEffects] = nullptr;
}

// Dead effects of every group leave the table, whatever passes the frame draws.
void Tevra_PFX_System::RemoveDeadEffects()
{
    u32 uEffect = 0;
    while (uEffect < m_uNumEffects)
    {
        if (s_apxEffects[uEffect]->GetState() == Tevra_PFX_Effect::STATE_DEAD)
            RemoveEffectAt(uEffect);
        else
            ++uEffect;
    }
}

// ---- Per frame ------------------------------------------------------------------------------------------------

void Tevra_PFX_System::UpdateEffects()
{
    TEVRA_ASSERT(m_uNumHeatHazeSources == 0, "Expecting buffered heat haze sources to be cleared by now");
    RemoveDeadEffects();
    for (u32 u = 0; u < m_uNumEffects; ++u)
    {
        Tevra_PFX_Effect* pxEffect = s_apxEffects[u];
        const Tevra_PFX_Effect::eState eState = pxEffect->GetState();
        if (eState == Tevra_PFX_Effect::STATE_ACTIVE || eState == Tevra_PFX_Effect::STATE_STOPPING)
            pxEffect->Update();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::RenderEffects
//   Finished effects are drawn (they have no particles) and kept; Dead ones, of any group, are removed.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_System::RenderEffects(u32 uRenderGroup)
{
    Tevra_Platform_PFX::BeginRender();
    u32 uEffect = 0;
    while (uEffect < m_uNumEffects)
    {
        Tevra_PFX_Effect* pxEffect = s_apxEffects[uEffect];
        if (pxEffect->GetState() == Tevra_PFX_Effect::STATE_DEAD)
        {
            RemoveEffectAt(uEffect);
            continue;
        }
        if (pxEffect->GetRenderGroup() == uRenderGroup)
            pxEffect->Render();
        ++uEffect;
    }
    FlushRenderQueue();
    Tevra_Platform_PFX::EndRender();

    s_bHeatHazePass = true;
    RenderHeatHaze();
    s_bHeatHazePass = false;
}

void Tevra_PFX_System::QueueParticles(const Tevra_PFX_ParticleTemplate* pxTemplate,
                                      const Tevra_PFX_Particle* pxParticles, u32 uCount, const Tevra_Vector_4& rxColour,
                                      Tevra_PFX_Effect* pxEffect)
{
    if (!TEVRA_VERIFY(pxParticles && pxEffect && pxTemplate, "Invalid parameters to QueueParticles") ||
        !TEVRA_VERIFY(s_pxRenderQueue, "s_pxRenderQueue"))
        return;
    if (s_iNumRenderQueueEntries == TEVRA_PFX_RENDER_QUEUE_SIZE)
        FlushRenderQueue();
    Tevra_PFX_RenderQueueEntry& rxEntry = s_pxRenderQueue[s_iNumRenderQueueEntries++];
    rxEntry.m_pxParticles = pxParticles;
    rxEntry.m_uNumParticles = uCount;
    rxEntry.m_xColour = rxColour;
    rxEntry.m_pxEffect = pxEffect;
    rxEntry.m_pxNext = pxTemplate->m_pxRenderQueueHead;
    pxTemplate->m_pxRenderQueueHead = &rxEntry;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::FlushRenderQueue
//   Template by template in table order; within one, the batch queued last is drawn first.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_System::FlushRenderQueue()
{
    if (s_iNumRenderQueueEntries == 0)
        return;
    if (!TEVRA_VERIFY(s_pxRenderQueue, "s_pxRenderQueue"))
        return;
    const u32 uNumTemplates = GetNumParticleTemplates();
    for (u32 u = 0; u < uNumTemplates; ++u)
    {
        Tevra_PFX_ParticleTemplate* pxTemplate = GetParticleTemplateAt(u);
        for (Tevra_PFX_RenderQueueEntry* pxEntry = pxTemplate->m_pxRenderQueueHead; pxEntry; pxEntry = pxEntry->m_pxNext)
            pxEntry->m_pxEffect->DrawParticles(pxEntry->m_pxParticles, pxEntry->m_uNumParticles, *pxTemplate,
                                               pxEntry->m_xColour);
        pxTemplate->m_pxRenderQueueHead = nullptr;
    }
    s_iNumRenderQueueEntries = 0;
}

u32 Tevra_PFX_System::GetNumRenderQueueEntries()
{
    return s_iNumRenderQueueEntries;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::AddHeatHazeSource
//   Outside the heat-haze pass a heat-haze source is held for it; inside, it is drawn at once.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PFX_System::AddHeatHazeSource(Tevra_PFX_Source* pxHeatHazeSource)
{
    if (!Tevra_Platform_PFX::HasHeatHaze())
        return true;
    TEVRA_ASSERT(pxHeatHazeSource && pxHeatHazeSource->IsHeatHazeSource(), "Sanity check");
    if (s_bHeatHazePass)
        return false;
    if (!TEVRA_VERIFY(m_uNumHeatHazeSources < TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES,
                      "Too many heat haze sources, consider increasing TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES"))
        return true;
    s_apxHeatHazeSources[m_uNumHeatHazeSources++] = pxHeatHazeSource;
    return true;
}

u32 Tevra_PFX_System::GetNumHeatHazeSources()
{
    return m_uNumHeatHazeSources;
}

void Tevra_PFX_System::RenderHeatHaze()
{
    if (m_uNumHeatHazeSources)
    {
        Tevra_Platform_PFX::BeginRender();
        for (u32 u = 0; u < m_uNumHeatHazeSources; ++u)
            s_apxHeatHazeSources[u]->Render(true);
        FlushRenderQueue();
        Tevra_Platform_PFX::EndRender();
    }
    m_uNumHeatHazeSources = 0;
}

bool Tevra_PFX_System::IsHeatHazePass()
{
    return s_bHeatHazePass;
}
