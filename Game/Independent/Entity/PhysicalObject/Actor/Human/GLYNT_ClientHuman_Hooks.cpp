/*
 * Holds one shared set of replaceable callbacks through which the human client code plays sounds
 * and asks about the local player and the kind of game.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_ClientHuman_Hooks.h"

#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
GLYNT_ClientHuman_Hooks s_xHooks;
} // namespace

void GLYNT_ClientHuman_Hooks::Set(const GLYNT_ClientHuman_Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const GLYNT_ClientHuman_Hooks& GLYNT_ClientHuman_Hooks::Get()
{
    return s_xHooks;
}

void GLYNT_ClientHuman_Hooks::PlaySound(s32 iSoundID, const Tevra_Vector_3* pxPosition, f32 fVolume, bool bUseEQVoice)
{
    // A sound hook replaces the sound system altogether, even when that is not initialised;
    // bUseEQVoice reaches just the hook.
    if (s_xHooks.pfnPlaySound)
    {
        s_xHooks.pfnPlaySound(iSoundID, pxPosition, fVolume, bUseEQVoice);
        return;
    }
    if (!Tevra_Sound_System::IsInitialised())
        return;
    if (pxPosition)
        Tevra_Sound_System::PlayOneShotSound3D(iSoundID, pxPosition, -1.0f, -1.0f, fVolume, 1.0f);
    else
        Tevra_Sound_System::PlayOneShotSound(iSoundID, fVolume);
}

bool GLYNT_ClientHuman_Hooks::IsLocalPlayer(Tevra_Guid uGuid)
{
    // An unset hook answers false, here and in the two queries below.
    return s_xHooks.pfnIsLocalPlayer && s_xHooks.pfnIsLocalPlayer(uGuid);
}

bool GLYNT_ClientHuman_Hooks::IsMultiplayerGame()
{
    return s_xHooks.pfnIsMultiplayerGame && s_xHooks.pfnIsMultiplayerGame();
}

bool GLYNT_ClientHuman_Hooks::IsNetworkGame()
{
    return s_xHooks.pfnIsNetworkGame && s_xHooks.pfnIsNetworkGame();
}
