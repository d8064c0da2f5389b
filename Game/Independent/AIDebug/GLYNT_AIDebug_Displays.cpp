// GLYNT_AIDebug_Manager's drawing: the displays of each marked actor, the updating counts, the waypoint links round
// the point the camera looks at, and the queued lines; and the game's painter over the renderer, the font system
// and the cameras.
//
// The world's y axis points down: "up" in the comments below is towards negative y.

#include "Game/Independent/AIDebug/GLYNT_AIDebug_Manager.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_ViewCone.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>
#include <iterator>
#include <vector>

// Indexed by the type of a sense link: type 1 gives the second entry, 0xDD0000FF. ShowVision
// checks the type against NUM_VISIBILITY_COLOURS before it reads the table, so a new link type
// needs both an entry here and a larger bound.
const u32 GLYNT_AIDebug_Manager::s_auVisibilityColours[NUM_VISIBILITY_COLOURS] = {
    0xDD000000u, 0xDD0000FFu, 0xDDFF0000u, 0xDDFF00FFu, 0xDDFF7000u, 0xDDFFFF00u,
};

namespace
{
using Manager = GLYNT_AIDebug_Manager;

constexpr f32 AIDEBUG_PI = 3.14159265358979f;
// Size of the stack buffers for formatted text, terminator included. The longest row label has 18
// characters and a signed 32-bit number takes at most 11, so 64 leaves room; check this again when
// a format string grows.
constexpr u32 AIDEBUG_TEXT_CHARS = 64;
// The orientation line starts this far up the body and is this long; the eye direction line is as long.
constexpr f32 ORIENTATION_RAISE = 1.0f;
constexpr f32 ORIENTATION_LENGTH = 2.0f;
constexpr f32 EYE_DIRECTION_LENGTH = 2.0f;
// The path is drawn a little below the waypoints' centres.
constexpr f32 PATH_DROP = 0.02f;
// The updating counts' rows, in pixels from the top.
constexpr f32 COUNT_ROWS[] = {23.0f, 45.0f, 65.0f, 85.0f, 105.0f, 125.0f, 145.0f, 165.0f};

// Where the next line of an actor's text goes: its screen place and the lines written there.
struct TextCursor
{
    // In pixels, not the 0 to 1 fractions the projection gives; AnnotateActors multiplies by the
    // screen size before it fills them.
    f32 fX = 0.0f;
    f32 fY = 0.0f;
    // Shared by the displays of one actor, so their texts stack instead of overlapping: with the
    // guid written first, the state text lands one line lower. Each actor starts with a fresh
    // cursor at 0.
    u32 uLines = 0;
};

// What the displays of one actor need.
struct Annotated
{
    // Both pointers are borrowed. AnnotateActors stores an entry only once it has found the actor
    // and its AI system, so the displays use the two without a null check; the entries must not be
    // kept beyond that call.
    const GLYNT_ServerEntity_Actor* pxActor = nullptr;
    const GLYNT_AI_System* pxAI = nullptr;
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xEye;
};

void DrawLine(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour)
{
    // A painter may leave any of its functions empty, so the pointer is tested at each call and
    // the line is simply dropped.
    if (Manager::GetPainter().pfnDrawLine)
        Manager::GetPainter().pfnDrawLine(xFrom, xTo, uColour);
}

// One line of text at the cursor, which moves down a line.
void WriteLine(TextCursor& rxCursor, const char16_t* pwcText, f32 fScale, u32 uColour)
{
    // The offset comes from the count of lines already written: the third line is drawn at fY plus
    // two times TEXT_LINE_PIXELS.
    if (Manager::GetPainter().pfnDrawText)
        Manager::GetPainter().pfnDrawText(pwcText, rxCursor.fX,
                                          rxCursor.fY + static_cast<f32>(rxCursor.uLines) * Manager::TEXT_LINE_PIXELS,
                                          fScale, uColour);
    ++rxCursor.uLines;
}

// Picks the matrix elements that hold the forward axis. The identity matrix gives (0, 0, 1), which
// agrees with heading 0 in HeadingDirection. The result is as long as that axis, so GameView
// normalises it before use.
Tevra_Vector_3 ForwardOf(const Tevra_Matrix& rxOrientation)
{
    return {rxOrientation.m[2], rxOrientation.m[5], rxOrientation.m[8]};
}

// The direction of a heading (radians about the vertical axis; 0 looks along +z).
Tevra_Vector_3 HeadingDirection(f32 fHeading)
{
    // The y part is 0, so headings stay level: a quarter turn (pi / 2) gives (1, 0, 0).
    return {std::sin(fHeading), 0.0f, std::cos(fHeading)};
}

// Prefers the movement object's orientation and falls back to the actor's own, since an AI system
// can be without a movement object. ShowOrientation and ShowEyeDirection both use it, so their
// straight-ahead lines agree.
Tevra_Matrix OrientationOf(const Annotated& rxAnnotated)
{
    const GLYNT_AI_Movement* pxMovement = rxAnnotated.pxAI->GetMovement();
    return pxMovement ? pxMovement->GetOrientation() : rxAnnotated.pxActor->GetOrientation();
}

// ---- The displays ----------------------------------------------------------------------------------------------

void ShowGuid(const Annotated& rxAnnotated, TextCursor& rxCursor)
{
    char16_t awcText[AIDEBUG_TEXT_CHARS];
    Tevra_String::PrintfWide(awcText, u"Guid: %i", AIDEBUG_TEXT_CHARS, true,
                             static_cast<s32>(rxAnnotated.pxActor->GetGuid()));
    WriteLine(rxCursor, awcText, Manager::TEXT_SCALE, Manager::COLOUR_GUID);
}

// What the actor's squad knows of each actor it has a sense link to, from that actor to the eye.
void ShowVision(const Annotated& rxAnnotated, TextCursor&)
{
    // The AI system knows its squad manager only as a link; the knowledge is reached by a cast. An
    // actor without a squad manager, or with one that keeps no sense knowledge, gives null here
    // and shows no lines.
    const GLYNT_AI_SenseKnowledge* pxKnowledge =
        dynamic_cast<const GLYNT_AI_SenseKnowledge*>(rxAnnotated.pxAI->GetSquadManager());
    if (!pxKnowledge)
        return;
    const Tevra_Guid uOwner = rxAnnotated.pxActor->GetGuid();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_PhysicalObject* pxEntity = xIterator.GetCurrent();
        // The actor itself is left out, and so are entities already waiting to be destroyed.
        if (!pxEntity || pxEntity->GetGuid() == uOwner || pxEntity->IsDestroyPending())
            continue;
        const GLYNT_AI_SenseLink* pxLink = pxKnowledge->FindLink(uOwner, pxEntity->GetGuid());
        if (!pxLink)
            continue;
        const u32 uType = pxLink->GetType();
        // The fallback is set before the type is checked, so a type beyond the table still has a
        // colour if execution goes on past the failure report.
        u32 uColour = Manager::COLOUR_UNKNOWN_VISIBILITY;
        if (uType < Manager::NUM_VISIBILITY_COLOURS)
            uColour = Manager::s_auVisibilityColours[uType];
        else
            TEVRA_FAIL("Unknown visibility state");
        DrawLine(pxEntity->GetPosition(), rxAnnotated.xEye, uColour);
    }
}

