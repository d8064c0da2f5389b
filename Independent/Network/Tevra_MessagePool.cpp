/*
 * Hands out messages from one fixed array through a singly linked free list, so taking or giving a
 * message never searches the array. Create threads the whole array onto the list, Take unlinks the
 * head and resets it, and Give releases the message's data and links it back in front. The array,
 * its size, the list head and the free count are shared file statics, which these calls change
 * only under the platform's critical section.
 */
#include "Independent/Network/Tevra_MessagePool.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_Poison.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"

namespace
{
Tevra_Message* s_pxMessages = nullptr;
u32 s_uCount = 0;
Tevra_Message* s_pxFreeList = nullptr;
u32 s_uNumberFree = 0;
} // namespace


bool Tevra_MessagePool::Create(u32 uCount)
{
    Tevra_CriticalSectionLock xLock;
    if (!TEVRA_VERIFY(!s_pxMessages, "message pool already exists"))
        return false;
    s_pxMessages = TEVRA_NEW_ARRAY(Tevra_Message, uCount);
    if (!s_pxMessages)
        return false;
    s_uCount = uCount;
    s_pxFreeList = nullptr;
    // Runs from the last element to the first, because each message is pushed at the head. With a
    // count of 3 the list reads 0, 1, 2, and the first Take returns element 0.
    for (u32 u = uCount; u > 0; --u)
    {
        Tevra_Message& xMessage = s_pxMessages[u - 1];
        xMessage.m_bInPool = true;
        xMessage.m_pxNext = s_pxFreeList;
        s_pxFreeList = &xMessage;
    }
    s_uNumberFree = uCount;
    return true;
}

void Tevra_MessagePool::Destroy()
{
    Tevra_CriticalSectionLock xLock;
    if (!s_pxMessages)
        return;
    for (u32 u = 0; u < s_uCount; ++u)
    {
        Tevra_Message& xMessage = s_pxMessages[u];
        TEVRA_UNPOISON(xMessage.m_auInlineData, Tevra_Message::INLINE_DATA_BYTES);
        // Inline data is part of the message itself, so only a separately allocated block is
        // deleted.
        if (xMessage.OwnsData() && !xMessage.HasInlineData())
        {
            u8* puData = static_cast<u8*>(xMessage.m_pData);
            TEVRA_DELETE_ARRAY(puData);
        }
    }
    TEVRA_DELETE_ARRAY(s_pxMessages);
    s_uCount = 0;
    s_pxFreeList = nullptr;
    s_uNumberFree = 0;
}

bool Tevra_MessagePool::Exists()
{
    return s_pxMessages != nullptr;
}

Tevra_Message* Tevra_MessagePool::Take()
{
    Tevra_CriticalSectionLock xLock;
    Tevra_Message* pxMessage = s_pxFreeList;
    if (!pxMessage)
        return nullptr;
    s_pxFreeList = pxMessage->m_pxNext;
    --s_uNumberFree;

    pxMessage->m_uTo = TEVRA_GUID_UNREGISTERED;
    pxMessage->m_uFrom = TEVRA_GUID_UNREGISTERED;
    pxMessage->m_fSentTime = 0.0f;
    pxMessage->m_uMessageId = 0;
    pxMessage->m_uClassification = 0;
    pxMessage->m_uDataSize = 0;
    pxMessage->m_pData = nullptr;
    pxMessage->m_uFlags = 0;
    pxMessage->m_iSourceMachine = TEVRA_MESSAGE_SOURCE_LOCAL;
    pxMessage->m_pxNext = nullptr;
    pxMessage->m_bInPool = false;
    return pxMessage;
}

void Tevra_MessagePool::Give(Tevra_Message* pxMessage)
{
    Tevra_CriticalSectionLock xLock;
    if (!TEVRA_VERIFY(Contains(pxMessage), "message is not from the network's message pool"))
        return;
    if (!TEVRA_VERIFY(!pxMessage->m_bInPool, "message freed twice"))
        return;
    // Must run before the pointer and flags are cleared below, or the allocation could no longer
    // be found.
    if (pxMessage->OwnsData() && !pxMessage->HasInlineData())
    {
        u8* puData = static_cast<u8*>(pxMessage->m_pData);
        TEVRA_DELETE_ARRAY(puData);
    }
    TEVRA_UNPOISON(pxMessage->m_auInlineData, Tevra_Message::INLINE_DATA_BYTES);
    pxMessage->m_pData = nullptr;
    pxMessage->m_uDataSize = 0;
    pxMessage->m_uFlags = 0;
    pxMessage->m_bInPool = true;
    pxMessage->m_pxNext = s_pxFreeList;
    s_pxFreeList = pxMessage;
    ++s_uNumberFree;
}

// Tests the half-open address range of the array: with a count of 4, elements 0 to 3 pass and the
// address after them fails. Null, or a pool that does not exist, gives false.
bool Tevra_MessagePool::Contains(const Tevra_Message* pxMessage)
{
    return pxMessage && s_pxMessages && pxMessage >= s_pxMessages && pxMessage < s_pxMessages + s_uCount;
}

u32 Tevra_MessagePool::GetNumberFree()
{
    return s_uNumberFree;
}

u32 Tevra_MessagePool::GetSize()
{
    return s_uCount;
}
