/*
 * Routes the HUD's one-shot and looping sounds to the installed player or, with none installed, to
 * the engine's sound system, where requests are dropped quietly until it is initialised. StartLoop
 * hands out the handle that Stop later takes back.
 */
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
const GLYNT_HUD_Sounds::Player* s_pxPlayer = nullptr;
} // namespace

void GLYNT_HUD_Sounds::SetPlayer(const Player* pxPlayer)
{
    // Only the pointer is kept, so the player must outlive its use here.
    s_pxPlayer = pxPlayer;
}

void GLYNT_HUD_Sounds::PlayOneShot(s32 eSoundID, f32 fVolume)
{
    if (s_pxPlayer)
        s_pxPlayer->pfnOneShot(eSoundID, fVolume, s_pxPlayer->pUser);
    else if (Tevra_Sound_System::IsInitialised())
        Tevra_Sound_System::PlayOneShotSound(eSoundID, fVolume);
}

void GLYNT_HUD_Sounds::PlayRandom(s32 eFirstSoundID, s32 eLastSoundID, f32 fVolume)
{
    // Both ends count: 10 to 13 gives 4, and a draw of 7 is shifted to 3, which picks 13. The last
    // ID must not lie below the first: one below makes the count 0 and the modulo undefined.
    const u32 uCount = static_cast<u32>(eLastSoundID - eFirstSoundID + 1);
    PlayOneShot(eFirstSoundID + static_cast<s32>((Tevra_Random::Next() >> 1) % uCount), fVolume);
}

s32 GLYNT_HUD_Sounds::StartLoop(s32 eSoundID)
{
    if (s_pxPlayer)
        return s_pxPlayer->pfnStartLoop(eSoundID, s_pxPlayer->pUser);
    if (!Tevra_Sound_System::IsInitialised())
        return -1;
    s32 iHandle = Tevra_Sound_System::CreateSound(eSoundID);
    if (iHandle == -1)
        return -1;
    Tevra_Sound_System::SetSoundUseEQVoice(iHandle, false);
    if (!Tevra_Sound_System::PlaySound(iHandle, true))
        Tevra_Sound_System::DestroySound(iHandle);
    return iHandle;
}

void GLYNT_HUD_Sounds::Stop(s32& riHandle)
{
    if (riHandle == -1)
        return;
    if (s_pxPlayer)
        s_pxPlayer->pfnStop(riHandle, s_pxPlayer->pUser);
    else if (Tevra_Sound_System::IsInitialised())
        Tevra_Sound_System::DestroySound(riHandle);
    riHandle = -1;
}