void ShowOrientation(const Annotated& rxAnnotated, TextCursor&)
{
    // Subtracting raises the point because y points down: a position at y = 5 starts the line at y
    // = 4.
    const Tevra_Vector_3 xFrom = rxAnnotated.xPosition - Tevra_Vector_3(0.0f, ORIENTATION_RAISE, 0.0f);
    DrawLine(xFrom, xFrom + ForwardOf(OrientationOf(rxAnnotated)) * ORIENTATION_LENGTH, Manager::COLOUR_ORIENTATION);
}

// From the eye to the entity the AI shoots at.
void ShowTarget(const Annotated& rxAnnotated, TextCursor&)
{
    const Tevra_Guid uTarget = rxAnnotated.pxAI->GetTargetGuid();
    if (uTarget == TEVRA_GUID_UNREGISTERED)
        return;
    // The guid may name something that is no longer there or is not an actor; the search then
    // gives nothing and no line is drawn.
    const GLYNT_ServerEntity_Actor* pxTarget = GLYNT_ServerEntity_Actor::FindActor(uTarget);
    if (pxTarget)
        DrawLine(rxAnnotated.xEye, pxTarget->GetPosition(), Manager::COLOUR_TARGET);
}

// Each of the four cones as its two edges from the eye and the line joining their ends, at its range.
void ShowViewCones(const Annotated& rxAnnotated, TextCursor&)
{
    const GLYNT_AI_SensesSystem* pxSenses = rxAnnotated.pxAI->GetSenses();
    // The senses are made in the AI system's Initialise, so they can still be absent, and the view
    // cone is asked for only when they exist.
    const GLYNT_AI_ViewCone* pxViewCone = pxSenses ? pxSenses->GetViewCone() : nullptr;
    if (!pxViewCone)
        return;
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    // The same factor scales each cone, so the drawing follows the world's sight range; without a
    // senses world the recorded range is used as it is.
    const f32 fRangeFactor = pxWorld ? pxWorld->GetSightRangeFactor() : 1.0f;
    for (u32 u = 0; u < GLYNT_AI_ViewCone::NUM_CONES; ++u)
    {
        const GLYNT_AI_ViewConeRecord* pxCone = pxViewCone->GetCone(u);
        if (!pxCone)
            continue;
        // The record keeps the distance squared, so the root comes first and the factor after it:
        // 900 with a factor of 0.5 gives 30 * 0.5 = 15.
        const f32 fRange = std::sqrt(pxCone->m_fDistanceSquared) * fRangeFactor;
        // A rear cone is centred half a turn from the heading; its edges then lie one half angle
        // to each side of that centre, as for a front cone.
        const f32 fCentre = pxViewCone->GetCentreHeading() + (pxCone->m_uRear ? AIDEBUG_PI : 0.0f);
        const Tevra_Vector_3 xLeft = rxAnnotated.xEye + HeadingDirection(fCentre - pxCone->m_fHalfAngle) * fRange;
        const Tevra_Vector_3 xRight = rxAnnotated.xEye + HeadingDirection(fCentre + pxCone->m_fHalfAngle) * fRange;
        DrawLine(rxAnnotated.xEye, xLeft, Manager::COLOUR_VIEW_CONE);
        DrawLine(rxAnnotated.xEye, xRight, Manager::COLOUR_VIEW_CONE);
        // This is a straight chord, not the arc of the true limit: its middle lies at range *
        // cos(half angle), about 0.87 of the range for a half angle of 30 degrees.
        DrawLine(xLeft, xRight, Manager::COLOUR_VIEW_CONE);
    }
}

