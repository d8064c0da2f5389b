#pragma once
// GLYNT_PFX_SmokeTrail: the flight of a shell onto a point the host announces. For 0.88 s a trail of smoke puffs
// is laid along a fixed curved path that ends at the impact point (puffs only in the last 0.3 s, six at each
// 1/33.3 s tick), and when the time runs out the explosion's effects play there. Ten trails fly at most; one more
// is reported and dropped.
//
// The same file draws each local player's white screen flash (after a flash grenade, say) over its viewport.
//
// Smoke-trail message (0x804A), host to clients, 16 bytes:
//   0   f32 x3  impact position
//   12  u32     explosion kind (0: none)

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_SmokeTrailRecord
{
    static constexpr u32 SIZE = 16;

    Tevra_Vector_3 m_xImpactPosition;
    u32 m_uExplosionKind = 0;

    void Write(Tevra_RecordWriter& xWriter) const;
    // False unless the position is finite.
    bool Read(Tevra_RecordReader& xReader);
};

class GLYNT_PFX_SmokeTrail
{
public:
    static constexpr u32 uGLYNT_NUM_SMOKE_TRAILS = 10;
    static constexpr f32 FLIGHT_TIME = 0.88f;     // the host's mortar shells land this long after they are fired
    static constexpr f32 EMISSION_WINDOW = 0.3f;  // puffs only in the flight's last part
    static constexpr f32 TICKS_PER_SECOND = 33.333336f;
    static constexpr f32 SPEED = 100.0f;
    static constexpr f32 ACCELERATION = 20.0f;    // along +y (down)
    static constexpr f32 MINIMUM_STEP = 0.03f;
    static constexpr u32 PUFFS_PER_EMISSION = 6;
    static constexpr u32 PUFF_EFFECT = 0x48568DE1;
    static constexpr s32 LAUNCH_SOUND = 1659;

    struct Hooks
    {
        // A positioned one-shot sound (outer radius first). Default: the sound system.
        bool (*pfnPlaySound3D)(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius,
                               f32 fVolume, f32 fPitch) = nullptr;
        // The client's effects of an explosion of the kind at the point. Default: the explosion system's.
        void (*pfnPlayExplosionEffects)(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                        u32 uKind) = nullptr;
        // The screen flash's platform step after drawing. Default: nothing.
        void (*pfnAfterScreenFlash)() = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    // The client's handler of 0x804A: false (reported) for another message, one from another machine than the
    // host, or data that is not one whole, valid record; true when the message was taken (a full table drops the
    // trail with a report).
    static bool AddSmokeTrail(const Tevra_Message& xMessage);
    // Starts a trail onto the point; false (reported) when all ten fly.
    static bool AddSmokeTrail(const GLYNT_SmokeTrailRecord& xRecord);
    // Once a frame, after the firing effects.
    static void UpdateTrails();
    // Empties every slot (a game starts or ends).
    static void Reset();

    static u32 GetNumTrails();
    static f32 GetRemainingTime(u32 uSlot);
    // Where the shell is t seconds before it lands.
    static Tevra_Vector_3 GetFlightPosition(const Tevra_Vector_3& xImpact, f32 fTimeLeft);

    // Each local player's flash (alphas[i] 0..255 for player i, 0: none) as a white quad over its viewport.
    static void RenderScreenFlash(const u32* puAlphas, u32 uCount);

private:
    static void EmitPuffs(const Tevra_Vector_3& xImpact, f32 fTimeLeft);
};
