#pragma once
// Tevra_Physics_Contact: a ragdoll node resting on a level triangle. It holds the node where it touched (static
// friction) until the node lifts off or is dragged away. One per node and triangle, in the node's list (doubly
// linked, newest first); all contacts come from one shared pool that grows by blocks of 8.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Mempool;

class Tevra_Physics_Contact
{
public:
    Tevra_Vector_3 m_xPoint; // where the node was put when the contact opened
    f32 m_fDeepest = 0.0f;   // the largest depth seen behind the contact plane
    bool m_bReleased = false;
    u32 m_uKey = 0; // the triangle (Tevra_Physics_EnvironmentCache)
    Tevra_Physics_Contact* m_pxPrevious = nullptr;
    Tevra_Physics_Contact* m_pxNext = nullptr;

    static void InitialisePool();
    // The pool must be empty (every ragdoll destroyed first).
    static void ResetPool();
    static void ShutdownPool();
    static bool IsPoolInitialised();
    static u32 GetNumberAllocated();

    // A fresh contact, or null (reported) without a pool or memory.
    static Tevra_Physics_Contact* Allocate();
    static void Free(Tevra_Physics_Contact* pxContact);

    // A new contact at the head of a node's list (null when none could be had).
    static Tevra_Physics_Contact* AddContact(Tevra_Physics_Contact*& rpxHead);
    // Unlinks the contact from the list and returns it to the pool.
    static void RemoveContact(Tevra_Physics_Contact*& rpxHead, Tevra_Physics_Contact* pxContact);
    // Returns every contact of the list to the pool.
    static void ClearContacts(Tevra_Physics_Contact*& rpxHead);

private:
    static Tevra_Mempool* s_pxContactPool;
};