// Where the AI looks: its movement's look direction when it has one, else straight ahead.
void ShowEyeDirection(const Annotated& rxAnnotated, TextCursor&)
{
    const GLYNT_AI_Movement* pxMovement = rxAnnotated.pxAI->GetMovement();
    u32 uMode = 0;
    Tevra_Vector_3 xDirection;
    // The order of the tests matters: GetLook fills the direction, and only then can it be
    // normalised. A look direction of no length counts as none, and the forward axis then replaces
    // whatever was written. The mode is required by the call but not used here.
    if (!pxMovement || !pxMovement->GetLook(uMode, xDirection) || xDirection.Normalise() <= 0.0f)
        xDirection = ForwardOf(OrientationOf(rxAnnotated));
    DrawLine(rxAnnotated.xEye, rxAnnotated.xEye + xDirection * EYE_DIRECTION_LENGTH, Manager::COLOUR_EYE_DIRECTION);
}

// The free AI has no state machine yet: its state is read from its threat (none: idle; heard or confirmed:
// suspicious; seen: alerted), with no sub-state.
void ReadFreeAIState(const GLYNT_FreeAI_System& rxFreeAI, s32& riState, s32& riSubState)
{
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    riSubState = -1;
    // The numbers are the states GetFreeAIStateText expects. With sub-state -1 it picks the first
    // name of the list, so a heard threat reads SUSPICIOUS and a seen one ALERTED.
    riState = !rxThreat.IsValid() ? 0 : rxThreat.IsSeen() ? 2 : 1;
}

