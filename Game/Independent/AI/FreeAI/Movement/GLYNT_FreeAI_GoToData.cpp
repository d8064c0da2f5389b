/*
 * Holds the record of one go-to, in two groups of fields: the request, restored by Reset, and the
 * progress of walking it, restored by ResetRoute. Initialise fills in a new request and drops the
 * next point, but leaves the stored route and its timers for ResetRoute. The route index ties the
 * two halves together: SetNextPoint stores it and GetCurrentRouteWaypoint checks it against the
 * route length.
 */
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"

#include "Independent/Debugging/Tevra_Assert.h"

// Rows are urgencies and columns are postures, so GetSpeed(2, 1) gives 3.0.
const f32 GLYNT_FreeAI_GoToData::s_afGoToSpeeds[GLYNT_FREEAI_GOTO_NUM_URGENCIES][NUM_POSTURES] = {
    {1.5f, 1.5f, 0.8f}, // 0: stroll
    {1.2f, 1.0f, 0.8f}, // 1: creep
    {3.6f, 3.0f, 1.0f}, // 2
    {4.0f, 3.4f, 1.0f}, // 3
    {5.5f, 5.5f, 1.0f}, // 4
    {6.0f, 6.0f, 1.0f}, // 5: flat out
};

f32 GLYNT_FreeAI_GoToData::GetSpeed(s32 eUrgency, u32 uPosture)
{
    if (!TEVRA_VERIFY(eUrgency >= GLYNT_FREEAI_GOTO_URGENCY_NONE && eUrgency < GLYNT_FREEAI_GOTO_NUM_URGENCIES,
                      "Unexpected Urgency"))
        eUrgency = GLYNT_FREEAI_GOTO_URGENCY_NONE;
    // The posture is unsigned, so a negative value passed in wraps to a huge one and fails this
    // single test too.
    if (!TEVRA_VERIFY(uPosture < NUM_POSTURES, "Unexpected posture"))
        uPosture = 0;
    return s_afGoToSpeeds[eUrgency][uPosture];
}

void GLYNT_FreeAI_GoToData::Initialise(const Tevra_Vector_3& xDestination, s32 eUrgency, ContinueCheck pfnContinueCheck,
                                       OnReached pfnOnReached)
{
    m_xNextPoint.Zero();
    m_iRouteIndex = -1;
    m_bNextPointIsCentre = false;
    // An urgency outside the speed table would index past it on every frame of the walk: keep the slowest.
    if (!TEVRA_VERIFY(eUrgency >= GLYNT_FREEAI_GOTO_URGENCY_NONE && eUrgency < GLYNT_FREEAI_GOTO_NUM_URGENCIES,
                      "Unexpected Urgency"))
        eUrgency = GLYNT_FREEAI_GOTO_URGENCY_NONE;
    // Must come before the assignments below, since it clears the same four fields.
    Reset();
    m_xDestination = xDestination;
    m_eUrgency = eUrgency;
    m_pfnContinueCheck = pfnContinueCheck;
    m_pfnOnReached = pfnOnReached;
}

void GLYNT_FreeAI_GoToData::Reset()
{
    m_xDestination.Zero();
    m_xPositionB.Zero();
    m_xFaceTargetPosition.Zero();
    m_xPositionD.Zero();
    m_pfnContinueCheck = nullptr;
    m_pfnOnReached = nullptr;
    m_eUrgency = GLYNT_FREEAI_GOTO_URGENCY_NONE;
    m_ePosture = 0;
    m_eRouteKind = GLYNT_FREEAI_ROUTE_STANDARD;
    m_fPauseTime = 0.0f;
    m_fFleeDistance = 0.0f;
    m_uFaceTargetGuid = TEVRA_GUID_UNREGISTERED;
    m_uIgnoreGuid = TEVRA_GUID_UNREGISTERED;
    // Not zero: side checking, speed smoothing and straight-on start are on by default, so a
    // caller has to clear them explicitly.
    m_uFlags = FLAGS_AT_RESET;
}

void GLYNT_FreeAI_GoToData::ResetRoute()
{
    for (u16& ruWaypoint : m_ausRoute)
        ruWaypoint = 0;
    m_xNextPoint.Zero();
    m_iRouteIndex = -1;
    m_bNextPointIsCentre = false;
    m_xExpectedPosition.Zero();
    m_xPushedFromPosition.Zero();
    m_eCurrentPosture = 0;
    m_fStuckTime = 0.0f;
    m_fPointTime = 0.0f;
    m_fGoToTime = 0.0f;
    m_fWaypointTime = 0.0f;
    m_fTurnTime = 0.0f;
    m_fSpeed = START_SPEED;
    m_fTargetSpeed = 0.0f;
    m_fRate = 0.0f;
    m_fPersonalSpace = START_PERSONAL_SPACE;
    // With length 0, GetCurrentRouteWaypoint answers NO_WAYPOINT whatever the index.
    m_iRouteLength = 0;
    // Clears bits 0 to 6 only; higher bits would survive.
    m_uExecFlags &= ~EXEC_FLAGS_ROUTE;
}

u16 GLYNT_FreeAI_GoToData::GetCurrentRouteWaypoint() const
{
    // Outside the route there is no waypoint: answering the buffer's first entry (or a stale one past the end) would
    // send the NPC to a waypoint of some other route.
    if (m_iRouteIndex < 0 || m_iRouteIndex >= static_cast<s32>(MAX_ROUTE) || m_iRouteIndex >= m_iRouteLength)
        return NO_WAYPOINT;
    return m_ausRoute[m_iRouteIndex];
}

// The index is stored unchecked; with a route length of 3, only 0 to 2 yield a waypoint later.
void GLYNT_FreeAI_GoToData::SetNextPoint(const Tevra_Vector_3& xPoint, s32 iRouteIndex, bool bIsCentre)
{
    m_xNextPoint = xPoint;
    m_iRouteIndex = iRouteIndex;
    m_bNextPointIsCentre = bIsCentre;
}
