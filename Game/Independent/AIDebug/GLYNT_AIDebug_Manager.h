#pragma once
// GLYNT_AIDebug_Manager: the developer's view of what the AI of chosen actors is doing, drawn over the 3D view on
// the machine that holds the server actors. Beside each marked actor it writes its GUID and its state and draws
// its senses, orientation, target, view cones, eye direction and path; in a corner it counts the actors that
// updated this frame by kind; around the point the camera looks at it draws the waypoint links. Other systems may
// queue lines of their own for the frame (at most 1000).
//
// The console drives it: the command "AI" (1 shows the usual displays for every AI actor, 0 turns everything off)
// and the variables AIAdd and AIRemove (a GUID, 0 for every actor; numbers below 1000 name the level's entities,
// GUID 100000 and up), AIShowGuid .. AIShowEyeDir (one display each), AIShowUpdating, AIShowLinks, AIShowVolumes,
// AIClipDist (actors farther than this from every player are not annotated) and AIRender (the actors' client halves
// are drawn).
//
// The game core calls Update once per game frame and Render during the world render; every AI actor that updates
// calls CountUpdating through the actor's hook. Main thread only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_Actor;

class GLYNT_AIDebug_Manager
{
public:
    // The display switches, one byte each; byte 0 shows nothing.
    enum Display : u32
    {
        DISPLAY_NONE = 0,
        DISPLAY_GUID = 1,
        DISPLAY_VISION = 2,
        DISPLAY_ORIENTATION = 3,
        DISPLAY_TARGET = 4,
        DISPLAY_VIEW_CONE = 5,
        DISPLAY_EYE_DIRECTION = 6,
        DISPLAY_STATE_TEXT = 7,
        DISPLAY_PATH = 8,
        NUM_DISPLAYS = 9,
    };
    // The frame's updating counters.
    enum Counter : u32
    {
        COUNTER_NPC_ON_RAILS = 0,
        COUNTER_NPC_FREE_AI = 1,
        COUNTER_WHEELED_VEHICLE = 2,
        COUNTER_HELICOPTER = 3,
        COUNTER_GUN_TURRET = 4,
        COUNTER_BOAT = 5,
        COUNTER_UNKNOWN = 6,
        NUM_COUNTERS = 7,
    };

    static constexpr u32 MAX_LINES = 1000;
    // AIAdd and AIRemove rest at this value; 0 names every actor.
    static constexpr s32 NO_REQUEST = TEVRA_GUID_UNREGISTERED;
    static constexpr s32 EVERY_ACTOR = 0;
    // Requests below this name the level's entities, whose GUIDs start at LEVEL_ENTITY_GUID_BASE.
    static constexpr s32 LEVEL_ENTITY_NUMBER_LIMIT = 1000;
    static constexpr s32 LEVEL_ENTITY_GUID_BASE = 100000;
    static constexpr f32 DEFAULT_CLIP_DISTANCE = 1000.0f; // metres
    static constexpr f32 TEXT_LINE_PIXELS = 17.0f;
    static constexpr f32 TEXT_SCALE = 0.8f;
    static constexpr f32 WARNING_TEXT_SCALE = 1.0f;
    // The updating counts, at this x and these y, in pixels.
    static constexpr f32 COUNTS_X = 23.0f;
    // How far the links display looks along the camera, and how near to the point it met a waypoint must be.
    static constexpr f32 LINKS_SIGHT_DISTANCE = 250.0f;
    static constexpr f32 LINKS_RADIUS_SQUARED = 50.0f;

    // Colours, ARGB.
    static constexpr u32 COLOUR_GUID = 0xDDFFFFFFu;
    static constexpr u32 COLOUR_UNKNOWN_VISIBILITY = 0xDDFFFFFFu;
    static constexpr u32 COLOUR_ORIENTATION = 0xDDFFFF00u;
    static constexpr u32 COLOUR_TARGET = 0xDD0000FFu;
    static constexpr u32 COLOUR_VIEW_CONE = 0x50FFFFFFu;
    static constexpr u32 COLOUR_EYE_DIRECTION = 0xDD0000FFu;
    static constexpr u32 COLOUR_NOT_UPDATING = 0xDDFF00FFu;
    static constexpr u32 COLOUR_IDLE = 0xDD00FF00u;
    static constexpr u32 COLOUR_SUSPICIOUS = 0xDDFFFF00u;
    static constexpr u32 COLOUR_ALERTED = 0xDDFF0000u;
    static constexpr u32 COLOUR_WHITE = 0xDDFFFFFFu;
    static constexpr u32 COLOUR_TIMERS = 0xDDFFFF00u;
    static constexpr u32 COLOUR_PATH = 0xDD0000FFu;
    static constexpr u32 COLOUR_MOVE_TARGET = 0xDD00FF00u;
    static constexpr u32 COLOUR_LINK = 0xDD00FF00u;
    static constexpr u32 COLOUR_LINK_TO_ITSELF = 0xDD000000u;
    static constexpr u32 COLOUR_COUNTS = 0xDDFFFFFFu;
    // By visibility state 0..5 (GLYNT_Visibility).
    static constexpr u32 NUM_VISIBILITY_COLOURS = 6;
    static const u32 s_auVisibilityColours[NUM_VISIBILITY_COLOURS];