void ShowStateText(const Annotated& rxAnnotated, TextCursor& rxCursor)
{
    // Vehicles and turrets have no free AI to report, so they get no state text and use up no line
    // of the cursor.
    if (rxAnnotated.pxActor->GetClassification() != GLYNTEntityClass_NPC)
        return;
    // Tested before the modes below, because an AI that is switched off would otherwise still be
    // labelled with the mode it is in. Either cause is enough: updating turned off for the actors
    // as a whole, or this one system in its off state.
    if (!GLYNT_ServerEntity_Actor::GetAIUpdate() ||
        rxAnnotated.pxAI->GetCurrentState() == GLYNT_AI_TOPLEVEL_STATE_OFF)
    {
        WriteLine(rxCursor, u"NOT UPDATING!", Manager::WARNING_TEXT_SCALE, Manager::COLOUR_NOT_UPDATING);
        return;
    }
    const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(rxAnnotated.pxActor);
    const GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
    // Having a free AI system is not enough: it must also be the one running. An NPC that waits to
    // stand is not yet in the free AI state and still shows as SCRIPTED.
    if (!pxFreeAI || !rxAnnotated.pxAI->IsDoingFreeAI())
    {
        WriteLine(rxCursor, u"SCRIPTED", Manager::TEXT_SCALE, Manager::COLOUR_WHITE);
        return;
    }
    // A buddy follows its squad leader; the buddy AI keeps no states yet, so only its name shows.
    if (pxFreeAI->GetFollowedPlayer() != TEVRA_GUID_UNREGISTERED)
    {
        WriteLine(rxCursor, u"BUDDY AI", Manager::TEXT_SCALE, Manager::COLOUR_WHITE);
        return;
    }
    s32 iState = 0;
    s32 iSubState = -1;
    ReadFreeAIState(*pxFreeAI, iState, iSubState);
    const Manager::StateText xText = Manager::GetFreeAIStateText(iState, iSubState);
    WriteLine(rxCursor, xText.pwcText, Manager::TEXT_SCALE, xText.uColour);
}

// The free AI's go-to: its route from the waypoint it heads for, the line to that waypoint, the line to the point
// it walks to now and the line to its destination.
void ShowPath(const Annotated& rxAnnotated, TextCursor&)
{
    const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(rxAnnotated.pxActor);
    const GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
    const GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI ? pxFreeAI->GetMovementSystem() : nullptr;
    // A movement system is found only through a free AI system, so once the first test passes,
    // pxFreeAI is not null either.
    if (!pxMovement || !pxFreeAI->IsGoToUnderWay())
        return;
    const GLYNT_FreeAI_GoToData& rxGoTo = pxMovement->GetGoToData();
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const Tevra_Vector_3 xDrop(0.0f, PATH_DROP, 0.0f);
    // Limits the length to the size of the route array, so the loop below cannot read past its end
    // whatever the go-to data holds.
    const s32 iLength = rxGoTo.m_iRouteLength < static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE)
                            ? rxGoTo.m_iRouteLength
                            : static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE);
    // A negative index starts at the first waypoint. With index 2 and length 5, the loop visits
    // entries 2, 3 and 4; waypoints already passed are not drawn.
    const s32 iFirst = rxGoTo.m_iRouteIndex > 0 ? rxGoTo.m_iRouteIndex : 0;
    const Tevra_AI_Navigation_Waypoint* pxPrevious = nullptr;
    for (s32 i = iFirst; i < iLength; ++i)
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxNavigation.GetWaypoint(rxGoTo.m_ausRoute[i]);
        // An unknown waypoint ends the route instead of being skipped, since skipping it would
        // draw a link between two waypoints that do not follow each other.
        if (!pxWaypoint)
            break;
        // The first waypoint drawn has no predecessor, so its line starts at the actor.
        if (pxPrevious)
            DrawLine(pxPrevious->m_xPosition + xDrop, pxWaypoint->m_xPosition + xDrop, Manager::COLOUR_PATH);
        else
            DrawLine(rxAnnotated.xPosition, pxWaypoint->m_xPosition + xDrop, Manager::COLOUR_PATH);
        pxPrevious = pxWaypoint;
    }
    // These two lines do not depend on the route: with an empty route they are still drawn.
    DrawLine(rxAnnotated.xPosition, rxGoTo.m_xNextPoint, Manager::COLOUR_MOVE_TARGET);
    DrawLine(rxAnnotated.xPosition, rxGoTo.m_xDestination, Manager::COLOUR_MOVE_TARGET);
}

