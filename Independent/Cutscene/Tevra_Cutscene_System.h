#pragma once
// Tevra_Cutscene_System: every cutscene the level's resource files define, and which of them play. Four sets, each
// keyed by the hash of the cutscene's name: storage (owned), playing (as of the last Update), pending start and
// pending stop. The playing set changes only in Update, so it can be walked while cutscenes start and finish; a
// cutscene started and finished between two updates never enters it.
//
// The cutscenes are built from the chunk readers' records (Tevra_Chunk_Cutscene) as the level finishes loading
// (the first lookup or update after a load builds what was read). A static engine system: Initialise installs the
// readers, the entity kind of the cutscene controller and the skip message; Reset finishes and deletes everything.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Cutscene;
class Tevra_Cutscene_Actor;
class Tevra_Message;

class Tevra_Cutscene_System
{
public:
    static void Initialise();
    static void Reset();
    static void Shutdown();
    static void Update();

    // Builds the cutscenes of records loaded since the last call; returns how many were added.
    static u32 BuildLoadedCutscenes();

    // False when a cutscene of that name hash is stored already.
    static bool AddCutscene(Tevra_Cutscene* pxCutscene);
    static Tevra_Cutscene* FindCutscene(u32 uNameHash);
    static Tevra_Cutscene* FindCutsceneByName(const char* pcName);
    static u32 GetNumberOfCutscenes();

    static void AddPlayingCutscene(Tevra_Cutscene* pxCutscene);
    static void RemovePlayingCutscene(Tevra_Cutscene* pxCutscene);
    static bool IsInPlayingSet(const Tevra_Cutscene* pxCutscene);
    static u32 GetNumberOfPlayingCutscenes();

    // Skips every playing cutscene that has a camera actor (message 83, the skip key, the console).
    static void SkipPlayingCutscenes();
    static bool IsCutsceneControllingCamera();
    static void DrawSubtitles();
    // The renderer's final pass: the letterbox while a cutscene controls the camera, then the subtitles.
    static void RenderFinalPass();
    static Tevra_Cutscene_Actor* FindActorByGuid(u32 uGuid);

    using Callback = void (*)(u32 uKey, Tevra_Cutscene* pxCutscene);
    using CallbackWithData = bool (*)(u32 uKey, Tevra_Cutscene* pxCutscene, void* pUser);
    static void CallCallbackForEach(Callback pfnCallback);
    static void CallCallbackForEach(CallbackWithData pfnCallback, void* pUser);

    static bool IsPlayingSoundTrack() { return s_bPlayingSoundTrack; }
    static void SetPlayingSoundTrack(bool bOn) { s_bPlayingSoundTrack = bOn; }
    static bool IsCameraCutscenePlaying() { return s_bCameraCutscenePlaying; }
    static void SetCameraCutscenePlaying(bool bOn);
    static s32 GetSubtitleFont() { return s_iSubtitleFont; }

    // Message 83 on a client: every camera cutscene skips.
    static bool HandleSkipMessage(Tevra_Message* pxMessage);

private:
    static void StopAll();
    static bool s_bPlayingSoundTrack;
    static bool s_bCameraCutscenePlaying;
    static s32 s_iSubtitleFont;
};
