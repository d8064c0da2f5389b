// Tevra_Physics_Contact: the shared contact pool and the node lists.

#include "Independent/Physics/Tevra_Physics_Contact.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <new>

// Hands out the contacts that hold ragdoll nodes on level triangles and keeps them in a doubly
// linked list per node. InitialisePool has to run before the first Allocate; without the pool
// Allocate reports and gives null. AddContact and RemoveContact work on a list head passed by
// reference, so the node's own pointer follows the change.
Tevra_Mempool* Tevra_Physics_Contact::s_pxContactPool = nullptr;

namespace
{
constexpr s32 CONTACTS_PER_BLOCK = 8;
}

void Tevra_Physics_Contact::InitialisePool()
{
    if (!TEVRA_VERIFY(s_pxContactPool == nullptr, "Already been initialised?"))
        return;
    s_pxContactPool = TEVRA_NEW Tevra_Mempool(CONTACTS_PER_BLOCK, static_cast<s32>(sizeof(Tevra_Physics_Contact)));
}

void Tevra_Physics_Contact::ResetPool()
{
    if (!TEVRA_VERIFY(s_pxContactPool, "Reset called when not Initialised - crash imminent."))
        return;
    s_pxContactPool->Reset();
}

void Tevra_Physics_Contact::ShutdownPool()
{
    if (!s_pxContactPool)
        return;
    s_pxContactPool->Reset();
    TEVRA_DELETE(s_pxContactPool);
}

bool Tevra_Physics_Contact::IsPoolInitialised()
{
    return s_pxContactPool != nullptr;
}

u32 Tevra_Physics_Contact::GetNumberAllocated()
{
    return s_pxContactPool ? s_pxContactPool->GetNumAllocated() : 0;
}

Tevra_Physics_Contact* Tevra_Physics_Contact::Allocate()
{
    if (!TEVRA_VERIFY(s_pxContactPool, "Mempool not been initialised?"))
        return nullptr;
    void* pStorage = s_pxContactPool->Allocate();
    if (!TEVRA_VERIFY(pStorage, "Out of memory?"))
        return nullptr;
    // The pool deals in raw storage: constructing here gives reused memory null links and a zero
    // m_fDeepest.
    return new (pStorage) Tevra_Physics_Contact();
}

void Tevra_Physics_Contact::Free(Tevra_Physics_Contact* pxContact)
{
    if (!TEVRA_VERIFY(s_pxContactPool, "Mempool not been initialised?"))
        return;
    if (!TEVRA_VERIFY(pxContact, "null Contact pointer"))
        return;
    // Counterpart of the placement new in Allocate: the object ends before its storage returns to
    // the pool.
    pxContact->~Tevra_Physics_Contact();
    s_pxContactPool->Free(pxContact);
}

Tevra_Physics_Contact* Tevra_Physics_Contact::AddContact(Tevra_Physics_Contact*& rpxHead)
{
    Tevra_Physics_Contact* pxContact = Allocate();
    if (!pxContact)
        return nullptr;
    // m_pxPrevious stays null from the constructor, and that null is how RemoveContact recognises
    // the head.
    pxContact->m_pxNext = rpxHead;
    if (rpxHead)
        rpxHead->m_pxPrevious = pxContact;
    rpxHead = pxContact;
    return pxContact;
}

void Tevra_Physics_Contact::RemoveContact(Tevra_Physics_Contact*& rpxHead, Tevra_Physics_Contact* pxContact)
{
    // The contact must belong to rpxHead's list: without a predecessor it is taken for the head
    // and rpxHead is overwritten.
    if (pxContact->m_pxPrevious)
        pxContact->m_pxPrevious->m_pxNext = pxContact->m_pxNext;
    else
        rpxHead = pxContact->m_pxNext;
    if (pxContact->m_pxNext)
        pxContact->m_pxNext->m_pxPrevious = pxContact->m_pxPrevious;
    Free(pxContact);
}

void Tevra_Physics_Contact::ClearContacts(Tevra_Physics_Contact*& rpxHead)
{
    while (rpxHead)
    {
        // Read before Free, which ends the contact holding the link.
        Tevra_Physics_Contact* pxNext = rpxHead->m_pxNext;
        Free(rpxHead);
        rpxHead = pxNext;
    }
}