using DisplayFunction = void (*)(const Annotated& rxAnnotated, TextCursor& rxCursor);
// By display byte; byte 0 shows nothing.
constexpr DisplayFunction DISPLAY_FUNCTIONS[Manager::NUM_DISPLAYS] = {
    nullptr,       &ShowGuid,         &ShowVision,    &ShowOrientation, &ShowTarget,
    &ShowViewCones, &ShowEyeDirection, &ShowStateText, &ShowPath,
};

// ---- The frame's parts -----------------------------------------------------------------------------------------

void ScreenSize(f32& rfWidth, f32& rfHeight)
{
    // Zeroed first, so a painter that cannot tell its size leaves defined values: text places then
    // come out as 0.
    rfWidth = 0.0f;
    rfHeight = 0.0f;
    if (Manager::GetPainter().pfnGetScreenSize)
        Manager::GetPainter().pfnGetScreenSize(rfWidth, rfHeight);
}

bool IsNearAPlayer(const Tevra_Vector_3& xPosition, const std::vector<Tevra_Vector_3>& rxPlayers)
{
    // Distances are compared squared, which saves a root for each pair. An actor exactly at the
    // clip distance counts as too far, and with no players nobody is near.
    const f32 fClip = Manager::GetClipDistance();
    for (const Tevra_Vector_3& rxPlayer : rxPlayers)
        if ((rxPlayer - xPosition).MagnitudeSquared() < fClip * fClip)
            return true;
    return false;
}

// The marked, live AI actors near a player and in camera 0's view get their displays, their text from the screen
// place of their position down.
void AnnotateActors()
{
    // Without a projection no actor can be placed on the screen, so even the displays that draw
    // only world lines are left out.
    if (Manager::GetNumMarked() == 0 || !Manager::GetPainter().pfnProject)
        return;
    // Players and AI actors are gathered in one pass and drawn in a second, because a player may
    // come later in the entity list than an actor standing next to it.
    std::vector<Tevra_Vector_3> xPlayers;
    std::vector<Annotated> xActors;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Actor* pxActor = dynamic_cast<const GLYNT_ServerEntity_Actor*>(xIterator.GetCurrent());
        if (!pxActor || pxActor->IsDestroyPending())
            continue;
        // Players serve only as centres for the distance test. This comes before the health test,
        // so a dead player still counts as one.
        if (pxActor->IsPlayer())
        {
            xPlayers.push_back(pxActor->GetPosition());
            continue;
        }
        const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxActor);
        // The actor's position is copied only after these tests, so an unmarked or dead actor
        // costs no projection later.
        if (!pxAI || pxActor->GetHealth() <= 0.0f || !Manager::IsMarked(pxActor->GetGuid()))
            continue;
        Annotated xAnnotated;
        xAnnotated.pxActor = pxActor;
        xAnnotated.pxAI = pxAI;
        xAnnotated.xPosition = pxActor->GetPosition();
        // The senses look from the actor's position (their view cone's eye).
        xAnnotated.xEye = xAnnotated.xPosition;
        xActors.push_back(xAnnotated);
    }
    f32 fWidth = 0.0f;
    f32 fHeight = 0.0f;
    ScreenSize(fWidth, fHeight);
    for (const Annotated& rxAnnotated : xActors)
    {
        if (!IsNearAPlayer(rxAnnotated.xPosition, xPlayers))
            continue;
        Tevra_Vector_3 xScreen;
        // The projected point is read only after the projection succeeded. x and y are fractions
        // of the screen from 0 to 1, both ends included; a negative z is refused even when x and y
        // fit.
        if (!Manager::GetPainter().pfnProject(rxAnnotated.xPosition, xScreen) || xScreen.x < 0.0f ||
            xScreen.x > 1.0f || xScreen.y < 0.0f || xScreen.y > 1.0f || xScreen.z < 0.0f)
            continue;
        TextCursor xCursor;
        // Turns the fraction into pixels: 0.5 on a screen 1280 wide gives 640.
        xCursor.fX = xScreen.x * fWidth;
        xCursor.fY = xScreen.y * fHeight;
        // Starts past byte 0, whose table entry is null and must not be called. The ascending
        // order also fixes the order of the text lines: guid first, state after it.
        for (u32 u = Manager::DISPLAY_GUID; u < Manager::NUM_DISPLAYS; ++u)
            if (Manager::IsDisplayOn(u))
                DISPLAY_FUNCTIONS[u](rxAnnotated, xCursor);
    }
}

