#include "Independent/Entity/PhysicalObject/Tevra_ObjectSound.h"

#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
constexpr f32 DEFAULT_RADIUS = -1.0f; // the sound's own
constexpr s32 NO_SOUND = -1;
} // namespace

void Tevra_ObjectSound::Play(s32& riHandle, u32 uSoundID, const Tevra_Vector_3& xPosition, bool bLooping)
{
    if (uSoundID == 0)
        return;
    Stop(riHandle);
    riHandle = Tevra_Sound_System::CreateSound3D(static_cast<s32>(uSoundID), &xPosition, DEFAULT_RADIUS, DEFAULT_RADIUS);
    if (riHandle != NO_SOUND)
        Tevra_Sound_System::PlaySound(riHandle, bLooping);
}

bool Tevra_ObjectSound::Follow(s32& riHandle, const Tevra_Vector_3& xPosition)
{
    if (riHandle == NO_SOUND)
        return false;
    if (Tevra_Sound_System::IsSoundPlaying(riHandle))
    {
        Tevra_Sound_System::SetSoundPosition(riHandle, xPosition);
        return true;
    }
    Stop(riHandle);
    return false;
}

void Tevra_ObjectSound::Stop(s32& riHandle)
{
    if (riHandle != NO_SOUND)
        Tevra_Sound_System::DestroySound(riHandle);
    riHandle = NO_SOUND;
}
