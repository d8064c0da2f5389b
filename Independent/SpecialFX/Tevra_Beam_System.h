#pragma once
// Beams: short-lived glowing streaks between two points that travel and fade (bullet tracers; cutscene events
// make, advance and destroy them too). At most 64 live at once in a fixed table; each frame they move and fade,
// and they are drawn as camera-facing ribbons textured from one tile of "graphics\beams.tvx".
//
// Beam IDs count up from 1 for the whole run of the program and are never handed out twice, so an ID kept from
// an earlier level can never name a beam of this one.
//
// The host can have every other machine draw a beam with TEVRA_MSG_BEAM_CREATE (SendCreateBeam). A received
// beam keeps its own copy of the message's template and finds its tile by the template's key; the tile handle
// in the message is the sender's and is never used. Only the host sends this message: one from a client, of the
// wrong size, or naming no tile of this machine makes no beam and is reported.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Beam;
class Tevra_Message;
struct Tevra_BeamTemplate;

constexpr u32 TEVRA_MAX_NO_OF_BEAMS = 64;

class Tevra_Beam_System
{
public:
    static constexpr const char* BEAM_TILE_FILE = "graphics\\beams.tvx";

    // The game's hooks: resolving its templates once the tile file is in (start-up), and its level reset.
    struct ProjectHooks
    {
        void (*pfnInitialiseBeamTemplates)() = nullptr;
        void (*pfnResetLevel)() = nullptr;
    };
    static void SetProjectHooks(const ProjectHooks& rxHooks);

    // Loads the tile file (group 1) and keeps the texture it loaded last as the beam texture, empties the table
    // and has the game resolve its templates.
    static void Initialise();
    static void Shutdown();
    // Every beam goes; IDs go on counting.
    static void ResetLevel();

    // Finds each template's tile by its key. A template must not have a tile yet; a key with no tile is reported
    // and the template makes no beams.
    static void InitialiseTemplates(Tevra_BeamTemplate* pxTemplates, u32 uNumTemplates);

    // A new beam, or none (table full, template without a tile, points closer than 1 mm). The caller may change
    // the record's fade rate, viewer and hidden-from GUIDs, scales and hidden flag.
    static Tevra_Beam* CreateBeam(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd,
                                  const Tevra_BeamTemplate& rxTemplate);
    static void DestroyBeam(u32 uBeamID);
    // The next update moves and fades the beam by this much more time instead of by the frame time.
    static void AdvanceBeam(u32 uBeamID, f32 fSeconds);

    static void Update();
    static void Render();

    // The client's handler of TEVRA_MSG_BEAM_CREATE (registered with the network by Initialise).
    static bool HandleBeamMessage(Tevra_Message* pxMessage);
    // Host: every other machine's client (and this machine's) makes the beam.
    static void SendCreateBeam(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd,
                               const Tevra_BeamTemplate& rxTemplate, Tevra_Guid uSender, f32 fFadeRate);

    // Queries.
    static u32 GetNumBeams();
    // The i-th live beam (the order changes as beams go); null past the count.
    static Tevra_Beam* GetBeamAt(u32 uIndex);
    static Tevra_Beam* FindBeam(u32 uBeamID);
    static u32 GetNextBeamID();
    static s32 GetBeamTexture();
    // Whether the camera (by its entity to ignore) draws the beam.
    static bool IsVisibleTo(const Tevra_Beam& rxBeam, Tevra_Guid uCameraIgnore);
};