void ShowUpdatingCounts()
{
    // These rows sit at fixed screen places, so they need no projection and appear whether or not
    // an actor is marked.
    const Manager::Painter& rxPainter = Manager::GetPainter();
    if (!rxPainter.pfnDrawText)
        return;
    struct Row
    {
        const char16_t* pwcFormat;
        u32 uCount;
    };
    // The rows and COUNT_ROWS are matched by index, so a new counter needs a place there too. Each
    // format takes exactly one integer, which is why the unsigned counts are cast to signed for
    // %i.
    const Row axRows[] = {
        {u"Total Updating:   %i", Manager::GetTotalUpdating()},
        {u"NPCs (on rails):  %i", Manager::GetCounter(Manager::COUNTER_NPC_ON_RAILS)},
        {u"NPCs (free AI):   %i", Manager::GetCounter(Manager::COUNTER_NPC_FREE_AI)},
        {u"Wheeled Vehicles: %i", Manager::GetCounter(Manager::COUNTER_WHEELED_VEHICLE)},
        {u"Helicopters:      %i", Manager::GetCounter(Manager::COUNTER_HELICOPTER)},
        {u"Turrets:          %i", Manager::GetCounter(Manager::COUNTER_GUN_TURRET)},
        {u"Boats:            %i", Manager::GetCounter(Manager::COUNTER_BOAT)},
        {u"Unknowns:         %i", Manager::GetCounter(Manager::COUNTER_UNKNOWN)},
    };
    static_assert(std::size(axRows) == std::size(COUNT_ROWS), "a row place for every count");
    for (u32 u = 0; u < std::size(axRows); ++u)
    {
        char16_t awcText[AIDEBUG_TEXT_CHARS];
        Tevra_String::PrintfWide(awcText, axRows[u].pwcFormat, AIDEBUG_TEXT_CHARS, true,
                                 static_cast<s32>(axRows[u].uCount));
        rxPainter.pfnDrawText(awcText, Manager::COUNTS_X, COUNT_ROWS[u], Manager::TEXT_SCALE, Manager::COLOUR_COUNTS);
    }
}

