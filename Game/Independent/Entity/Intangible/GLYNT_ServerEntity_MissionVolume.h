#pragma once
// GLYNT_ServerEntity_MissionVolume (classification 0x8020): the playable mission area. A mission volume never fires;
// the static update (about three times a second, on the host) tells every placed player, and in multiplayer games
// every pickup, whether it stands inside an active mission volume (0), within the warning distance of one (1) or
// beyond every one (2), when the level uses mission volumes; in co-operative games it also tells the two players
// whether they are together (0), apart (1, beyond the level's warning distance) or too far apart (2, beyond the
// warning and the extra distance). What a state causes is the player's and the pickup's.
//
// Record: the game advanced volume trigger's record, then u32 version 0 (a higher one is reported and read as 0),
// f32 warning distance. Saved state: the same (the game advanced volume trigger's size + 8).

#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"
#include "Independent/Core/Tevra_HashedList.h"

class GLYNT_ServerEntity_MissionVolume : public GLYNT_ServerEntity_AdvancedVolumeTrigger
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr u32 OWN_BYTES = 8;
    static constexpr f32 UPDATE_SECONDS = 0.333f;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    enum eState : s32
    {
        STATE_INSIDE = 0,
        STATE_NEAR = 1,
        STATE_OUTSIDE = 2,
    };

    // What the players answer and take; installed by the game's start-up. Until then no state is handed out.
    struct Hooks
    {
        void (*pfnSetMissionAreaState)(Tevra_Guid uPlayer, s32 iState) = nullptr;
        void (*pfnSetCoopSeparationState)(Tevra_Guid uPlayer, s32 iState) = nullptr;
        // Whether the level uses mission volumes, and the co-op distances (warning, extra).
        bool (*pfnAreMissionVolumesInUse)() = nullptr;
        void (*pfnGetCoopDistances)(f32& rfWarning, f32& rfExtra) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    GLYNT_ServerEntity_MissionVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~GLYNT_ServerEntity_MissionVolume() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // A mission volume never fires.
    void Update() override {}
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    // 0 inside one of its boxes, 1 within the warning distance, 2 beyond (and for a volume without boxes).
    s32 ClassifyPoint(const Tevra_Vector_3& xPoint) const;
    f32 GetWarningDistance() const { return m_fWarningDistance; }

    // The state of a point among the active mission volumes: 0 inside one (the walk ends), 1 near one, else 2.
    static s32 ClassifyAmongVolumes(const Tevra_Vector_3& xPoint);
    // Each frame on the host; the work runs once the countdown passes 0.
    static void UpdateVolumes();
    static void UpdatePickups();
    // The countdown starts again (the program's start; tests).
    static void ResetCountdown();

private:
    f32 m_fWarningDistance = 10.0f;
    bool m_bListed = false;
};
