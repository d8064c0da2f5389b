/*
 * Keeps the live particle effects and drives them each frame. They sit in two fixed tables, one
 * per random stream, and are found by ID through each table's tree. Destroying an effect by ID
 * only marks it dead; the update and render passes delete it later. UpdateEffects advances the
 * effects; RenderEffects then draws one render group, flushes the batches queued by template, and
 * last draws the heat-haze sources held back meanwhile. Queue entries and held sources are bare
 * pointers into live effects, so whatever deletes all effects must empty both as well.
 */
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
// An effect table (a plain static array, so it exists before any code runs and needs no storage of its own) and
// the tree that maps its IDs to its slots. Table 0 holds the effects that draw from the main random stream, table
// 1 those with their own stream.
struct EffectTable
{
    // The live effects are packed into slots 0 to uNumEffects - 1 and the slots above are null, so
    // a loop over the table needs no test for gaps.
    Tevra_PFX_Effect* apxEffects[TEVRA_PFX_MAX_ACTIVE_EFFECTS] = {};
    u32 uNumEffects = 0;
    Tevra_RandTree xIDs;
};
constexpr u32 MAIN_RANDOM_TABLE = 0;
constexpr u32 OWN_RANDOM_TABLE = 1;
constexpr u32 NUM_TABLES = 2;
EffectTable s_axTables[NUM_TABLES];

// Kept apart from the stream, whose state moves on as numbers are drawn, so that Initialise and
// ResetLevel can restart the same sequence.
u32 s_uOwnRandomSeed = 0;
Tevra_RandomStream s_xOwnRandom(0);

u32 TableFor(u32 uEffectFlags)
{
    return (uEffectFlags & Tevra_PFX_Effect::FLAG_OWN_RANDOM) ? OWN_RANDOM_TABLE : MAIN_RANDOM_TABLE;
}

// Null for the main table, which has no stream of its own here.
Tevra_RandomStream* RandomOfTable(u32 uTable)
{
    return uTable == OWN_RANDOM_TABLE ? &s_xOwnRandom : nullptr;
}

Tevra_PFX_Source* s_apxHeatHazeSources[TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES] = {};
u32 m_uNumHeatHazeSources = 0;

// One counter serves both tables, so IDs taken from it do not clash between them. Reset and
// ResetLevel leave it running, so until it wraps an old handle does not come to name a newer
// effect.
u32 s_uNextEffectID = 1;
bool s_bHeatHazePass = false;
bool s_bInitialised = false;

// Allocated by Initialise at a fixed size and not moved until Shutdown, so entries can link to
// each other by address.
Tevra_PFX_RenderQueueEntry* s_pxRenderQueue = nullptr;
u32 s_iNumRenderQueueEntries = 0;

Tevra_PFX_Services s_xServices;
} // namespace

// ---- Life cycle -----------------------------------------------------------------------------------------------

void Tevra_PFX_System::Initialise()
{
    // A second call leaves the running system as it is.
    if (!TEVRA_VERIFY(!s_bInitialised, "Particle system already initialised"))
        return;
    s_uNextEffectID = 1;
    s_bHeatHazePass = false;
    s_xOwnRandom.Seed(s_uOwnRandomSeed);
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
    // The effects go before the template tables: DestroyAllEffects still walks the particle
    // templates to clear their queue heads, and sources hold pointers to their templates.
    DestroyAllEffects();
    FreeTemplateTables();
    TEVRA_DELETE_ARRAY(s_pxRenderQueue);
    s_iNumRenderQueueEntries = 0;
    s_bInitialised = false;
}

// Deletes the effects first, then the templates their sources point at, and restarts the own
// stream from its stored seed. The render queue's storage and the ID counter stay.
void Tevra_PFX_System::ResetLevel()
{
    Tevra_Platform_PFX::Reset();
    DestroyAllEffects();
    DestroyAllTemplates();
    s_xOwnRandom.Seed(s_uOwnRandomSeed);
}

// Lighter than ResetLevel: the templates stay and the own random stream runs on from where it was.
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
    for (EffectTable& rxTable : s_axTables)
    {
        // Counts down to 1 and uses u - 1 as the slot, since an unsigned u could never fall below
        // 0 to end the loop.
        for (u32 u = rxTable.uNumEffects; u > 0; --u)
        {
            TEVRA_DELETE(rxTable.apxEffects[u - 1]);
            rxTable.apxEffects[u - 1] = nullptr;
        }
        rxTable.uNumEffects = 0;
        rxTable.xIDs.Clear();
    }
    m_uNumHeatHazeSources = 0;
    // Zeroing the entry count is not enough: a head left set would make a later flush walk entries
    // whose particles are gone.
    for (u32 u = 0; u < GetNumParticleTemplates(); ++u)
        GetParticleTemplateAt(u)->m_pxRenderQueueHead = nullptr;
    s_iNumRenderQueueEntries = 0;
}