// Round the point the camera looks at: every link of the waypoints near it (black when it leads back to the
// waypoint it leaves).
void ShowLinks()
{
    const Manager::Painter& rxPainter = Manager::GetPainter();
    Tevra_Vector_3 xEye;
    Tevra_Vector_3 xDirection;
    Tevra_Vector_3 xPoint;
    // The tests run left to right and feed each other: the view gives the eye and direction, which
    // the sight cast uses to find the point. When the cast hits nothing, there is no point to
    // gather waypoints round, and nothing is drawn.
    if (!rxPainter.pfnGetView || !rxPainter.pfnCastSight || !rxPainter.pfnGetView(xEye, xDirection) ||
        !rxPainter.pfnCastSight(xEye, xDirection, Manager::LINKS_SIGHT_DISTANCE, xPoint) || !Manager::IsShowingLinks())
        return;
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const u16 usCount = rxNavigation.GetNumberOfWaypoints();
    for (u16 us = 0; us < usCount; ++us)
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxNavigation.GetWaypoint(us);
        // Only the waypoint a link leaves must be inside the radius; the target may lie outside
        // it, so lines can reach beyond the circle.
        if (!pxWaypoint || (pxWaypoint->m_xPosition - xPoint).MagnitudeSquared() >= Manager::LINKS_RADIUS_SQUARED)
            continue;
        // The connection array is tested along with the count, so a waypoint that has a count but
        // no array is passed over.
        for (u32 u = 0; u < pxWaypoint->m_ucNumConnections && pxWaypoint->m_pxConnections; ++u)
        {
            const u16 usTarget = pxWaypoint->m_pxConnections[u].m_usTargetWaypoint;
            const Tevra_AI_Navigation_Waypoint* pxTarget = rxNavigation.GetWaypoint(usTarget);
            // A link whose target the navigation system cannot find has no end point and is left
            // out.
            if (pxTarget)
                DrawLine(pxWaypoint->m_xPosition, pxTarget->m_xPosition,
                         usTarget == us ? Manager::COLOUR_LINK_TO_ITSELF : Manager::COLOUR_LINK);
        }
    }
}

// ---- The game's painter ------------------------------------------------------------------------------------------

void GameDrawText(const char16_t* pwcText, f32 fX, f32 fY, f32 fScale, u32 uColour)
{
    GLYNT_Font_System::RenderText(pwcText, nullptr, fX, fY, 0.0f, fScale, uColour, 0);
}

bool GameProject(const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxScreen)
{
    if (Tevra_Camera::GetNumberOfCameras() == 0)
        return false;
    // Projection works on the current camera, so camera 0 is made current for the call and the
    // former one put back afterwards; other code that relies on the current camera would otherwise
    // see the change.
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    if (uCurrent != 0)
        Tevra_Camera::SetCurrentCamera(0);
    // ProjectToScreen works in place, turning the world point into the screen point, hence the
    // copy first. A true result means only that a projection was made; AnnotateActors decides
    // whether it lies on the screen.
    rxScreen = xPoint;
    Tevra_Camera::ProjectToScreen(rxScreen, false);
    // When no camera was current there is none to put back, and camera 0 stays current.
    if (uCurrent != 0 && uCurrent != Tevra_Camera::NO_CURRENT_CAMERA)
        Tevra_Camera::SetCurrentCamera(uCurrent);
    return true;
}

void GameScreenSize(f32& rfWidth, f32& rfHeight)
{
    rfWidth = static_cast<f32>(Tevra_Render::GetScreenWidth());
    rfHeight = static_cast<f32>(Tevra_Render::GetScreenHeight());
}

bool GameView(Tevra_Vector_3& rxEye, Tevra_Vector_3& rxDirection)
{
    if (Tevra_Camera::GetNumberOfCameras() == 0)
        return false;
    // Reads whichever camera is current, unlike GameProject, which insists on camera 0.
    rxEye = Tevra_Camera::GetCurrent().m_xPosition;
    rxDirection = ForwardOf(Tevra_Camera::GetCurrent().m_xOrientation);
    // A direction of no length is reported as no view. On success the direction has length 1,
    // which GameCastSight relies on.
    return rxDirection.Normalise() > 0.0f;
}

bool GameCastSight(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xDirection, f32 fDistance, Tevra_Vector_3& rxHit)
{
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xEye, xDirection, TEVRA_GUID_UNREGISTERED, fDistance);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(xQuery);
    // Only a hit on the level counts. On a miss rxHit is left untouched, so the caller must not
    // read it after false.
    if (!rxResult.m_bLevelHit)
        return false;
    // The hit is rebuilt from the distance along the ray, which is right only for a direction of
    // length 1.
    rxHit = xEye + xDirection * rxResult.m_fDistance;
    return true;
}
} // namespace

