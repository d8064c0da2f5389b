#pragma once
// Coronas: camera-facing glow sprites at points in the world (a lamp's halo, a light's flare). Every corona of the
// level lives in one pool addressed by handles (blocks of 16, the newest block at the head); its owner writes the
// record's fields and the system draws them all once a view in one pass, culled at 75 m and on the view frustum,
// faded out from 60 m and near the camera, a directional one dimmed by the angle it is seen at.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_Corona
{
    static constexpr u32 FLAG_HIDDEN = 0x01;
    static constexpr u32 FLAG_NEEDS_REFRESH = 0x02; // drawn only in frames its owner set FLAG_REFRESHED
    static constexpr u32 FLAG_REFRESHED = 0x04;     // cleared by every pass that looks at the corona
    static constexpr u32 FLAG_DIRECTIONAL = 0x08;
    static constexpr u32 FLAG_NO_DISTANCE_LIMIT = 0x20;
    static constexpr u32 FLAG_NO_NEAR_FADE = 0x40;

    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_xDirection; // unit, for a directional corona
    u32 m_uFlags = 0;
    f32 m_fSize = 0.0f;   // half the sprite's side in metres; also the culling radius and the near-fade distance
    s32 m_iTexture = -1;  // -2 keeps the texture bound
    f32 m_afColour[3] = {0.0f, 0.0f, 0.0f};
};

class Tevra_Corona_System
{
public:
    static constexpr u32 BLOCK_SIZE = 16;
    static constexpr f32 CULL_DISTANCE_SQUARED = 5625.0f; // 75 m
    static constexpr f32 FADE_START = 60.0f;
    static constexpr f32 FADE_RATE = 0.06666667f; // over the 15 m to the cull distance
    static constexpr f32 DIRECTIONAL_MINIMUM = 64.0f;

    static void Initialise();
    static void ResetLevel();
    static void Shutdown();
    static bool IsInitialised();

    // A new corona (flags cleared), or -1 when the pool cannot grow.
    static s32 CreateCorona();
    // A copy of a corona, flags included, or -1.
    static s32 CloneCorona(s32 iHandle);
    // Gives the corona back and sets the handle to -1; -1 does nothing.
    static void DestroyCorona(s32& riHandle);
    static Tevra_Corona* GetCorona(s32 iHandle);
    static u32 GetNumCoronas();

    // Every corona, once a view.
    static void Render();

    // The brightness (0..255) a corona is drawn with from a camera at the position looking along the forward axis.
    static f32 ComputeBrightness(const Tevra_Corona& rxCorona, const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward);
    // The cameras of the table that see the corona (bit i for camera i); the current camera changes as it goes.
    static u32 FindCameras(const Tevra_Corona& rxCorona);
};
