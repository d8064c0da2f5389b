#include "Independent/Sound/Tevra_ShapeSound_System.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Sound_System.h"

void Tevra_ShapeSound_System::PlayShapeSound(u32 uShapeKey, const Tevra_Vector_3& xPosition)
{
    const Tevra_Shapes::ShapeSound* pxRecord = Tevra_Shapes::FindShapeSound(uShapeKey);
    if (pxRecord && pxRecord->uSoundID != 0)
        PlaySoundAtPosition(static_cast<s32>(pxRecord->uSoundID), xPosition);
}

bool Tevra_ShapeSound_System::PlaySoundAtPosition(s32 eSoundID, const Tevra_Vector_3& xPosition)
{
    s32 iHandle = Tevra_Sound_System::CreateSound3D(eSoundID, &xPosition, Tevra_Sound_System::SOUND_DEFAULT_RADIUS,
                                                    Tevra_Sound_System::SOUND_DEFAULT_RADIUS);
    if (iHandle == TEVRA_INVALID_HANDLE)
        return false;
    const f32 fPitch = MIN_PITCH + Tevra_Random::ToUnitFloat(Tevra_Random::Next()) * (MAX_PITCH - MIN_PITCH);
    Tevra_Sound_System::SetSoundPitch(iHandle, fPitch);
    Tevra_Sound_System::PlaySound(iHandle, false);
    Tevra_Sound_System::FinishedWithSound(iHandle);
    return true;
}
