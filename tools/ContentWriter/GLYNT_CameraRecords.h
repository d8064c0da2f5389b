#pragma once
// Writers of the level records of the game's cameras, each matching its reader and able to write any version
// number (a reader refuses the versions it does not know): the hover camera (0x8027) and the surveillance camera
// (0x8024), Game/Independent/Entity/PhysicalObject/... and Game/Independent/Player/Movement.

#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace GLYNT_CameraRecords
{
using Record = std::vector<u8>;

// The five words of a camera's view.
struct CameraView
{
    u32 uTarget = 999;
    s32 iMode = 0;
    f32 fValue = 0.0f;
    f32 fFieldOfView = 0.7853982f;
    f32 fZoom = 1.0f;
};

// Class 0x8027: version 0, the view, the game physical object's record (the view is not written for another
// version).
struct HoverCam
{
    s32 iVersion = 0;
    CameraView xView;
    GLYNT_ContentChunks::GamePhysicalObject xPhysical;
};
Record Write(const HoverCam& xRecord);

// Class 0x8024: version 0, the view, the game static object's record (the view is not written for another
// version).
struct SurveilanceCamera
{
    s32 iVersion = 0;
    CameraView xView;
    GLYNT_LevelObjectRecords::StaticObject xStatic;
};
Record Write(const SurveilanceCamera& xRecord);
} // namespace GLYNT_CameraRecords
