#pragma once
// GLYNT_ClientHuman_Hooks: what a client human asks of the systems around it that it cannot reach itself (the
// sounds, footstep and body-fall effects, speech, the ragdoll body, the local players and the level's sea). The
// game installs them; a hook left null gives the answer written beside it, so a human works without them (tests
// install recorders).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_ClientHuman_Hooks
{
    // A one-shot sound: positioned when a position is given (radii -1, the sound's own), else in 2D. Default: the
    // sound system's one-shots, when it runs.
    void (*pfnPlaySound)(s32 iSoundID, const Tevra_Vector_3* pxPosition, f32 fVolume, bool bUseEQVoice) = nullptr;
    // The footstep effects for the surface under the foot; the game material type met. Default: material 0.
    s32 (*pfnFootstep)(const Tevra_Vector_3& xFoot, bool bLeft, f32 fHeading, u32 uCountdown, bool bBackwards,
                       bool bReport) = nullptr;
    // The dust of a body hitting the ground. Default: nothing.
    void (*pfnBodyFall)(const Tevra_Vector_3& xPosition) = nullptr;
    // Speech: a line of the kind for the request; its handle, or -1 when it cannot start. Default: -1 (no
    // dialogue: a scripted line reports that it failed to start).
    s32 (*pfnStartSpeech)(u32 uKind, u32 uDialogueID, s32 iSkin, const Tevra_Vector_3& xPosition, u8 uOption) = nullptr;
    // Whether the speech still plays (false ends it); stopping it; moving it with the human. Default: ended.
    bool (*pfnIsSpeechPlaying)(s32 iHandle) = nullptr;
    void (*pfnStopSpeech)(s32 iHandle) = nullptr;
    // The human's skin is set: the dialogue of its skin is brought into memory. Default: nothing.
    void (*pfnLoadDialogueForSkin)(s32 iSkin) = nullptr;
    // Whether ragdolls may start now (bChance: with the chance test). Default: false (no ragdoll body).
    bool (*pfnRagdollsAllowed)(bool bChance) = nullptr;
    // A ragdoll entity for the body: its key, or -1 when none could be made. Default: -1.
    s32 (*pfnCreateRagdoll)(Tevra_Guid uHuman, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                            const Tevra_Vector_3& xVelocity, const Tevra_Vector_3& xShove, s32 iBone) = nullptr;
    void (*pfnEndRagdoll)(s32 iKey) = nullptr;
    // Whether the GUID is a player of this machine. Default: the game core's local players.
    bool (*pfnIsLocalPlayer)(Tevra_Guid uGuid) = nullptr;
    // The level's sea level; false when the level has no sea. Default: false.
    bool (*pfnGetSeaLevel)(f32& rfSeaLevel) = nullptr;
    // On the machine that runs the server: whether the server human of the GUID exists and is deactivated.
    // Default: false.
    bool (*pfnIsServerHumanInactive)(Tevra_Guid uGuid) = nullptr;
    // Whether the game is a multiplayer game, a campaign game, a network game. Defaults: campaign, no network.
    bool (*pfnIsMultiplayerGame)() = nullptr;
    bool (*pfnIsNetworkGame)() = nullptr;
    // Whether the ranked-game option is on. Default: off.
    bool (*pfnIsRankedGame)() = nullptr;
    // Interface colours (ARGB) of the text colour table and of a team's text. Default: opaque white at the alpha.
    u32 (*pfnGetTextColour)(s32 iIndex, f32 fAlpha) = nullptr;
    u32 (*pfnGetTeamTextColour)(s32 iTeam, f32 fAlpha) = nullptr;
    // The "HUDCamperTimer" setting in seconds. Default: 5.
    f32 (*pfnGetCamperTimer)() = nullptr;
    // A message-box message (a game text ID) for a player. Default: nothing (no message boxes).
    void (*pfnShowMessage)(s32 iMessageID, Tevra_Guid uPlayer) = nullptr;
    // The campaign's warning to a player outside the mission area (bCoop: outside the co-operative one): its
    // dialogue handle, -1 when none starts (speech not allowed now). The handle is then watched through
    // pfnIsSpeechPlaying. Default: -1 (no dialogue).
    s32 (*pfnStartAreaWarning)(Tevra_Guid uPlayer, bool bCoop) = nullptr;

    static void Set(const GLYNT_ClientHuman_Hooks& xHooks);
    static const GLYNT_ClientHuman_Hooks& Get();

    // The answers, defaults included.
    static void PlaySound(s32 iSoundID, const Tevra_Vector_3* pxPosition, f32 fVolume, bool bUseEQVoice);
    static bool IsLocalPlayer(Tevra_Guid uGuid);
    static bool IsMultiplayerGame();
    static bool IsNetworkGame();
    static bool IsRankedGame();
    static u32 GetTextColour(s32 iIndex, f32 fAlpha);
    static u32 GetTeamTextColour(s32 iTeam, f32 fAlpha);
    static f32 GetCamperTimer();
    static void ShowMessage(s32 iMessageID, Tevra_Guid uPlayer);
    static s32 StartAreaWarning(Tevra_Guid uPlayer, bool bCoop);
    static bool IsSpeechPlaying(s32 iHandle);
};
