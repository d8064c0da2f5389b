#include "Game/Independent/Sound/GLYNT_Project_Sound.h"

#include "Game/PC/GLYNT_Platform.h"
#include "Independent/Sound/Tevra_Project_Sound.h"

namespace
{
void Initialise()
{
}

void Update()
{
}

bool AllowPlay3D(s32, f32&, f32&, f32&)
{
    return true;
}

bool AllowPlay2D(s32, f32&)
{
    return true;
}

bool AllowLoadSound(s32)
{
    return true;
}
} // namespace

void GLYNT_Project_Sound::Register()
{
    Tevra_Project_Sound::Hooks xHooks;
    xHooks.pfnInitialise = &Initialise;
    xHooks.pfnUpdate = &Update;
    xHooks.pfnAllowPlay3D = &AllowPlay3D;
    xHooks.pfnAllowPlay2D = &AllowPlay2D;
    xHooks.pfnAllowLoadSound = &AllowLoadSound;
    xHooks.pfnSoundDeviceFailed = &GLYNT_Platform::SoundDeviceFailed;
    Tevra_Project_Sound::SetHooks(xHooks);
}
