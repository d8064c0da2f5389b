// GLYNT_AIDebug_Manager: the switches, the console's command and variables, the marks, the frame's counters and
// line queue. What each display draws is in GLYNT_AIDebug_Displays.cpp.

#include "Game/Independent/AIDebug/GLYNT_AIDebug_Manager.h"

#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Console/Tevra_CommandConsole.h"

#include <cfloat>
#include <climits>
#include <set>
#include <vector>

// Keeps the debug state in statics that the console, the game frame and the drawing code share,
// and turns typed requests into marks. Console input lands directly in the bound switch and
// request variables, or passes through AICommand to SetAI, which fills the same ones. A request
// has no effect on the marks until Update serves it. Update also empties the counters and the line
// queue, so it has to run before the frame's CountUpdating and AddLine calls, and drawing has to
// come after them. Nothing here is locked, so calls must not overlap.
s32 GLYNT_AIDebug_Manager::s_iAddRequest = GLYNT_AIDebug_Manager::NO_REQUEST;
s32 GLYNT_AIDebug_Manager::s_iRemoveRequest = GLYNT_AIDebug_Manager::NO_REQUEST;
bool GLYNT_AIDebug_Manager::s_bShowUpdating = false;
bool GLYNT_AIDebug_Manager::s_bShowLinks = false;
bool GLYNT_AIDebug_Manager::s_bShowVolumes = false;
f32 GLYNT_AIDebug_Manager::s_fClipDistance = GLYNT_AIDebug_Manager::DEFAULT_CLIP_DISTANCE;

namespace
{
// Holds copies of both end points, so a caller's vectors need not outlive the AddLine call.
struct QueuedLine
{
    Tevra_Vector_3 xStart;
    Tevra_Vector_3 xEnd;
    u32 uColour;
};

// The console binds its boolean variables to these bytes; byte 0 stands for no display.
bool s_abDisplays[GLYNT_AIDebug_Manager::NUM_DISPLAYS] = {};
// The actors whose AI is shown (an actor that goes keeps its mark: its GUID names no actor any more).
std::set<Tevra_Guid> s_xMarked;
u32 s_auCounters[GLYNT_AIDebug_Manager::NUM_COUNTERS] = {};
std::vector<QueuedLine> s_xLines;
// Filled while statics are initialised, so MakeGamePainter must not depend on objects that other
// source files construct at start-up.
GLYNT_AIDebug_Manager::Painter s_xPainter = GLYNT_AIDebug_Manager::MakeGamePainter();
// Mirrors the actors' client-half switch, so that the console can bind to it.
bool s_bAIRender = true;

// The console's names of the display bytes that have a variable of their own.
struct DisplayVariable
{
    const char16_t* pwcName;
    u32 uDisplay;
};
// State text and path have no row here; they are switched through the AI command or SetDisplay.
constexpr DisplayVariable DISPLAY_VARIABLES[] = {
    {u"AIShowGuid", GLYNT_AIDebug_Manager::DISPLAY_GUID},
    {u"AIShowVision", GLYNT_AIDebug_Manager::DISPLAY_VISION},
    {u"AIShowOri", GLYNT_AIDebug_Manager::DISPLAY_ORIENTATION},
    {u"AIShowTarget", GLYNT_AIDebug_Manager::DISPLAY_TARGET},
    {u"AIShowViewCone", GLYNT_AIDebug_Manager::DISPLAY_VIEW_CONE},
    {u"AIShowEyeDir", GLYNT_AIDebug_Manager::DISPLAY_EYE_DIRECTION},
};

constexpr const char16_t* HELP_LINES[] = {
    u"Type 'AI 1' to display AI default debug info.",
    u"Type 'AI 0' to turn it off.",
    u"Other Commands:",
    u"AiAdd          <GUID/0> - Adds debug info for that Guid (0 is everyone)",
    u"AiRemove       <GUID/0> - Removes debug info about that Guid (0 is everyone)",
    u"AiShowGuid     <1/0>  - Shows/Hides Guid",
    u"AiShowVision   <1/0>  - Shows/Hides vision info",
    u"AiShowOri      <1/0>  - Shows/Hides orientation info",
    u"AiShowTarget   <1/0>  - Shows/Hides current target info",
    u"AiShowViewCone <1/0>  - Shows/Hides view cones",
    u"AIShowEyeDir   <1/0>  - Shows/Hides eye directions",
    u"AIShowUpdating <1/0>  - Shows/Hides how many AIs are currently updating",
    u"AIUpdate       <1/0>  - Enables/Disables Actors updating",
    u"AIRender       <1/0>  - Enables/Disables Actors rendering",
    u"AIVision       <1/0>  - Enables/Disables AIs vision updating",
    u"AIHearing      <1/0>  - Enables/Disables AIs hearing updating",
};

// "AI <1/0>"; without a value, or asked for help, it says how it is used.
bool AICommand(bool bValue, bool bNoParam, bool bHelp)
{
    // Tested before bValue is used, so a bare "AI" prints the help and leaves every switch as it
    // was.
    if (bHelp || bNoParam)
    {
        GLYNT_AIDebug_Manager::PrintHelp();
        return true;
    }
    GLYNT_AIDebug_Manager::SetAI(bValue);
    return true;
}

// A request below 1000 names a level entity.
Tevra_Guid RequestedGuid(s32 iRequest)
{
    // Request 42 becomes GUID 100042 and 999 becomes 100999, while 1000 and above pass through
    // unchanged. Zero and negative numbers are not translated; the callers deal with them first.
    if (iRequest > 0 && iRequest < GLYNT_AIDebug_Manager::LEVEL_ENTITY_NUMBER_LIMIT)
        return static_cast<Tevra_Guid>(iRequest + GLYNT_AIDebug_Manager::LEVEL_ENTITY_GUID_BASE);
    return static_cast<Tevra_Guid>(iRequest);
}

// Every AI actor that is alive and has an AI system.
template <class Fn> void ForEachLiveAIActor(Fn&& fnVisit)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        // The list holds physical objects of several kinds; the cast gives null for those that are
        // not actors, and the null test must stay first in the condition below.
        const GLYNT_ServerEntity_Actor* pxActor = dynamic_cast<const GLYNT_ServerEntity_Actor*>(xIterator.GetCurrent());
        if (pxActor && !pxActor->IsDestroyPending() && pxActor->GetHealth() > 0.0f && GLYNT_AI_System::Of(*pxActor))
            fnVisit(*pxActor);
    }
}

