/*
 * Keeps the program's single set of hooks and answers for those that are not installed. Set
 * replaces the set, and the static helpers call a hook when it is there and otherwise return a
 * default or ask the engine. Code that uses Get directly has to check each pointer for null
 * itself.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
GLYNT_ClientHuman_Hooks s_xHooks;
} // namespace

void GLYNT_ClientHuman_Hooks::Set(const GLYNT_ClientHuman_Hooks& xHooks)
{
    // The whole set is copied, so a hook left null in xHooks also removes the one installed
    // before.
    s_xHooks = xHooks;
}

const GLYNT_ClientHuman_Hooks& GLYNT_ClientHuman_Hooks::Get()
{
    return s_xHooks;
}

void GLYNT_ClientHuman_Hooks::PlaySound(s32 iSoundID, const Tevra_Vector_3* pxPosition, f32 fVolume, bool bUseEQVoice)
{
    // An installed hook takes over completely; the sound system is then not asked at all.
    if (s_xHooks.pfnPlaySound)
    {
        s_xHooks.pfnPlaySound(iSoundID, pxPosition, fVolume, bUseEQVoice);
        return;
    }
    if (!Tevra_Sound_System::IsInitialised())
        return;
    // bUseEQVoice reaches only the hook and has no effect on this path.
    if (pxPosition)
        Tevra_Sound_System::PlayOneShotSound3D(iSoundID, pxPosition, -1.0f, -1.0f, fVolume, 1.0f);
    else
        Tevra_Sound_System::PlayOneShotSound(iSoundID, fVolume);
}

bool GLYNT_ClientHuman_Hooks::IsLocalPlayer(Tevra_Guid uGuid)
{
    if (s_xHooks.pfnIsLocalPlayer)
        return s_xHooks.pfnIsLocalPlayer(uGuid);
    return GLYNT_GameContext::IsLocalPlayerEntity(uGuid);
}

bool GLYNT_ClientHuman_Hooks::IsMultiplayerGame()
{
    // Without the hook the answer is false, which makes the game a campaign one.
    return s_xHooks.pfnIsMultiplayerGame && s_xHooks.pfnIsMultiplayerGame();
}

bool GLYNT_ClientHuman_Hooks::IsNetworkGame()
{
    return s_xHooks.pfnIsNetworkGame && s_xHooks.pfnIsNetworkGame();
}

bool GLYNT_ClientHuman_Hooks::IsRankedGame()
{
    return s_xHooks.pfnIsRankedGame && s_xHooks.pfnIsRankedGame();
}

namespace
{
u32 WhiteAt(f32 fAlpha)
{
    // An alpha above 1 would not fit the top byte after the shift.
    const f32 fClamped = fAlpha < 0.0f ? 0.0f : (fAlpha > 1.0f ? 1.0f : fAlpha);
    // Adding 0.5 rounds to the nearest step: alpha 0.5 gives 128, so the colour is 0x80FFFFFF.
    return (static_cast<u32>(fClamped * 255.0f + 0.5f) << 24) | 0x00FFFFFFu;
}
} // namespace

u32 GLYNT_ClientHuman_Hooks::GetTextColour(s32 iIndex, f32 fAlpha)
{
    return s_xHooks.pfnGetTextColour ? s_xHooks.pfnGetTextColour(iIndex, fAlpha) : WhiteAt(fAlpha);
}

u32 GLYNT_ClientHuman_Hooks::GetTeamTextColour(s32 iTeam, f32 fAlpha)
{
    return s_xHooks.pfnGetTeamTextColour ? s_xHooks.pfnGetTeamTextColour(iTeam, fAlpha) : WhiteAt(fAlpha);
}

f32 GLYNT_ClientHuman_Hooks::GetCamperTimer()
{
    return s_xHooks.pfnGetCamperTimer ? s_xHooks.pfnGetCamperTimer() : 5.0f;
}

void GLYNT_ClientHuman_Hooks::ShowMessage(s32 iMessageID, Tevra_Guid uPlayer)
{
    if (s_xHooks.pfnShowMessage)
        s_xHooks.pfnShowMessage(iMessageID, uPlayer);
}

s32 GLYNT_ClientHuman_Hooks::StartAreaWarning(Tevra_Guid uPlayer, bool bCoop)
{
    return s_xHooks.pfnStartAreaWarning ? s_xHooks.pfnStartAreaWarning(uPlayer, bCoop) : -1;
}

bool GLYNT_ClientHuman_Hooks::IsSpeechPlaying(s32 iHandle)
{
    // A negative handle means no speech and never reaches the hook.
    return iHandle >= 0 && s_xHooks.pfnIsSpeechPlaying && s_xHooks.pfnIsSpeechPlaying(iHandle);
}
