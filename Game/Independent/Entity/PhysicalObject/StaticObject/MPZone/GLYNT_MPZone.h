#pragma once
// What the multiplayer zones share on both machines: their kinds, the volume (a sphere round the object and any
// number of turned boxes), the rule that makes a zone take part in the current game, the common part of their
// level record and of their create message, and the hooks by which the zones reach the players and the scores.
//
// Zone kinds and their classifications:
//   0 bomb site   0x8014        1 spawn zone (tent)   0x8013        3 flag bay   0x8016        4 hill   0x8017
// Type 2 (and anything above 4) names no kind: a record that holds it is refused.
//
// Game-type mask: bit n set, the zone takes part in game type n (0 SINGLE .. 11 TTAG); bits 16 and 17 are a bomb
// site's owner bits.
//
// A box, 40 bytes (the same in the level record and in a hill's create message):
//   0  f32 MinX, MaxX, MinY, MaxY, MinZ, MaxZ (world)     24 f32 x, y, z, w: the box's turn about its centre
//
// Level record of the zone part (after the kind's own words), little-endian 32-bit words:
//   u32 version 0 or 1 (1 written)   u32 zone type   u32 game-type mask   f32 radius
//   version 1: u32 box count n, then n boxes                then the game static object's record
// A version, zone type or box count this reader cannot take is refused with the whole record.
//
// Create data (GLYNT_MSG_CLIENTCREATE) of every zone kind, its first 84 bytes:
//   0  the static object's 76-byte create data     76 u32 game-type mask     80 f32 radius
// The kind's own fields follow from byte 84.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <type_traits>
#include <vector>

class Tevra_Chunk_Stream;

enum GLYNT_MPZoneType : u32
{
    GLYNT_MPZONE_TYPE_BOMBSITE = 0,
    GLYNT_MPZONE_TYPE_SPAWN = 1,
    GLYNT_MPZONE_TYPE_FLAGBAY = 3,
    GLYNT_MPZONE_TYPE_HILL = 4,
};

struct GLYNT_MPZoneBox
{
    static constexpr u32 SIZE = 40;

    Tevra_BoundingBox m_xBounds;
    Tevra_Quat m_xRotation;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    // Inside when the point, turned back about the box's centre, lies within the bounds (faces included).
    bool Contains(const Tevra_Vector_3& xPoint) const;
};

// The zone part of a level record.
struct GLYNT_MPZone_ChunkData
{
    static constexpr u32 CURRENT_VERSION = 1;
    static constexpr u32 HEAD_BYTES = 20; // version, type, mask, radius, count

    u32 m_uVersion = CURRENT_VERSION;
    u32 m_eZoneType = 0;
    u32 m_uGameTypeMask = 0;
    f32 m_fRadius = 0.0f;
    std::vector<GLYNT_MPZoneBox> m_xBoxes;

    u32 GetSize() const { return HEAD_BYTES + GLYNT_MPZoneBox::SIZE * static_cast<u32>(m_xBoxes.size()); }
    void Write(Tevra_Chunk_Stream& rxCursor) const;
    // False (reported, the record given up) for a version other than 0 and 1, a zone type without a kind, or a
    // box count that does not fit the bytes left; nothing is allocated before the count is checked.
    bool Read(Tevra_Chunk_Stream& rxCursor);
};

// The first 84 bytes of every zone's create data.
struct GLYNT_MPZone_CreateData
{
    static constexpr u32 SIZE = 84;

    GLYNT_StaticObject_CreateData m_xStatic;
    u32 m_uGameTypeMask = 0;
    f32 m_fRadius = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool ReadPart(Tevra_RecordReader& rxReader);
};

