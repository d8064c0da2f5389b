#pragma once
// Tevra_Cutscene: one in-engine cutscene, a named time line with actors that move along spline tracks
// (Tevra_Cutscene_Actor), timed events (Tevra_Cutscene_Event), an optional streamed soundtrack, subtitles and a
// block of static messages sent when it ends. It is built from its loaded record (Tevra_CutsceneRecords.h), kept by
// Tevra_Cutscene_System and driven by its owner, the cutscene controller's client half: Start, Update once a frame,
// PrepareRender once a rendered frame, AdvanceToTime and Finish.
//
// One update runs in this order: the soundtrack gate (the clock stays put while the soundtrack is not ready), the
// end test (a cutscene that reached its duration ends on the next update), the clock, the loop or the clamp to the
// duration, the events, then the actors. The game derives its own class (Tevra_Project_Cutscene makes it).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"

#include <string>
#include <vector>

class Tevra_Cutscene_Actor;
class Tevra_Cutscene_Event;

class Tevra_Cutscene
{
public:
    static constexpr u32 FLAG_DURATION_FROM_TRACKS = 0x1;
    static constexpr u32 FLAG_LOOP = 0x2;
    static constexpr u32 FLAG_CONTROLS_CAMERA = 0x4; // with a camera actor: the camera, letterboxed
    static constexpr u32 FLAG_AUTO_START = 0x8;      // the controller starts it with the level
    static constexpr u32 FLAG_RENDER = 0x10;         // handed to the actors' render flags
    static constexpr u32 FLAGS_BEFORE_LOADING = 0x204;
    static constexpr u16 NO_MESSAGE_BLOCK = 0xFFFF;
    static constexpr u32 SOUNDTRACK_PATH_BYTES = 256;
    static constexpr f32 SUBTITLE_FADE_RATE = 4.0f;

    // The game's hook first; otherwise type 0 is the engine's own class, any other type is refused (null).
    static Tevra_Cutscene* Create(s32 iType, const char* pcName);
    // A cutscene, its actors (with their tracks) and its events from a loaded record; null when refused.
    static Tevra_Cutscene* CreateFromRecord(const Tevra_CutsceneRecord& rxRecord);

    explicit Tevra_Cutscene(const char* pcName);
    Tevra_Cutscene(const Tevra_Cutscene&) = delete;
    Tevra_Cutscene& operator=(const Tevra_Cutscene&) = delete;
    virtual ~Tevra_Cutscene();

    virtual void Start();
    virtual void Finish();
    virtual void Skip();
    virtual f32 GetVolumeScale() const { return 1.0f; }
    // Sends the static-message block when this machine runs the server.
    virtual void OnEnd();
    // A negative step is the frame's game time step.
    virtual void Update(f32 fStep);
    virtual void PrepareRender();
    virtual void DrawSubtitle(const char16_t* pwcText, f32 fFade);
    virtual bool ControlsCamera() const { return HasCameraActors() && (m_uFlags & FLAG_CONTROLS_CAMERA) != 0; }
    virtual bool HasSoundTrack() const { return m_bHasSoundTrack; }
    virtual s32 GetCutsceneType() const { return 0; }
    virtual void SetProfiling(bool bOn);
    // The stream path of a soundtrack name; false (after a report) when the name cannot be a path.
    virtual bool BuildSoundTrackPath(const std::string& xName, std::string& rxPath) const;
    virtual bool StopsBackgroundStreams() const { return true; }

    // Fills the fields, the name lists, the actors and the events from the record.
    bool ReadRecord(const Tevra_CutsceneRecord& rxRecord);

    const std::string& GetName() const { return m_xName; }
    u32 GetNameHash() const { return m_uNameHash; }
    bool IsPlaying() const { return m_bPlaying; }
    bool HasStarted() const { return m_bStarted; }
    bool HasCameraActors() const;
    u32 GetNumberOfCameraActors() const;
    Tevra_Cutscene_Actor* GetCameraActor(u32 uIndex) const;
    bool SetCameraActor(Tevra_Cutscene_Actor* pxActor);
    Tevra_Cutscene_Actor* GetCurrentCameraActor() const { return m_pxCurrentCameraActor; }

    void AdvanceToTime(f32 fTime);
    bool IsAdvancing() const { return m_bAdvancing; }
    bool IsBeforeEnd(f32 fTime) const;
    void ShowSubtitle(u32 uTextHash, f32 fEndTime);
    void DrawCurrentSubtitle();
    // The subtitle showing now and its fade (0..1); 0 when none shows.
    u32 GetCurrentSubtitle(f32& rfFade) const;
    Tevra_Cutscene_Actor* FindActor(const char* pcName) const;
    // The SendMessages events (bit 0 clear), then OnEnd.
    void FireEndEvents();

