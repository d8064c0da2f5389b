/*
 * Packs a link's strength into its flag word and hands out links from one shared pool. Initialise
 * must come before the first Allocate, which otherwise returns null. After Shutdown, Free does
 * nothing, and the raised generation tells holders that their links are gone.
 */
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"

#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>
#include <new>

namespace
{
// The pool itself sits in static storage, so that an idle pool (no link handed out) holds no memory at all.
alignas(Tevra_Mempool) unsigned char s_aucPoolStorage[sizeof(Tevra_Mempool)];
Tevra_Mempool* s_pxSenseLinkMempool = nullptr;
u32 s_uGeneration = 0;
} // namespace

void GLYNT_AI_SenseLink::SetStrength(f32 fStrength)
{
    // 0.7 gives 11.2, stored as 11 and read back as 0.6875; 1.0 gives 16, held to 15 and read back
    // as 0.9375. The limits come before the cast because converting a negative or NaN float to
    // unsigned is undefined.
    f32 fSixteenths = std::floor(fStrength * 16.0f);
    if (!(fSixteenths >= 0.0f)) // NaN too
        fSixteenths = 0.0f;
    if (fSixteenths > 15.0f)
        fSixteenths = 15.0f;
    m_uFlags = (m_uFlags & ~STRENGTH_MASK) | (static_cast<u32>(fSixteenths) << STRENGTH_SHIFT);
}

f32 GLYNT_AI_SenseLink::GetStrength() const
{
    return static_cast<f32>((m_uFlags & STRENGTH_MASK) >> STRENGTH_SHIFT) / 16.0f;
}

void GLYNT_AI_SenseLink::Initialise()
{
    if (!TEVRA_VERIFY(!s_pxSenseLinkMempool, "Expected a null pointer here"))
        return;
    s_pxSenseLinkMempool =
        new (s_aucPoolStorage) Tevra_Mempool(LINKS_PER_BLOCK, static_cast<s32>(sizeof(GLYNT_AI_SenseLink)));
}

void GLYNT_AI_SenseLink::Shutdown()
{
    if (!TEVRA_VERIFY(s_pxSenseLinkMempool, "Unexpected null pointer"))
        return;
    s_pxSenseLinkMempool->~Tevra_Mempool();
    s_pxSenseLinkMempool = nullptr;
    ++s_uGeneration;
}

u32 GLYNT_AI_SenseLink::GetGeneration()
{
    return s_uGeneration;
}

bool GLYNT_AI_SenseLink::IsInitialised()
{
    return s_pxSenseLinkMempool != nullptr;
}

GLYNT_AI_SenseLink* GLYNT_AI_SenseLink::Allocate()
{
    if (!s_pxSenseLinkMempool)
        return nullptr;
    void* pMemory = s_pxSenseLinkMempool->Allocate();
    // Constructing in place sets the fields afresh, so a reused slot keeps nothing of its last
    // link.
    return pMemory ? new (pMemory) GLYNT_AI_SenseLink() : nullptr;
}

void GLYNT_AI_SenseLink::Free(GLYNT_AI_SenseLink* pxLink)
{
    if (!pxLink || !s_pxSenseLinkMempool)
        return;
    pxLink->~GLYNT_AI_SenseLink();
    s_pxSenseLinkMempool->Free(pxLink);
}

u32 GLYNT_AI_SenseLink::GetNumAllocated()
{
    return s_pxSenseLinkMempool ? s_pxSenseLinkMempool->GetNumAllocated() : 0u;
}
