#pragma once
// GLYNT_CameraView: the view of a level camera (a surveillance or hover camera) that a local player can look
// through: five words, held by the camera and pointed to by the player's controller while it watches.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_CameraView
{
public:
    static constexpr u32 NO_TARGET = 999;
    static constexpr f32 DEFAULT_FIELD_OF_VIEW = 0.7853982f; // 45 degrees
    static constexpr f32 FULL_SCREEN_RANGE = 40.0f;
    static constexpr f32 RANGE = 20.0f;

    GLYNT_CameraView() { Init(); }

    void Init()
    {
        m_uTarget = NO_TARGET;
        m_iMode = 0;
        m_fValue = 0.0f;
        m_fFieldOfView = DEFAULT_FIELD_OF_VIEW;
        m_fZoom = 1.0f;
    }
    void Destroy() {}
    void Copy(const GLYNT_CameraView& rxFrom) { *this = rxFrom; }
    void CopyOut(GLYNT_CameraView& rxTo) const { rxTo = *this; }

    // How far the player may walk from the camera and keep watching: mode 1 is the full-screen view.
    f32 GetMaxRange() const { return m_iMode == 1 ? FULL_SCREEN_RANGE : RANGE; }
    bool IsModeOne() const { return m_iMode == 1; }

    u32 m_uTarget;
    s32 m_iMode; // 1: the full-screen view
    f32 m_fValue;
    f32 m_fFieldOfView;
    f32 m_fZoom;
};