// AIAdd: true when it was served this frame (an actor named that is not there stays requested).
bool ServeAddRequest()
{
    const s32 iRequest = GLYNT_AIDebug_Manager::GetAddRequest();
    if (iRequest == GLYNT_AIDebug_Manager::NO_REQUEST)
        return false;
    if (iRequest == GLYNT_AIDebug_Manager::EVERY_ACTOR)
    {
        // Marks only the actors that qualify at this moment. The request is then cleared, so an
        // actor that appears later needs a new one. Marking an actor twice changes nothing, as the
        // marks are a set.
        ForEachLiveAIActor([](const GLYNT_ServerEntity_Actor& rxActor) { s_xMarked.insert(rxActor.GetGuid()); });
        GLYNT_AIDebug_Manager::SetAddRequest(GLYNT_AIDebug_Manager::NO_REQUEST);
        return true;
    }
    // No GUID is negative: such a request is dropped.
    if (iRequest < 0)
    {
        GLYNT_AIDebug_Manager::SetAddRequest(GLYNT_AIDebug_Manager::NO_REQUEST);
        return false;
    }
    const Tevra_Guid uGuid = RequestedGuid(iRequest);
    // Unlike the request for everyone, a named actor only has to be found; its health and AI
    // system are not checked.
    if (!GLYNT_ServerEntity_Actor::FindActor(uGuid))
    {
        // Stores the translated GUID, so a waiting 42 reads 100042 from now on. That is above the
        // level entity limit, so the next frame's translation leaves it alone. Returning false
        // lets a removal be served while this request waits.
        GLYNT_AIDebug_Manager::SetAddRequest(static_cast<s32>(uGuid));
        return false;
    }
    s_xMarked.insert(uGuid);
    GLYNT_AIDebug_Manager::SetAddRequest(GLYNT_AIDebug_Manager::NO_REQUEST);
    return true;
}

// Does not look the actor up, so the mark of an actor that has gone can still be removed. A GUID
// without a mark is no error, and a negative request removes nothing but is cleared all the same.
void ServeRemoveRequest()
{
    const s32 iRequest = GLYNT_AIDebug_Manager::GetRemoveRequest();
    if (iRequest == GLYNT_AIDebug_Manager::NO_REQUEST)
        return;
    if (iRequest == GLYNT_AIDebug_Manager::EVERY_ACTOR)
        s_xMarked.clear();
    else if (iRequest > 0)
        s_xMarked.erase(RequestedGuid(iRequest));
    GLYNT_AIDebug_Manager::SetRemoveRequest(GLYNT_AIDebug_Manager::NO_REQUEST);
}
} // namespace

