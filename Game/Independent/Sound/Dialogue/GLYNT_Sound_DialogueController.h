#pragma once
// GLYNT_Sound_DialogueController: the game's one service for spoken lines: the shouts and remarks of friendly
// troops, enemies and civilians, the player character's lines and warnings, loudspeaker announcements and scripted
// lines. Every line is a replaceable sound, and at most GetMaxActiveReplaceableSounds (4) play at once: the
// controller decides which requests may speak (a fifth speaks only by expelling a less worthy line), keeps each
// playing line in a dialogue memory, hands out a dialogue handle (0..27, -1 none) for it, starts its subtitle and
// cleans up when lines end. It also keeps the repeat timers of the troops' lines and the gap between the player's
// warnings.
//
// Static, main thread. Nothing is allocated while it runs.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Sound_DialogueMemory;

class GLYNT_Sound_DialogueController
{
public:
    static constexpr u32 NUM_SLOTS = 28;
    static constexpr u32 NUM_LOADED_TYPES = 7;
    static constexpr u32 NUM_REPEAT_TIMERS = 20;
    static constexpr u32 NUM_REQUIRED_LINES = 1001;
    static constexpr s32 FREE_TIMER_LINE = 76;
    static constexpr s32 NO_SKIN = 125;
    static constexpr f32 WARNING_GAP_SECONDS = 10.0f;
    static constexpr f32 NEVER = 1.0e30f;
    static constexpr f32 SPEECH_OUTER_RADIUS = 40.0f;
    static constexpr f32 SPEECH_INNER_RADIUS = 1.0f;

    // What the controller asks of systems above it. Empty: no soundtrack plays, the mission has not failed.
    struct Hooks
    {
        bool (*pfnIsPlayingSoundTrack)() = nullptr;
        bool (*pfnHasMissionFailed)() = nullptr;
    };
    static void SetHooks(const Hooks& rxHooks);

    static void Initialise();
    static void Shutdown();
    static void ResetForLevel();
    static void Update();
    static void StopAllDialogue();

    // ---- Types and skins -----------------------------------------------------------------------------------------
    static s32 GetDialogueTypeForSkin(s32 iSkin);
    static bool IsRangerSkin(s32 iSkin);
    static bool IsDeltaSkin(s32 iSkin);
    // A delta line as the skin says it: a ranger's take of the same line (line + 45), else the line itself.
    static s32 ChooseCorrectDialogueForSkin(s32 iLineID, s32 iSkin);
    static bool IsSubtitledUSTroopLine(s32 iLineID);
    static void LoadDialogueForSkin(s32 iSkin);
    static void LoadDialogueType(s32 eType);
    static bool IsTypeLoaded(s32 eType);
    static void ClearRequiredSounds();
    static void SetTannoySoundRequired(s32 iLine);
    static void SetScriptedSoundRequired(s32 iLine);

    // ---- Requests: a dialogue handle, or -1 ------------------------------------------------------------------------
    static s32 PlayUSTroopDialogue(s32 iLineID, s32 iSkin, const Tevra_Vector_3& xPosition, bool b2D);
    static s32 PlayBadguyDialogue(s32 iLineID, const Tevra_Vector_3& xPosition);
    static s32 PlayInnocentDialogue(s32 iLineID, s32 iSkin, const Tevra_Vector_3& xPosition);
    static s32 PlayPlayerDialogue(s32 iLineID, s32 iCamera);
    static s32 PlayPlayerWarningDialogue(s32 iLineID);
    static s32 PlayTannoyDialogue(s32 iLineID, f32 fInnerRadius, f32 fOuterRadius, f32 fVolume,
                                  const Tevra_Vector_3* pxPosition);
    static s32 PlayScriptedDialogue(s32 iLineID, const Tevra_Vector_3& xPosition, bool b2D);

    static void UpdateDialoguePosition(s32 iHandle, const Tevra_Vector_3& xPosition);
    static void ReleaseFinishedDialogue(s32& riHandle);
    static void StopDialogue(s32& riHandle);

    // ---- Repeat timers and the player's warnings ---------------------------------------------------------------
    static bool CanRepeatDialogue(s32 iLineID, s32 iSkin);
    static void StartRepeatTimer(s32 iLineID, s32 iSkin);
    static void ResetRepeatTimers();
    static u32 GetRepeatTimerCount();
    static bool IsPlayerWarningAllowed(s32 iKind);
    static void StartPlayerWarningGap(s32 iKind);

    // ---- State ---------------------------------------------------------------------------------------------------
    static s32 GetPlayingSounds();
    static bool AreAllStreamingSoundsInUse();
    static const GLYNT_Sound_DialogueMemory* GetMemory(s32 iHandle);

    // ---- The client humans' speech -------------------------------------------------------------------------------
    // A speech request of the kind (0 troop, 1 enemy, 2 civilian, 3 player, 6 scripted): its handle or -1.
    static s32 StartSpeech(u32 uKind, u32 uDialogueID, s32 iSkin, const Tevra_Vector_3& xPosition, u8 uOption);
    // Releases the line once it is over; whether it still plays.
    static bool IsSpeechPlaying(s32 iHandle);
    static void StopSpeech(s32 iHandle);

private:
    static bool ExpelLeastWorthySound(f32 fWorthiness);
    static s32 Request(GLYNT_Sound_DialogueMemory* pxMemory, f32 fVolume);
    static s32 PlaySound(GLYNT_Sound_DialogueMemory& rxMemory, f32 fVolume);
    static GLYNT_Sound_DialogueMemory* TakeIdleMemory(s32 eType);
    static bool IsRefusedBySoundTrack();
};
