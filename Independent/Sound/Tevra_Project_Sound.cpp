#include "Independent/Sound/Tevra_Project_Sound.h"

namespace
{
Tevra_Project_Sound::Hooks s_xHooks;
}

void Tevra_Project_Sound::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const Tevra_Project_Sound::Hooks& Tevra_Project_Sound::GetHooks()
{
    return s_xHooks;
}

void Tevra_Project_Sound::Initialise()
{
    if (s_xHooks.pfnInitialise)
        s_xHooks.pfnInitialise();
}

void Tevra_Project_Sound::Update()
{
    if (s_xHooks.pfnUpdate)
        s_xHooks.pfnUpdate();
}

bool Tevra_Project_Sound::AllowPlay3D(s32 iSoundHandle, f32& rfVolume, f32& rfPan, f32& rfThird)
{
    return !s_xHooks.pfnAllowPlay3D || s_xHooks.pfnAllowPlay3D(iSoundHandle, rfVolume, rfPan, rfThird);
}

bool Tevra_Project_Sound::AllowPlay2D(s32 iSoundHandle, f32& rfVolume)
{
    return !s_xHooks.pfnAllowPlay2D || s_xHooks.pfnAllowPlay2D(iSoundHandle, rfVolume);
}

bool Tevra_Project_Sound::AllowLoadSound(s32 iSoundID)
{
    return !s_xHooks.pfnAllowLoadSound || s_xHooks.pfnAllowLoadSound(iSoundID);
}

void Tevra_Project_Sound::SoundDeviceFailed()
{
    if (s_xHooks.pfnSoundDeviceFailed)
        s_xHooks.pfnSoundDeviceFailed();
}