// The seed is stored as well as applied, so one given before Initialise survives it.
void Tevra_PFX_System::SeedOwnRandom(u32 uSeed)
{
    s_uOwnRandomSeed = uSeed;
    s_xOwnRandom.Seed(uSeed);
}

Tevra_RandomStream* Tevra_PFX_System::GetRandomFor(u32 uEffectFlags)
{
    return RandomOfTable(TableFor(uEffectFlags));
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

bool Tevra_PFX_System::CanCreateEffect(u32 uEffectFlags)
{
    // The limit holds per table: a full main table does not stop an effect that has its own
    // stream.
    return s_axTables[TableFor(uEffectFlags)].uNumEffects < TEVRA_PFX_MAX_ACTIVE_EFFECTS;
}

u32 Tevra_PFX_System::TakeNextEffectID()
{
    return s_uNextEffectID++;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::RegisterEffect
//   The tree gives a new key the node count as its value, which is the effect's slot: the table and the tree
//   grow together. The effect's flags choose its table.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_PFX_System::RegisterEffect(Tevra_PFX_Effect* pxEffect, u32 uEffectID)
{
    // Returns the slot plus one, so that 0 can mean failure. With 3 effects in the table the tree
    // gives 3, the effect goes into slot 3 and the result is 4. On failure the effect is not
    // stored.
    const u32 uTable = TableFor(pxEffect->GetFlags());
    EffectTable& rxTable = s_axTables[uTable];
    if (!TEVRA_VERIFY(rxTable.uNumEffects < TEVRA_PFX_MAX_ACTIVE_EFFECTS,
                      "Should have checked CanCreateEffect() before creating effect"))
        return 0;
    // Opened before the tree is touched, so that the insertion runs under this table's stream.
    const Tevra_RandomStreamScope xRandom(RandomOfTable(uTable));
    s32 iIndex = -1;
    const bool bAlreadyExisted = rxTable.xIDs.Insert(uEffectID, iIndex);
    if (!TEVRA_VERIFY(!bAlreadyExisted, "Effect ID registered twice"))
        return 0;
    // GetEffect uses the tree's value as the slot, so the two must agree. On a mismatch the key is
    // taken out again, or the ID would lead to the wrong slot.
    if (!TEVRA_VERIFY(static_cast<u32>(iIndex) == rxTable.uNumEffects,
                      "Unexpected index for new effect given by hash tree"))
    {
        if (iIndex >= 0)
            rxTable.xIDs.Remove(uEffectID);
        return 0;
    }
    rxTable.apxEffects[rxTable.uNumEffects++] = pxEffect;
    return rxTable.uNumEffects;
}

// The ID does not tell which table holds it, so both are searched. An effect marked dead is still
// found until it is removed, and the pointer is good only until then.
Tevra_PFX_Effect* Tevra_PFX_System::GetEffect(u32 uEffectID)
{
    if (uEffectID == TEVRA_PFX_INVALID_EFFECT_ID)
        return nullptr;
    for (const EffectTable& rxTable : s_axTables)
    {
        const s32 iIndex = rxTable.xIDs.Find(uEffectID);
        if (iIndex >= 0)
            return static_cast<u32>(iIndex) < rxTable.uNumEffects ? rxTable.apxEffects[iIndex] : nullptr;
    }
    return nullptr;
}

// An unknown ID gives null quietly, while the ID of another kind of effect trips the check. That
// check is what makes the downcast valid.
Tevra_PFX_Entity_Effect* Tevra_PFX_System::GetEntityEffect(u32 uEffectID)
{
    Tevra_PFX_Effect* pxEffect = GetEffect(uEffectID);
    if (!pxEffect)
        return nullptr;
    if (!TEVRA_VERIFY(pxEffect->IsEntityEffect(), "Handle passed into GetEntityEffect is for a non entity effect"))
        return nullptr;
    return static_cast<Tevra_PFX_Entity_Effect*>(pxEffect);
}

// A null direction is passed on as a null orientation. A bare nullptr as the third argument is
// ambiguous with the matrix overload, so callers need a typed pointer.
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

// False means that the ID names no entity effect and nothing was stopped.
bool Tevra_PFX_System::SetEffectStopped(u32 uEffectID, bool bImmediately)
{
    Tevra_PFX_Entity_Effect* pxEffect = GetEntityEffect(uEffectID);
    if (!pxEffect)
        return false;
    pxEffect->SetStopped(bImmediately);
    return true;
}

// Only marks the effect dead and leaves the deletion to UpdateEffects or RenderEffects, so a table
// being walked does not change under its loop. The caller's handle is invalidated even if the
// effect had already gone.
void Tevra_PFX_System::DestroyEffect(u32& ruEffectID)
{
    if (Tevra_PFX_Effect* pxEffect = GetEffect(ruEffectID))
        pxEffect->SetState(Tevra_PFX_Effect::STATE_DEAD);
    ruEffectID = TEVRA_PFX_INVALID_EFFECT_ID;
}

u32 Tevra_PFX_System::GetNumEffects()
{
    return s_axTables[MAIN_RANDOM_TABLE].uNumEffects + s_axTables[OWN_RANDOM_TABLE].uNumEffects;
}

// Treats the tables as one list, main table first. With 3 main effects and 2 of the other kind,
// index 4 skips the first table as 4 - 3 = 1 and gives slot 1 of the second. Past the end it gives
// null.
Tevra_PFX_Effect* Tevra_PFX_System::GetEffectAtIndex(u32 uIndex)
{
    for (const EffectTable& rxTable : s_axTables)
    {
        if (uIndex < rxTable.uNumEffects)
            return rxTable.apxEffects[uIndex];
        uIndex -= rxTable.uNumEffects;
    }
    return nullptr;
}

// The inverse of GetEffectAtIndex: slot 1 of the second table, behind 3 main effects, gives 4. The
// index does not last, since a removal moves effects and a new main effect shifts those of the
// second table.
s32 Tevra_PFX_System::FindEffectIndex(u32 uEffectID)
{
    if (uEffectID == TEVRA_PFX_INVALID_EFFECT_ID)
        return -1;
    u32 uBefore = 0;
    for (const EffectTable& rxTable : s_axTables)
    {
        const s32 iIndex = rxTable.xIDs.Find(uEffectID);
        if (iIndex >= 0)
            return iIndex + static_cast<s32>(uBefore);
        uBefore += rxTable.uNumEffects;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::RemoveEffectAt
//   The last effect moves into the slot; the tree moves its index with it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_System::RemoveEffectAt(u32 uTable, u32 uEffect)
{
    EffectTable& rxTable = s_axTables[uTable];
    const Tevra_RandomStreamScope xRandom(RandomOfTable(uTable));
    Tevra_PFX_Effect* pxEffect = rxTable.apxEffects[uEffect];
    // The tree must give up the ID first, while the effect still exists to be asked for it.
    const s32 iIndex = rxTable.xIDs.Remove(pxEffect->GetID());
    TEVRA_ASSERT(iIndex >= 0, "Effect not found in tree");
    // Lets a negative index through, so a missing ID trips only the assert above.
    TEVRA_ASSERT(iIndex < 0 || static_cast<u32>(iIndex) == uEffect, "Index from tree does not match our own");
    TEVRA_DELETE(pxEffect);
    --rxTable.uNumEffects;
    // With 5 effects and slot 1 removed, slot 4 moves into slot 1 and is then cleared. If the last
    // effect is the one removed, the slot is copied onto itself and the next line clears it.
    rxTable.apxEffects[uEffect] = rxTable.apxEffects[rxTable.uNumEffects];
    rxTable.apxEffects[rxTable.uNumEffects] = nullptr;
}

// Dead effects of every group leave the table, whatever passes the frame draws.
void Tevra_PFX_System::RemoveDeadEffects(u32 uTable)
{
    EffectTable& rxTable = s_axTables[uTable];
    u32 uEffect = 0;
    // Steps on only past an effect it keeps: after a removal the same slot holds the former last
    // effect, which needs its own test.
    while (uEffect < rxTable.uNumEffects)
    {
        if (rxTable.apxEffects[uEffect]->GetState() == Tevra_PFX_Effect::STATE_DEAD)
            RemoveEffectAt(uTable, uEffect);
        else
            ++uEffect;
    }
}

// ---- Per frame ------------------------------------------------------------------------------------------------

void Tevra_PFX_System::UpdateEffects()
{
    // The removals and updates below can free what a held source pointer refers to, so none may be
    // left over from rendering.
    TEVRA_ASSERT(m_uNumHeatHazeSources == 0, "Expecting buffered heat haze sources to be cleared by now");
    for (u32 uTable = 0; uTable < NUM_TABLES; ++uTable)
    {
        RemoveDeadEffects(uTable);
        const Tevra_RandomStreamScope xRandom(RandomOfTable(uTable));
        EffectTable& rxTable = s_axTables[uTable];
        // The count is read anew on each turn, so an effect registered in this table during an
        // update is appended and reached by the same loop.
        for (u32 u = 0; u < rxTable.uNumEffects; ++u)
        {
            Tevra_PFX_Effect* pxEffect = rxTable.apxEffects[u];
            const Tevra_PFX_Effect::eState eState = pxEffect->GetState();
            // Effects in other states, such as one marked dead during this loop, stay in the table
            // without an update.
            if (eState == Tevra_PFX_Effect::STATE_ACTIVE || eState == Tevra_PFX_Effect::STATE_STOPPING)
                pxEffect->Update();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::RenderEffects
//   Finished effects are drawn (they have no particles) and kept; Dead ones, of any group, are removed.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_System::RenderEffects(u32 uRenderGroup)
{
    Tevra_Platform_PFX::BeginRender();
    for (u32 uTable = 0; uTable < NUM_TABLES; ++uTable)
    {
        EffectTable& rxTable = s_axTables[uTable];
        u32 uEffect = 0;
        while (uEffect < rxTable.uNumEffects)
        {
            Tevra_PFX_Effect* pxEffect = rxTable.apxEffects[uEffect];
            // Tested before the draw, so that a dead effect queues no batch that its deletion
            // would leave dangling.
            if (pxEffect->GetState() == Tevra_PFX_Effect::STATE_DEAD)
            {
                RemoveEffectAt(uTable, uEffect);
                continue;
            }
            if (pxEffect->GetRenderGroup() == uRenderGroup)
                pxEffect->Render();
            ++uEffect;
        }
    }
    // Must come before EndRender: apart from early flushes of a full queue, the batches queued
    // above are drawn only here.
    FlushRenderQueue();
    Tevra_Platform_PFX::EndRender();

    // Raised before the held sources render, so that AddHeatHazeSource tells them to draw instead
    // of holding them again.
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
    // A full queue is drawn at once and started afresh. No batch is lost, but a template's batches
    // from before and after this point are no longer drawn together.
    if (s_iNumRenderQueueEntries == TEVRA_PFX_RENDER_QUEUE_SIZE)
        FlushRenderQueue();
    Tevra_PFX_RenderQueueEntry& rxEntry = s_pxRenderQueue[s_iNumRenderQueueEntries++];
    // Only the pointer is kept, so the particle array must neither move nor be freed before the
    // flush.
    rxEntry.m_pxParticles = pxParticles;
    rxEntry.m_uNumParticles = uCount;
    rxEntry.m_xColour = rxColour;
    rxEntry.m_pxEffect = pxEffect;
    // Pushed onto the front of the template's chain: batches queued as A, B, C are linked C, B, A.
    // The template is const here, so its head must be a member that can change all the same.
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
        // Cleared before the entries are used again; otherwise the next chain would run on into
        // stale links.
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
    // True tells the caller that the source is dealt with, false that it should draw it now. On a
    // platform without heat haze the source is therefore not drawn at all.
    if (!Tevra_Platform_PFX::HasHeatHaze())
        return true;
    TEVRA_ASSERT(pxHeatHazeSource && pxHeatHazeSource->IsHeatHazeSource(), "Sanity check");
    if (s_bHeatHazePass)
        return false;
    // Beyond the limit the source is left out of this pass; true still keeps the caller from
    // drawing it.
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

// Needs the pass flag raised first: otherwise a source offering itself through AddHeatHazeSource
// would be added to the very list being walked. The list is emptied at the end, ready for the next
// group or update.
void Tevra_PFX_System::RenderHeatHaze()
{
    if (m_uNumHeatHazeSources)
    {
        Tevra_Platform_PFX::BeginRender();
        for (u32 u = 0; u < m_uNumHeatHazeSources; ++u)
            s_apxHeatHazeSources[u]->Render(true);
        // Draws whatever the sources queued instead of drawing at once; with an empty queue it
        // returns straight away.
        FlushRenderQueue();
        Tevra_Platform_PFX::EndRender();
    }
    m_uNumHeatHazeSources = 0;
}

bool Tevra_PFX_System::IsHeatHazePass()
{
    return s_bHeatHazePass;
}
