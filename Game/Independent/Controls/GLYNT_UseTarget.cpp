/*
 * Threads the targets of each category into a doubly linked list through their own pointers, so
 * registering allocates nothing. The constructor appends and the destructor unlinks, which keeps a
 * list in order of construction. A walk must fetch GetNext before its current target is destroyed.
 */
#include "Game/Independent/Controls/GLYNT_UseTarget.h"

namespace
{
struct CategoryList
{
    GLYNT_UseTarget* pxFirst = nullptr;
    GLYNT_UseTarget* pxLast = nullptr;
};
CategoryList s_axLists[GLYNT_UseTarget::NUM_CATEGORIES];
} // namespace

// A category out of range is filed as a pickup, so m_eCategory is a valid list index for the
// destructor too.
GLYNT_UseTarget::GLYNT_UseTarget(eCategory eWhich)
    : m_eCategory(eWhich < NUM_CATEGORIES ? eWhich : CATEGORY_PICKUP), m_pxPrevious(nullptr), m_pxNext(nullptr)
{
    CategoryList& rxList = s_axLists[m_eCategory];
    m_pxPrevious = rxList.pxLast;
    if (rxList.pxLast)
        rxList.pxLast->m_pxNext = this;
    else
        rxList.pxFirst = this;
    rxList.pxLast = this;
}

GLYNT_UseTarget::~GLYNT_UseTarget()
{
    CategoryList& rxList = s_axLists[m_eCategory];
    if (m_pxPrevious)
        m_pxPrevious->m_pxNext = m_pxNext;
    else
        rxList.pxFirst = m_pxNext;
    if (m_pxNext)
        m_pxNext->m_pxPrevious = m_pxPrevious;
    else
        rxList.pxLast = m_pxPrevious;
}

GLYNT_UseTarget* GLYNT_UseTarget::GetFirst(eCategory eWhich)
{
    return eWhich < NUM_CATEGORIES ? s_axLists[eWhich].pxFirst : nullptr;
}

// If two targets share a GUID, the lower category wins, then the earlier constructed.
GLYNT_UseTarget* GLYNT_UseTarget::FindByGuid(Tevra_Guid uGuid)
{
    for (const CategoryList& rxList : s_axLists)
        for (GLYNT_UseTarget* pxTarget = rxList.pxFirst; pxTarget; pxTarget = pxTarget->m_pxNext)
            if (pxTarget->GetUseGuid() == uGuid)
                return pxTarget;
    return nullptr;
}
