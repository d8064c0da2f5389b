/*
 * Runs one player's timed disarm. StartDisarm fixes the target, its position and the start time;
 * Update then advances the progress until the work is abandoned or reaches COMPLETE, when Complete
 * records the bomb and sends the notices.
 */
#include "Game/Independent/Inventory/GLYNT_BombDisarm_Manager.h"

#include "Game/Independent/Inventory/GLYNT_TimedWork_Links.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Timers.h"

GLYNT_BombDisarm_Manager::GLYNT_BombDisarm_Manager(Tevra_Guid uOwner) : m_uOwner(uOwner)
{
}

bool GLYNT_BombDisarm_Manager::StartDisarm(Tevra_Guid uBomb)
{
    Tevra_Vector_3 xPosition;
    // Looked up into a local first, so a bomb that cannot be found leaves a disarm already running
    // untouched.
    if (!GLYNT_TimedWork_Links::GetObjectPosition(uBomb, xPosition))
        return false;
    m_uTarget = uBomb;
    m_xTargetPosition = xPosition;
    m_fStartTime = Tevra_Timers::GetGameTime();
    m_bDisarming = true;
    m_fProgress = 0.0f;
    return true;
}

void GLYNT_BombDisarm_Manager::Update()
{
    if (!m_bDisarming)
        return;
    if (!GLYNT_TimedWork_Links::Advance(m_uOwner, m_xTargetPosition, m_fStartTime, m_fProgress))
    {
        m_bDisarming = false;
        return;
    }
    if (m_fProgress >= GLYNT_TimedWork_Links::COMPLETE)
        Complete();
}

void GLYNT_BombDisarm_Manager::Complete()
{
    if (m_uDisarmedCount < MAX_DISARMED)
        m_auDisarmed[m_uDisarmedCount++] = m_uTarget;
    // Cleared so that the next Update returns early instead of completing the same bomb again.
    m_bDisarming = false;
    GLYNT_TimedWork_Links::SendToTargetClients(GLYNT_MSG_PICKUP_DISABLEUSE, m_uTarget);
    GLYNT_TimedWork_Links::RaiseEvent(m_uOwner, GLYNT_TIMEDWORK_EVENT_BOMB_DISARMED);
}
