/*
 * Implements the message parts that change flags or guard data ownership.
 */
#include "Independent/Network/Tevra_Message.h"

#include "Independent/Debugging/Tevra_Assert.h"

void* Tevra_Message::GetData()
{
    TEVRA_ASSERT(OwnsData(), "returning non-const ptr to data we don't own");
    return m_pData;
}

void Tevra_Message::SetGuaranteed(bool bGuaranteed)
{
    if (bGuaranteed)
        m_uFlags |= FLAG_GUARANTEED;
    else
        m_uFlags &= ~FLAG_GUARANTEED;
}

void Tevra_Message::SetForwarded(bool bForwarded)
{
    if (bForwarded)
        m_uFlags |= FLAG_FORWARDED;
    else
        m_uFlags &= ~FLAG_FORWARDED;
}

void Tevra_Message::Describe(u16 uMessageId, u16 uClassification, Tevra_Guid uTo, Tevra_Guid uFrom, f32 fSentTime,
                             const void* pData, u32 uDataSize, bool bGuaranteed)
{
    // The pointer and flags are overwritten below, so owned data would be lost track of.
    TEVRA_ASSERT(!OwnsData(), "describing a message that owns its data");
    m_uMessageId = uMessageId;
    m_uClassification = uClassification;
    m_uTo = uTo;
    m_uFrom = uFrom;
    m_fSentTime = fSentTime;
    // The const is cast away only for storage; without the ownership flag, GetData asserts on this
    // pointer.
    m_pData = const_cast<void*>(pData);
    m_uDataSize = uDataSize;
    // Assigned whole, so a forwarded mark is cleared too.
    m_uFlags = bGuaranteed ? FLAG_GUARANTEED : 0u;
}
