/*
 * Works on a handle the caller owns and keeps no state of its own. The handle must start at -1,
 * since any other value is taken for a live sound and passed to the sound system.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ObjectSound.h"

#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
constexpr s32 NO_SOUND = -1;
} // namespace

void Tevra_ObjectSound::Play(s32& riHandle, u32 uSoundID, const Tevra_Vector_3& xPosition, bool bLooping)
{
    if (uSoundID == 0)
        return;
    // Must come before the handle is overwritten, or the old sound could no longer be reached to
    // destroy it.
    Stop(riHandle);
    constexpr f32 fOwnRadius = Tevra_Sound_System::SOUND_DEFAULT_RADIUS;
    riHandle = Tevra_Sound_System::CreateSound3D(static_cast<s32>(uSoundID), &xPosition, fOwnRadius, fOwnRadius);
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
    // A sound that has finished still holds its handle, so it is destroyed here and the next call
    // returns at once.
    Stop(riHandle);
    return false;
}

void Tevra_ObjectSound::Stop(s32& riHandle)
{
    if (riHandle != NO_SOUND)
        Tevra_Sound_System::DestroySound(riHandle);
    riHandle = NO_SOUND;
}