    f32 GetTimer() const { return m_fTimer; }
    f32 GetDuration() const { return m_fDuration; }
    void SetDuration(f32 fDuration) { m_fDuration = fDuration; }
    f32 GetStartTime() const { return m_fStartTime; }
    void SetStartTime(f32 fTime) { m_fStartTime = fTime; }
    u32 GetFlags() const { return m_uFlags; }
    void SetFlags(u32 uFlags) { m_uFlags = uFlags; }
    u32 GetActivatorValue() const { return m_uActivatorValue; }
    void SetActivatorValue(u32 uValue) { m_uActivatorValue = uValue; }
    u16 GetStaticMessageBlock() const { return m_uStaticMessageBlock; }
    void SetStaticMessageBlock(u16 uBlock) { m_uStaticMessageBlock = uBlock; }
    void SetSoundTrack(const std::string& xName);
    const std::string& GetSoundTrackName() const { return m_xSoundTrackName; }
    s32 GetSoundTrackStream() const { return m_iSoundTrackStream; }
    bool IsSoundTrackPending() const { return m_bSoundTrackPending; }
    bool HasPushedMusicPause() const { return m_bMusicPausePushed; }

    // Actors and events are owned; added in file order.
    void AddActor(Tevra_Cutscene_Actor* pxActor);
    void AddEvent(Tevra_Cutscene_Event* pxEvent);
    u32 GetNumberOfActors() const { return static_cast<u32>(m_xActors.size()); }
    Tevra_Cutscene_Actor* GetActor(u32 uIndex) const { return uIndex < m_xActors.size() ? m_xActors[uIndex] : nullptr; }
    u32 GetNumberOfEvents() const { return static_cast<u32>(m_xEvents.size()); }
    Tevra_Cutscene_Event* GetEvent(u32 uIndex) const { return uIndex < m_xEvents.size() ? m_xEvents[uIndex] : nullptr; }
    const Tevra_CutsceneNameList& GetNameList(u32 uList) const { return m_axNameLists[uList]; }

private:
    void StartSoundTrack();
    void StopSoundTrack();

    std::string m_xName;
    u32 m_uNameHash = 0;
    std::string m_xFolderName;
    std::vector<Tevra_Cutscene_Actor*> m_xActors;
    std::vector<Tevra_Cutscene_Event*> m_xEvents;
    std::string m_xSoundTrackName;
    bool m_bHasSoundTrack = false;
    s32 m_iSoundTrackStream = -1;
    f32 m_fVolume = 1.0f;
    f32 m_fStartTime = 0.0f;
    f32 m_fDuration = 0.0f;
    u32 m_uFlags = FLAGS_BEFORE_LOADING;
    u16 m_uStaticMessageBlock = NO_MESSAGE_BLOCK;
    Tevra_CutsceneNameList m_axNameLists[Tevra_CutsceneRecord::NUMBER_OF_NAME_LISTS];
    bool m_bPlaying = false;
    bool m_bStarted = false;
    bool m_bUpdatedSinceStart = false;
    f32 m_fTimer = 0.0f;
    u32 m_uSubtitleHash = 0;
    f32 m_fSubtitleShownAt = 0.0f;
    f32 m_fSubtitleEnd = 0.0f;
    bool m_bSoundTrackPending = false;
    // One pop for each push: the music pause is pushed at most once per start and popped at its finish.
    bool m_bMusicPausePushed = false;
    bool m_bAdvancing = false;
    u32 m_uActivatorValue = 0xFFFFFFFFu;
    Tevra_Cutscene_Actor* m_pxCurrentCameraActor = nullptr;
    // The view the camera actors take over, given back at the finish: its place, its axes and its projection
    // (the game's camera sets its field of view only when it changes, so the cutscene's must not stay).
    struct SavedView
    {
        bool m_bSaved = false;
        u32 m_uCamera = 0;
        Tevra_Vector_3 m_xPosition;
        Tevra_Matrix m_xOrientation;
        f32 m_fVerticalFOV = 0.0f;
        f32 m_fZoom = 1.0f;
    };
    SavedView m_xSavedView;
    void SaveView();
    void RestoreView();
    u32 m_auHeaderWords[3] = {};
    struct Profile
    {
        bool m_bActive = false;
        u32 m_uTotalTriangles = 0;
        u32 m_uMostTriangles = 0;
        f32 m_fLowestFrameRate = 1e30f;
        f32 m_fFrameRateSum = 0.0f;
        u32 m_uFrames = 0;
    };
    Profile* m_pxProfile = nullptr;
    mutable s32 m_iCameraActorCount = -1;
};
