/*
 * Uses the last frame's delivery order to guess the coming targets; BeginFrame has to run before
 * each frame's Note calls to keep the two in step.
 */
#include "Independent/Entity/Tevra_Entity_DeliveryTrace.h"

#include "Independent/Entity/Tevra_Entity_System.h"

void Tevra_Entity_DeliveryTrace::BeginFrame()
{
    // The two arrays trade places, so after the first frames neither grows again.
    m_xGuide.swap(m_xNoted);
    m_xNoted.clear();
}

void Tevra_Entity_DeliveryTrace::Note(Tevra_Guid uTo)
{
    const std::size_t uIndex = m_xNoted.size();
    if (uIndex >= MAX_NOTED)
        return;
    m_xNoted.push_back(uTo);
    // Delivery 20 hints the slot of guide entry 32 and the entity of entry 26, whose slot was
    // hinted at delivery 14.
    if (uIndex + SLOT_AHEAD < m_xGuide.size())
        Tevra_Entity_System::PrefetchServerSlot(m_xGuide[uIndex + SLOT_AHEAD]);
    if (uIndex + ENTITY_AHEAD < m_xGuide.size())
        Tevra_Entity_System::PrefetchServerEntity(m_xGuide[uIndex + ENTITY_AHEAD]);
}

void Tevra_Entity_DeliveryTrace::Reset()
{
    // Swapping with an empty temporary frees the storage, which clear() would keep.
    std::vector<Tevra_Guid>().swap(m_xGuide);
    std::vector<Tevra_Guid>().swap(m_xNoted);
}