    // What the display draws with. The game's: the renderer's 3D lines, the game's font (positions in pixels) and
    // camera 0's projection. A null member draws (or projects) nothing.
    struct Painter
    {
        void (*pfnDrawLine)(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour) = nullptr;
        void (*pfnDrawText)(const char16_t* pwcText, f32 fX, f32 fY, f32 fScale, u32 uColour) = nullptr;
        // The point as camera 0 sees it: x and y as fractions of the screen (0..1 on it), z the view depth.
        bool (*pfnProject)(const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxScreen) = nullptr;
        // The screen's size in pixels.
        void (*pfnGetScreenSize)(f32& rfWidth, f32& rfHeight) = nullptr;
        // Where the links display looks from and along (false: no camera); the point it meets the level at
        // (false: nothing within the distance).
        bool (*pfnGetView)(Tevra_Vector_3& rxEye, Tevra_Vector_3& rxDirection) = nullptr;
        bool (*pfnCastSight)(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xDirection, f32 fDistance,
                             Tevra_Vector_3& rxHit) = nullptr;
    };
    // The game's painter (over the renderer, the font system and the cameras).
    static Painter MakeGamePainter();
    static void SetPainter(const Painter& xPainter);
    static const Painter& GetPainter();

    // One state line of the state text.
    struct StateText
    {
        const char16_t* pwcText;
        u32 uColour;
    };
    // The free-AI state (0 idle, 1 suspicious, 2 alerted) and its sub-state as the display names and colours them.
    static StateText GetFreeAIStateText(s32 iState, s32 iSubState);
    // A buddy state's name; null for a state without one.
    static const char16_t* GetBuddyStateText(s32 iState);

    // ---- Set-up ------------------------------------------------------------------------------------------------
    // The command "AI" and the variables, for the program's whole run.
    static void RegisterConsoleCommands();
    // Everything off, nothing marked, no request, the counters and the line queue empty, the clip distance back to
    // 1000 m and the actors drawn again (the game's end, and tests).
    static void Reset();

    // ---- The frame ---------------------------------------------------------------------------------------------
    // Once per game frame: the line queue and the counters empty, then AIAdd and AIRemove are served.
    static void Update();
    // Every actor whose AI updates counts itself by its classification (NPCs by whether their AI is free AI).
    static void CountUpdating(u16 uClassification, bool bFreeAI);
    // Queued for this frame's drawing; dropped once 1000 are queued.
    static void AddLine(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd, u32 uColour);
    // During the world render: the marked actors' displays, the counts, the links, the queued lines.
    static void Render();

    // ---- The console's operations ------------------------------------------------------------------------------
    // "AI 1": every actor marked (AIAdd 0), every display but vision and view cones on, and the counts; "AI 0":
    // every display, the counts, links and volumes off and every mark removed (AIRemove 0).
    static void SetAI(bool bOn);
    // The command's help: how to use it and the other commands.
    static void PrintHelp();

    // ---- State ---------------------------------------------------------------------------------------------------
    static bool IsMarked(Tevra_Guid uActor);
    static u32 GetNumMarked();
    static bool IsDisplayOn(u32 uDisplay);
    static void SetDisplay(u32 uDisplay, bool bOn);
    static s32 GetAddRequest() { return s_iAddRequest; }
    static s32 GetRemoveRequest() { return s_iRemoveRequest; }
    static void SetAddRequest(s32 iGuid) { s_iAddRequest = iGuid; }
    static void SetRemoveRequest(s32 iGuid) { s_iRemoveRequest = iGuid; }
    static bool IsShowingUpdating() { return s_bShowUpdating; }
    static void SetShowUpdating(bool bOn) { s_bShowUpdating = bOn; }
    static bool IsShowingLinks() { return s_bShowLinks; }
    static void SetShowLinks(bool bOn) { s_bShowLinks = bOn; }
    static bool IsShowingVolumes() { return s_bShowVolumes; }
    static void SetShowVolumes(bool bOn) { s_bShowVolumes = bOn; }
    static f32 GetClipDistance() { return s_fClipDistance; }
    static void SetClipDistance(f32 fMetres) { s_fClipDistance = fMetres; }
    static u32 GetCounter(u32 uCounter);
    static u32 GetTotalUpdating();
    static u32 GetNumQueuedLines();

private:
    static void DrawQueuedLines();

    static s32 s_iAddRequest;
    static s32 s_iRemoveRequest;
    static bool s_bShowUpdating;
    static bool s_bShowLinks;
    static bool s_bShowVolumes;
    static f32 s_fClipDistance;
};