// ---- Painting -------------------------------------------------------------------------------------------------

void GLYNT_AIDebug_Manager::SetPainter(const Painter& xPainter)
{
    // The function pointers are copied, so the caller's Painter may go out of scope afterwards.
    s_xPainter = xPainter;
}

const GLYNT_AIDebug_Manager::Painter& GLYNT_AIDebug_Manager::GetPainter()
{
    return s_xPainter;
}

// ---- Set-up ---------------------------------------------------------------------------------------------------

void GLYNT_AIDebug_Manager::RegisterConsoleCommands()
{
    using Console = Tevra_CommandConsole;
    Console::AddCmdBool(u"AI", &AICommand, 0, 0);
    Console::AddVarInt(u"AIAdd", &s_iAddRequest, INT_MIN, INT_MAX, 0, 0);
    Console::AddVarInt(u"AIRemove", &s_iRemoveRequest, INT_MIN, INT_MAX, 0, 0);
    // Each variable is bound to its display's byte, so a console change shows in IsDisplayOn at
    // once, without waiting for Update.
    for (const DisplayVariable& rxVariable : DISPLAY_VARIABLES)
        Console::AddVarBool(rxVariable.pwcName, &s_abDisplays[rxVariable.uDisplay], 0, 0);
    Console::AddVarBool(u"AIShowUpdating", &s_bShowUpdating, 0, 0);
    Console::AddVarBool(u"AIShowLinks", &s_bShowLinks, 0, 0);
    Console::AddVarBool(u"AIShowVolumes", &s_bShowVolumes, 0, 0);
    // FLT_MIN is the smallest positive normal float, not the most negative one, so the range given
    // here leaves out zero and negative distances.
    Console::AddVarFloat(u"AIClipDist", &s_fClipDistance, FLT_MIN, FLT_MAX, 0, 0);
    // Read before binding, because Update pushes this mirror to the actors whenever the two
    // differ. A stale mirror would override the current setting at the next Update, and so is a
    // change made directly through SetAIRender.
    s_bAIRender = GLYNT_ClientEntity_Actor::GetAIRender();
    Console::AddVarBool(u"AIRender", &s_bAIRender, 0, 0);
}

void GLYNT_AIDebug_Manager::Reset()
{
    for (bool& rbDisplay : s_abDisplays)
        rbDisplay = false;
    s_xMarked.clear();
    s_iAddRequest = NO_REQUEST;
    s_iRemoveRequest = NO_REQUEST;
    s_bShowUpdating = false;
    s_bShowLinks = false;
    s_bShowVolumes = false;
    s_fClipDistance = DEFAULT_CLIP_DISTANCE;
    for (u32& ruCounter : s_auCounters)
        ruCounter = 0;
    s_xLines.clear();
    // clear() alone keeps the memory; this asks for it to be released, and AddLine reserves again
    // when it finds no capacity.
    s_xLines.shrink_to_fit();
    // Mirror and actor switch are set together, so the next Update finds no difference to push.
    s_bAIRender = true;
    GLYNT_ClientEntity_Actor::SetAIRender(true);
}

// ---- The frame ------------------------------------------------------------------------------------------------

void GLYNT_AIDebug_Manager::Update()
{
    // Lines queued before this call are lost. The capacity stays, so later frames do not allocate
    // again.
    s_xLines.clear();
    for (u32& ruCounter : s_auCounters)
        ruCounter = 0;
    // The console's switch goes to the actors' client halves.
    if (s_bAIRender != GLYNT_ClientEntity_Actor::GetAIRender())
        GLYNT_ClientEntity_Actor::SetAIRender(s_bAIRender);
    // AIRemove waits a frame after an AIAdd that was served, so that "AI 0" right after "AI 1" still ends with
    // nothing marked.
    if (!ServeAddRequest())
        ServeRemoveRequest();
}

