#pragma once
// Tevra_Cutscene_Actor: one thing a cutscene moves along its spline tracks: the camera (type 0), an invisible
// marker (1), an animated character (2) or a prop drawn with a shape (3). The actor owns its tracks; a character
// owns an animation instance while the cutscene plays. Driven by its cutscene: Start and Finish with it, Update
// with its step after the events of that update, PrepareRender once a rendered frame.
//
// Track following: the local time runs with the cutscene's step (a frozen actor's does not); when it reaches the
// next track's first pivot time the next track becomes current; the position is the current track's at the local
// time. A hidden actor keeps its clock but is neither moved, turned nor drawn. Before its first update an actor
// stands at (-1e30, -1e30, -1e30).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"

#include <memory>
#include <string>
#include <vector>

class Tevra_Animation;
class Tevra_Hierarchy_Animation;
class Tevra_Cutscene;
class Tevra_Cutscene_Attachment;
// Attachments are made with the engine's allocator: the character holding them gives them back the same way.
struct Tevra_Cutscene_AttachmentDeleter
{
    void operator()(Tevra_Cutscene_Attachment* pxAttachment) const;
};
class Tevra_Cutscene_Track;

class Tevra_Cutscene_Actor
{
public:
    enum Type : s32
    {
        CAMERA = 0,
        MARKER = 1,
        CHARACTER = 2,
        PROP = 3
    };
    static constexpr u32 FLAG_FROZEN = 0x1;
    static constexpr f32 NOWHERE = -1e30f;
    static constexpr f32 DEFAULT_FIELD_OF_VIEW = 1.3089969f; // 75 degrees, horizontal

    // The game's hook first; then the engine's four types; another type is refused (null).
    static Tevra_Cutscene_Actor* Create(s32 iType, Tevra_Cutscene* pxCutscene);

    Tevra_Cutscene_Actor(s32 iType, Tevra_Cutscene* pxCutscene);
    Tevra_Cutscene_Actor(const Tevra_Cutscene_Actor&) = delete;
    Tevra_Cutscene_Actor& operator=(const Tevra_Cutscene_Actor&) = delete;
    virtual ~Tevra_Cutscene_Actor();

    // The fields and tracks of a loaded record; false when a track is refused (the others are kept).
    virtual bool ReadRecord(const Tevra_CutsceneActorRecord& rxRecord);
    virtual void Start();
    virtual void PostStart() {}
    virtual void Finish();
    virtual void Update(f32 fStep);
    virtual void PrepareRender() {}
    virtual bool IsHierarchyActor() const { return false; }
    bool IsCamera() const { return m_iType == CAMERA; }
    bool IsMarker() const { return m_iType == MARKER; }
    virtual u32 GetAnimationTriggers() const { return 0; }
    virtual Tevra_Vector_3 GetPosition() const { return m_xPosition; }
    virtual void UpdateOrientation();

