#pragma once
// Tevra_EntityKindList: the list by GUID that an entity kind keeps of its own members (the templates, the start
// points, the damage volumes, the logic triggers), so that the kind and the game can find and walk them. Members
// join in their constructor and leave in their destructor. The buckets are made when the first member joins and
// freed when the last one leaves, so a kind with no members holds no storage between levels.

#include "Independent/Core/Tevra_HashedList.h"

template <class T, u32 LOG2_BUCKETS> class Tevra_EntityKindList
{
public:
    using List = Tevra_HashedList<T>;

    void Add(T* pxMember)
    {
        if (m_xList.GetBucketCount() == 0)
            m_xList.Initialise(LOG2_BUCKETS);
        m_xList.Add(pxMember);
    }

    void Remove(T* pxMember)
    {
        m_xList.Remove(pxMember);
        if (m_xList.GetCount() == 0)
            m_xList.Shutdown();
    }

    // The member with the GUID, passing over destroy-pending ones; none for 999.
    T* Find(u32 uGuid) const { return m_xList.FindObject(uGuid, true); }
    u32 GetCount() const { return m_xList.GetCount(); }
    const List& GetList() const { return m_xList; }

private:
    List m_xList;
};
