#pragma once
// The base of the progress bars: the loading bar that resource-file loading advances, and the bars the game shows
// elsewhere. A bar keeps its progress in 0..1 and says whether a new progress changes what it draws, so that a
// redraw (a whole rendered frame) happens only when the bar moved.

#include "Independent/Core/Tevra_Types.h"

class Tevra_ProgressBarBase
{
public:
    virtual ~Tevra_ProgressBarBase() = default;
    virtual void Draw() = 0;
    // Stores the progress; true when the drawn bar changes.
    virtual bool SetProgress(f32 fProgress) = 0;
    virtual void Reset() { m_fProgress = 0.0f; }

    f32 GetProgress() const { return m_fProgress; }

protected:
    f32 m_fProgress = 0.0f;
};