    // The end time of the last track; 0 without tracks.
    f32 GetLength() const;
    s32 GetType() const { return m_iType; }
    const std::string& GetName() const { return m_xName; }
    u32 GetGuid() const { return m_uGuid; }
    u32 GetFlags() const { return m_uFlags; }
    void SetFlags(u32 uFlags) { m_uFlags = uFlags; }
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool bHidden) { m_bHidden = bHidden; }
    f32 GetLocalTime() const { return m_fLocalTime; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    u32 GetNumberOfTracks() const { return static_cast<u32>(m_xTracks.size()); }
    u32 GetCurrentTrackIndex() const { return m_uCurrentTrack; }
    void AddTrack(std::unique_ptr<Tevra_Cutscene_Track> pxTrack);
    Tevra_Cutscene* GetCutscene() const { return m_pxCutscene; }

    // Hierarchy actors: the operations the events use; others do nothing (-1 where a handle is expected).
    virtual void SetPrimaryAnimationByName(s32 iNameIndex, f32 fEventTime, u32 uFlags, f32 fTween) {}
    virtual s32 AddSecondaryAnimation(s32 iNameIndex, f32 fEventTime, u32 uFlags, f32 fWeight, f32 fTween,
                                      bool bAdd)
    {
        return -1;
    }
    virtual void RemoveSecondaryAnimation(s32 iHandle) {}
    virtual void SetTextureAnimation(u32 uSequence, f32 fSpeed, u32 uWhich) {}
    virtual void SetManualClock(bool bManual) {}
    // Switches the first attachment with the ID on or off (hierarchy actors; others carry none).
    virtual void SetAttachmentActive(u32 uAttachmentID, bool bActive) {}
    // Where an attachment of another actor carries this one.
    void SetPlacement(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
    {
        m_xPosition = xPosition;
        m_xOrientation = xOrientation;
    }
    // Camera actors: an animation of the cutscene's name lists moving the camera on from its track (the name
    // index, the cutscene time it starts at, its flags: bit 0 loop, bit 29 keep looking at the target).
    virtual void SetCameraAnimation(s32 iNameIndex, f32 fStartTime, u32 uFlags) {}
    // Camera actors: the look-at target and the field of view (radians, horizontal).
    virtual void SetTarget(Tevra_Cutscene_Actor* pxTarget) {}
    virtual f32 GetCurrentFieldOfView() const { return 0.0f; }
    virtual void SetCurrentFieldOfView(f32 fRadians) {}

protected:
    // Steps the local time and the current track; places the actor unless hidden.
    void FollowTracks(f32 fStep);
    const Tevra_Cutscene_Track* GetCurrentTrack() const;
    const Tevra_Cutscene_Track* GetNextTrack() const;
    void ShowLinkedEntity(bool bShow) const;

    s32 m_iType = MARKER;
    std::string m_xName;
    u32 m_uFlags = 0;
    u32 m_uGuid = 999;
    u32 m_uLinkedEntityGuid = 999;
    std::vector<std::unique_ptr<Tevra_Cutscene_Track>> m_xTracks;
    Tevra_Cutscene* m_pxCutscene = nullptr;
    u32 m_uCurrentTrack = 0;
    f32 m_fLocalTime = 0.0f;
    Tevra_Vector_3 m_xPosition{NOWHERE, NOWHERE, NOWHERE};
    Tevra_Matrix m_xOrientation;
    bool m_bHidden = false;
};

// The camera: looks at its target actor (when the target has tracks), else along its own track; the cutscene's
// current camera actor writes the camera table at every update.
class Tevra_Cutscene_CameraActor : public Tevra_Cutscene_Actor
{
public:
    explicit Tevra_Cutscene_CameraActor(Tevra_Cutscene* pxCutscene) : Tevra_Cutscene_Actor(CAMERA, pxCutscene) {}
    bool ReadRecord(const Tevra_CutsceneActorRecord& rxRecord) override;
    void Start() override;
    void Update(f32 fStep) override;
    void SetTarget(Tevra_Cutscene_Actor* pxTarget) override { m_pxTarget = pxTarget; }
    Tevra_Cutscene_Actor* GetTarget() const { return m_pxTarget; }
    f32 GetCurrentFieldOfView() const override { return m_fCurrentFieldOfView; }
    void SetCurrentFieldOfView(f32 fRadians) override { m_fCurrentFieldOfView = fRadians; }
    void SetCameraAnimation(s32 iNameIndex, f32 fStartTime, u32 uFlags) override;
    bool HasCameraAnimation() const { return m_pxCameraAnimation != nullptr; }
    // Writes position, orientation and projection into the camera table's current camera.
    void WriteCamera() const;

    static constexpr u32 CAMERA_ANIMATION_LOOP = 0x1;
    static constexpr u32 CAMERA_ANIMATION_KEEP_TARGET = 0x20000000;

private:
    void ApplyCameraAnimation();
    const Tevra_Hierarchy_Animation* m_pxCameraAnimation = nullptr;
    f32 m_fCameraAnimationTime = 0.0f;
    f32 m_fCameraAnimationLastStep = 0.0f;
    u32 m_uCameraAnimationFlags = 0;
    std::string m_xTargetName;
    f32 m_fFieldOfView = DEFAULT_FIELD_OF_VIEW;
    f32 m_fCurrentFieldOfView = DEFAULT_FIELD_OF_VIEW;
    Tevra_Cutscene_Actor* m_pxTarget = nullptr;
};

// A character: a skinned figure whose animation runs on the cutscene clock, paced by its speed along the track.
class Tevra_Cutscene_CharacterActor : public Tevra_Cutscene_Actor
{
public:
    static constexpr u32 ANIMATION_FLAGS_MASK = 0x3FFFFFFF;
    static constexpr u32 ANIMATION_MANUAL_CLOCK = 0x40000000;

    explicit Tevra_Cutscene_CharacterActor(Tevra_Cutscene* pxCutscene);
    ~Tevra_Cutscene_CharacterActor() override;
    bool ReadRecord(const Tevra_CutsceneActorRecord& rxRecord) override;
    void Start() override;
    void PostStart() override;
    void Finish() override;
    void Update(f32 fStep) override;
    void PrepareRender() override;
    bool IsHierarchyActor() const override { return true; }
    void SetAttachmentActive(u32 uAttachmentID, bool bActive) override;
    Tevra_Cutscene_Attachment* FindAttachment(u32 uAttachmentID) const;
    u32 GetNumberOfAttachments() const { return static_cast<u32>(m_xAttachments.size()); }
    Tevra_Cutscene_Attachment* GetAttachment(u32 uIndex) const { return m_xAttachments[uIndex].get(); }
    u32 GetAnimationTriggers() const override;
    void SetPrimaryAnimationByName(s32 iNameIndex, f32 fEventTime, u32 uFlags, f32 fTween) override;
    s32 AddSecondaryAnimation(s32 iNameIndex, f32 fEventTime, u32 uFlags, f32 fWeight, f32 fTween,
                              bool bAdd) override;
    void RemoveSecondaryAnimation(s32 iHandle) override;
    void SetTextureAnimation(u32 uSequence, f32 fSpeed, u32 uWhich) override;
    void SetManualClock(bool bManual) override { m_bManualClock = bManual; }
    Tevra_Animation* GetAnimation() const { return m_pxAnimation; }
    f32 GetLastAnimTimer() const { return m_fLastAnimTimer; }
    const std::string& GetSkinName() const;

private:
    void SyncAnimationClock();
    void UpdateAttachments(f32 fStep);
    u32 GetTransformFlags() const;

    s32 m_iSkinIndex = -1;
    s32 m_iAnimationIndex = -1;
    u32 m_uAnimationFlags = 0;
    f32 m_fTweenTime = 0.0f;
    u32 m_uRenderFlags = 1;
    u32 m_uTextureHash = 0;
    bool m_bManualClock = false;
    Tevra_Animation* m_pxAnimation = nullptr;
    f32 m_fLastAnimTimer = 0.0f;
    // What the figure carries, in the record's order; gone before the animation they hang on.
    std::vector<std::unique_ptr<Tevra_Cutscene_Attachment, Tevra_Cutscene_AttachmentDeleter>> m_xAttachments;
};

// A prop: a shape carried along the tracks, turned as its track turns.
class Tevra_Cutscene_PropActor : public Tevra_Cutscene_Actor
{
public:
    explicit Tevra_Cutscene_PropActor(Tevra_Cutscene* pxCutscene) : Tevra_Cutscene_Actor(PROP, pxCutscene) {}
    bool ReadRecord(const Tevra_CutsceneActorRecord& rxRecord) override;
    void Start() override;
    void Update(f32 fStep) override;
    void PrepareRender() override;
    u32 GetShapeID() const { return m_uShapeID; }

private:
    u32 m_uShapeID = 0;
    u32 m_uPropFlags = 1;
    Tevra_ShapeInstance m_xShapeInstance;
};