void GLYNT_AIDebug_Manager::CountUpdating(u16 uClassification, bool bFreeAI)
{
    // A classification without a case below keeps this value, so each call raises exactly one
    // counter. bFreeAI matters for NPCs alone.
    u32 uCounter = COUNTER_UNKNOWN;
    switch (uClassification)
    {
    case GLYNTEntityClass_NPC:
        uCounter = bFreeAI ? COUNTER_NPC_FREE_AI : COUNTER_NPC_ON_RAILS;
        break;
    case GLYNTEntityClass_WheeledVehicle:
        uCounter = COUNTER_WHEELED_VEHICLE;
        break;
    case GLYNTEntityClass_Helicopter:
        uCounter = COUNTER_HELICOPTER;
        break;
    case GLYNTEntityClass_GunTurret:
        uCounter = COUNTER_GUN_TURRET;
        break;
    case GLYNTEntityClass_Boat:
        uCounter = COUNTER_BOAT;
        break;
    default:
        break;
    }
    ++s_auCounters[uCounter];
}

void GLYNT_AIDebug_Manager::AddLine(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd, u32 uColour)
{
    // Checked before the push, so the queue never outgrows the memory reserved below; further
    // lines are dropped without notice.
    if (s_xLines.size() >= MAX_LINES)
        return;
    // The whole queue at once, so that a busy frame does not grow it piece by piece.
    if (s_xLines.capacity() == 0)
        s_xLines.reserve(MAX_LINES);
    s_xLines.push_back({xStart, xEnd, uColour});
}

// ---- The console's operations ---------------------------------------------------------------------------------

void GLYNT_AIDebug_Manager::SetAI(bool bOn)
{
    // Assigns every display byte instead of only adding to those set, so "AI 1" also turns vision
    // and view cones off if they were on. Byte 0 is skipped.
    for (u32 u = DISPLAY_GUID; u < NUM_DISPLAYS; ++u)
        s_abDisplays[u] = bOn && u != DISPLAY_VISION && u != DISPLAY_VIEW_CONE;
    s_bShowUpdating = bOn;
    if (bOn)
    {
        // Only files the request, replacing a named one still waiting; IsMarked changes after the
        // next Update. Links and volumes keep their setting here, while turning off clears them
        // below.
        s_iAddRequest = EVERY_ACTOR;
        return;
    }
    s_bShowLinks = false;
    s_bShowVolumes = false;
    s_iRemoveRequest = EVERY_ACTOR;
}

void GLYNT_AIDebug_Manager::PrintHelp()
{
    for (const char16_t* pwcLine : HELP_LINES)
        Tevra_CommandConsole::Printf(u"%s", pwcLine);
}

// ---- State ----------------------------------------------------------------------------------------------------

bool GLYNT_AIDebug_Manager::IsMarked(Tevra_Guid uActor)
{
    return s_xMarked.count(uActor) != 0;
}

u32 GLYNT_AIDebug_Manager::GetNumMarked()
{
    return static_cast<u32>(s_xMarked.size());
}

bool GLYNT_AIDebug_Manager::IsDisplayOn(u32 uDisplay)
{
    // The range tests come first and guard the array access: 0 and 9 both give false without
    // reading a byte.
    return uDisplay > DISPLAY_NONE && uDisplay < NUM_DISPLAYS && s_abDisplays[uDisplay];
}

void GLYNT_AIDebug_Manager::SetDisplay(u32 uDisplay, bool bOn)
{
    if (uDisplay > DISPLAY_NONE && uDisplay < NUM_DISPLAYS)
        s_abDisplays[uDisplay] = bOn;
}

u32 GLYNT_AIDebug_Manager::GetCounter(u32 uCounter)
{
    // An index out of range reads as zero, the same as a counter nothing has raised.
    return uCounter < NUM_COUNTERS ? s_auCounters[uCounter] : 0u;
}

// Equals the number of CountUpdating calls since the last Update: three NPCs, two boats and one
// unknown kind give 6.
u32 GLYNT_AIDebug_Manager::GetTotalUpdating()
{
    u32 uTotal = 0;
    for (u32 uCounter : s_auCounters)
        uTotal += uCounter;
    return uTotal;
}

u32 GLYNT_AIDebug_Manager::GetNumQueuedLines()
{
    return static_cast<u32>(s_xLines.size());
}

void GLYNT_AIDebug_Manager::DrawQueuedLines()
{
    // A painter without a line function is allowed and draws nothing.
    if (!s_xPainter.pfnDrawLine)
        return;
    // Drawing leaves the queue filled, so a second call in the same frame draws the same lines
    // again; the next Update empties it.
    for (const QueuedLine& rxLine : s_xLines)
        s_xPainter.pfnDrawLine(rxLine.xStart, rxLine.xEnd, rxLine.uColour);
}