namespace GLYNT_MPZone
{
constexpr f32 MIN_RADIUS = 0.01f;
constexpr u32 LIST_LOG2_BUCKETS = 2;

// The classification of a zone kind; 0 for a type that names none.
u16 GetClassificationForZoneType(u32 eZoneType);
// Whether a zone of the mask takes part in the current game: its game type's bit is set and the rules keep
// scores (every game but the single-player campaign).
bool IsActiveForMask(u32 uGameTypeMask);
// The point test of a zone at the centre: strictly inside a sphere of a radius above 0.01, or inside a box.
bool IsPointInZone(const Tevra_Vector_3& xCentre, f32 fRadius, const std::vector<GLYNT_MPZoneBox>& rxBoxes,
                   const Tevra_Vector_3& xPoint);

// A server player as the zones see him.
struct Player
{
    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_iTeam = 0;
    Tevra_Vector_3 m_xPosition;
    f32 m_fHealth = 0.0f;
    bool m_bInPlay = false;
    s32 m_iCarriedItem = -1; // -1 none, 2 alpha flag, 3 beta flag, 4 ball, 5 tag ball
    bool m_bHasBody = false;
    Tevra_BoundingBox m_xWorldBox; // the dynamics body's, when he has one
};

// The players and the scores. The game's start-up installs the players; the scoring system installs the scores
// when it lands. Until a hook is installed its answer is the one written beside it.
struct Hooks
{
    // Every server player, in list order. Default: no players.
    void (*pfnForEachPlayer)(void (*pfnVisit)(const Player& rxPlayer, void* pUser), void* pUser) = nullptr;
    // The player's carried item ends (taken from him). Default: nothing.
    void (*pfnTakeCarriedItem)(Tevra_Guid uPlayer) = nullptr;
    // A capture of the flag item by the player: his and his team's score up by one, the award and the event.
    // Default: nothing scored.
    void (*pfnOnFlagCaptured)(Tevra_Guid uPlayer, s32 iFlagItem) = nullptr;
    // A flagball goal by the player. Default: nothing scored.
    void (*pfnOnFlagballGoal)(Tevra_Guid uPlayer) = nullptr;
    // Points for carrying the tag ball (in team tag his team's too). Default: nothing scored.
    void (*pfnAddTagTime)(Tevra_Guid uPlayer, f32 fPoints) = nullptr;
    // A ball or tag ball came into play at a bay. Default: nothing.
    void (*pfnOnBallCreated)(Tevra_Guid uBall, bool bTagBall) = nullptr;
    // The team holding a hill scores the points, and each of its players on the hill with it. Default: nothing.
    void (*pfnAddHillScore)(s32 iTeam, const Tevra_Guid* puPlayers, u32 uCount, f32 fPoints) = nullptr;
    // A team with nobody on a hill loses the points (never below 0). Default: nothing.
    void (*pfnDrainTeamScore)(s32 iTeam, f32 fPoints) = nullptr;
    // Whether a standing player fits at the point without collision. Default: he fits.
    bool (*pfnCanStandAt)(const Tevra_Vector_3& xPoint) = nullptr;
    // A team started (bCaptured false) or finished the capture of the spawn zone of the index, the player the one
    // who started it: told to every player. Default: nothing told.
    void (*pfnOnSpawnZoneEvent)(s32 iZoneIndex, s32 iTeam, Tevra_Guid uPlayer, bool bCaptured) = nullptr;
    // The player destroyed the target of the bomb site: his and his team's score up by one, the award and the
    // event. Default: nothing scored.
    void (*pfnOnBombSiteDestroyed)(Tevra_Guid uSite, Tevra_Guid uPlayer) = nullptr;
    // Whether the GUID is a gamescene start point's, and the GUID of the actor it spawns. Default: none is.
    bool (*pfnFindStartPoint)(Tevra_Guid uGuid, Tevra_Guid& ruSpawned) = nullptr;
};
void SetHooks(const Hooks& xHooks);
const Hooks& GetHooks();
// Walks the server players through the hook.
template <class F> void ForEachPlayer(F&& xVisit)
{
    const Hooks& rxHooks = GetHooks();
    if (!rxHooks.pfnForEachPlayer)
        return;
    using Visitor = std::remove_reference_t<F>;
    rxHooks.pfnForEachPlayer([](const Player& rxPlayer, void* pUser) { (*static_cast<Visitor*>(pUser))(rxPlayer); },
                             &xVisit);
}
} // namespace GLYNT_MPZone
