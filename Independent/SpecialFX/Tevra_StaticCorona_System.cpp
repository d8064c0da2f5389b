/*
 * Keeps the level's coronas in one array and mirrors each entry into a corona of the shared pool.
 * AllocateCoronas grows the array, GetCorona gives an entry to fill in, and UpdateCorona then
 * carries its values to the pool; an edit to an entry does not show until that last call. Emptying
 * gives the pooled coronas back before the array goes.
 */
#include "Independent/SpecialFX/Tevra_StaticCorona_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"

namespace
{
constexpr u32 RESOURCE_STATIC_CORONAS = 17;

Tevra_StaticCorona* m_pxCoronas = nullptr;
s32 m_iArraySize = 0;

void Empty()
{
    // The handles live in the array, so they are given back before it is deleted.
    for (s32 i = 0; i < m_iArraySize; ++i)
        if (!(m_pxCoronas[i].m_uFlags & Tevra_StaticCorona::FLAG_NOT_ALLOCATED))
            Tevra_Corona_System::DestroyCorona(m_pxCoronas[i].m_iCoronaHandle);
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_STATIC_CORONAS);
    TEVRA_DELETE_ARRAY(m_pxCoronas);
    Tevra_ResourceAllocator::PopResourceType();
    m_pxCoronas = nullptr;
    m_iArraySize = 0;
}
} // namespace

// Forgets the array without freeing it, so one still held has to be emptied first by ResetLevel or
// Shutdown.
void Tevra_StaticCorona_System::Initialise()
{
    m_pxCoronas = nullptr;
    m_iArraySize = 0;
}

void Tevra_StaticCorona_System::ResetLevel()
{
    Empty();
}

void Tevra_StaticCorona_System::Shutdown()
{
    Empty();
}

// Growing moves every entry to a new array, so pointers from GetCorona are no longer valid
// afterwards; keep indices instead. With 3 entries and a count of 2, the new array holds 5 and the
// result is 3.
s32 Tevra_StaticCorona_System::AllocateCoronas(s32 iCount)
{
    // The result here is the current size, an index at which no entry exists yet.
    if (iCount <= 0)
        return m_iArraySize;
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_STATIC_CORONAS);
    Tevra_StaticCorona* pxNewCoronas = TEVRA_NEW_ARRAY(Tevra_StaticCorona, static_cast<u32>(m_iArraySize + iCount));
    Tevra_ResourceAllocator::PopResourceType();
    // The resource type is popped before this test, so the early return leaves the type stack
    // balanced and the old array untouched.
    if (!TEVRA_VERIFY(pxNewCoronas, "Failed to allocate coronas"))
        return -1;
    // The handles are copied along, so each pooled corona passes to the new entry and is not
    // destroyed with the old array.
    for (s32 i = 0; i < m_iArraySize; ++i)
        pxNewCoronas[i] = m_pxCoronas[i];
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_STATIC_CORONAS);
    TEVRA_DELETE_ARRAY(m_pxCoronas);
    Tevra_ResourceAllocator::PopResourceType();
    m_pxCoronas = pxNewCoronas;
    const s32 iFirst = m_iArraySize;
    m_iArraySize += iCount;
    for (s32 i = iFirst; i < m_iArraySize; ++i)
        m_pxCoronas[i].m_uFlags &= ~Tevra_StaticCorona::FLAG_NOT_ALLOCATED;
    return iFirst;
}

Tevra_StaticCorona* Tevra_StaticCorona_System::GetCorona(s32 iIndex)
{
    if (!TEVRA_VERIFY(m_pxCoronas, "m_pxCoronas") ||
        !TEVRA_VERIFY(iIndex >= 0 && iIndex < m_iArraySize, "iIndex>=0 && iIndex < m_iArraySize") ||
        !TEVRA_VERIFY(!(m_pxCoronas[iIndex].m_uFlags & Tevra_StaticCorona::FLAG_NOT_ALLOCATED),
                      "Trying to access invalid corona"))
        return nullptr;
    return &m_pxCoronas[iIndex];
}

s32 Tevra_StaticCorona_System::GetArraySize()
{
    return m_iArraySize;
}

void Tevra_StaticCorona_System::UpdateCorona(Tevra_StaticCorona& rxEntry)
{
    if (rxEntry.m_iTexture == -1)
    {
        Tevra_Corona_System::DestroyCorona(rxEntry.m_iCoronaHandle);
        return;
    }
    if (rxEntry.m_iCoronaHandle == -1)
        rxEntry.m_iCoronaHandle = Tevra_Corona_System::CreateCorona();
    Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(rxEntry.m_iCoronaHandle);
    // Without a pooled corona the entry is left unshown; while its handle is still -1, a later
    // call tries again to create one.
    if (rxEntry.m_iCoronaHandle == -1 || !pxCorona)
        return;
    pxCorona->m_xPosition = Tevra_Vector_3(rxEntry.m_afPosition[0], rxEntry.m_afPosition[1], rxEntry.m_afPosition[2]);
    pxCorona->m_xDirection = Tevra_Vector_3(rxEntry.m_afDirection[0], rxEntry.m_afDirection[1], rxEntry.m_afDirection[2]);
    pxCorona->m_fSize = rxEntry.m_fSize;
    pxCorona->m_iTexture = rxEntry.m_iTexture;
    for (u32 u = 0; u < 3; ++u)
        pxCorona->m_afColour[u] = rxEntry.m_afColour[u];
    pxCorona->m_uFlags |= Tevra_Corona::FLAG_REFRESHED;
    // Clears as well as sets, so a flag taken off the entry also leaves the pooled corona, while
    // its other flags stay as they are.
    const auto Set = [pxCorona](bool bOn, u32 uFlag) {
        pxCorona->m_uFlags = bOn ? (pxCorona->m_uFlags | uFlag) : (pxCorona->m_uFlags & ~uFlag);
    };
    Set(rxEntry.m_uFlags & Tevra_StaticCorona::FLAG_DIRECTIONAL, Tevra_Corona::FLAG_DIRECTIONAL);
    Set(rxEntry.m_uFlags & Tevra_StaticCorona::FLAG_NO_DISTANCE_LIMIT, Tevra_Corona::FLAG_NO_DISTANCE_LIMIT);
    Set(rxEntry.m_uFlags & Tevra_StaticCorona::FLAG_NO_NEAR_FADE, Tevra_Corona::FLAG_NO_NEAR_FADE);
}