// The functions above are local to this file, so this is how they reach the manager. The drawing
// code calls them only through the painter, which lets another painter stand in.
GLYNT_AIDebug_Manager::Painter GLYNT_AIDebug_Manager::MakeGamePainter()
{
    Painter xPainter;
    xPainter.pfnDrawLine = &Tevra_Render::DrawLine3D;
    xPainter.pfnDrawText = &GameDrawText;
    xPainter.pfnProject = &GameProject;
    xPainter.pfnGetScreenSize = &GameScreenSize;
    xPainter.pfnGetView = &GameView;
    xPainter.pfnCastSight = &GameCastSight;
    return xPainter;
}

// The names are looked up by position, so their order is part of the meaning. The returned text
// points to static arrays and may be kept by the caller.
GLYNT_AIDebug_Manager::StateText GLYNT_AIDebug_Manager::GetFreeAIStateText(s32 iState, s32 iSubState)
{
    static constexpr const char16_t* SUSPICIOUS[] = {u"SUSPICIOUS", u"SEARCHING", u"MOVING_TO_SUSPECT"};
    static constexpr const char16_t* ALERTED[] = {
        u"ALERTED",         u"IDLE",           u"BASIC_ATTACK",    u"RELOAD_WEAPON", u"CHASE_ENEMY",
        u"CLOSER_COVER",    u"CHARGE",         u"FLANK",           u"HEAD_FOR_COVER", u"HEAD_FOR_HIDING",
        u"IN_COVER",        u"INCREASE_COVER", u"DECREASE_COVER",  u"IN_HIDING",      u"DIVE",
        u"CROUCHED",        u"PRONE",
    };
    // Sub-states count from -1.
    const auto Named = [iSubState](const char16_t* const* ppwcNames, s32 iCount) {
        // Shifts the sub-state by one: -1 gives entry 0, and for the 17 alerted names 15 gives
        // PRONE while 16 gives ERROR. An error here keeps the colour of its state; an unknown
        // state gets white.
        return iSubState >= -1 && iSubState < iCount - 1 ? ppwcNames[iSubState + 1] : u"ERROR";
    };
    switch (iState)
    {
    case 0:
        // Idle has no sub-states, so iSubState is ignored here.
        return {u"IDLE", COLOUR_IDLE};
    case 1:
        return {Named(SUSPICIOUS, static_cast<s32>(std::size(SUSPICIOUS))), COLOUR_SUSPICIOUS};
    case 2:
        return {Named(ALERTED, static_cast<s32>(std::size(ALERTED))), COLOUR_ALERTED};
    default:
        return {u"ERROR", COLOUR_WHITE};
    }
}

const char16_t* GLYNT_AIDebug_Manager::GetBuddyStateText(s32 iState)
{
    static constexpr const char16_t* NAMES[] = {
        u"BUDDY GUARDING", u"BUDDY HEAD FOR COVER", u"BUDDY EMERGE FROM COVER",  u"BUDDY IN COVER",
        u"BUDDY OUT OF COVER", u"BUDDY BREAKING COVER", u"BUDDY RETURNING TO COVER", u"BUDDY DUCKING",
    };
    // Gives null, not an error text, outside 0 to 7, so the caller must test the result before
    // drawing it.
    return iState >= 0 && iState < static_cast<s32>(std::size(NAMES)) ? NAMES[iState] : nullptr;
}

// Draws one frame through the installed painter. The actor displays depend on the marked actors
// and the queued lines on the queue; the parts between them have their own switches.
void GLYNT_AIDebug_Manager::Render()
{
    AnnotateActors();
    if (s_bShowUpdating)
        ShowUpdatingCounts();
    if (s_bShowLinks || s_bShowVolumes)
        ShowLinks();
    DrawQueuedLines();
}
