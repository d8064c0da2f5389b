#pragma once
// The cutscene as its chunks describe it (layout in Tevra_CutsceneChunkFormat.h): plain records that the chunk
// readers fill and check, and that the cutscene, its actors, tracks, attachments and events are built from. Every
// index in them has been checked against the list it indexes; -1 means none.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <string>
#include <vector>

// Names kept by index (skins, animations and their files). An entry never named in the file is empty.
struct Tevra_CutsceneNameList
{
    std::vector<std::string> m_xNames;

    u32 GetCapacity() const { return static_cast<u32>(m_xNames.size()); }
    // True for -1 (none) and for an index of an entry of the list.
    bool IsValidIndex(s32 iIndex) const { return iIndex == -1 || (iIndex >= 0 && static_cast<u32>(iIndex) < GetCapacity()); }
    // The name at a valid index, empty for -1.
    const std::string& GetName(s32 iIndex) const;
    // Puts a name into the first empty entry, doubling the list when none is left; -1 for an empty name.
    s32 Add(const std::string& xName);
};

struct Tevra_CutsceneTrackRecord
{
    s32 m_iVersion = 0; // below 6 the actor's default track flags are added to the track's own
    std::string m_xName;
    std::vector<Tevra_Vector_3> m_axPositions; // one per pivot, at least one
    std::vector<f32> m_afTimes;
    std::vector<u32> m_auPivotFlags;
    std::vector<f32> m_afHoldTimes; // empty when the track has none (not zeros)
    u32 m_uTrackFlags = 0;
    std::vector<Tevra_Quat> m_axRotations;
};

struct Tevra_CutsceneAttachmentRecord
{
    enum Type : s32
    {
        CHILD_ANIMATION = 0,
        SHAPE = 1,
        ACTOR = 2,
        ENTITY = 3,
        CORONA = 4,
        EFFECT = 5,
        NUMBER_OF_TYPES = 6
    };
    s32 m_iType = CHILD_ANIMATION;
    std::string m_xMarkerName;
    std::string m_xName;
    u32 m_uID = 0;
    u32 m_uFlags = 0; // bit 0: on when the cutscene starts
    s32 m_iSkinIndex = -1;      // child animation: into the skin names
    s32 m_iAnimationIndex = -1; // child animation: into the animation names
    u32 m_uShapeID = 0;
    std::string m_xLinkName; // actor: the actor of the same cutscene it carries
    u32 m_uEntityGUID = 0;
    f32 m_afColour[3] = {};
    f32 m_fSize = 0.0f;
    u32 m_uCoronaFlags = 0;
    s32 m_iTexture = -1;
    u32 m_uEffectTemplateID = 0;
};

struct Tevra_CutsceneActorRecord
{
    enum Type : s32
    {
        CAMERA = 0,
        MARKER = 1,
        CHARACTER = 2,
        PROP = 3,
        NUMBER_OF_TYPES = 4
    };
    s32 m_iType = MARKER;
    std::string m_xName;
    u32 m_uGUID = 999;
    u32 m_uLinkedEntityGUID = 0;
    u32 m_uFlags = 0;
    // prop
    u32 m_uShapeID = 0;
    u32 m_uPropFlags = 0;
    // camera
    std::string m_xTargetName;
    f32 m_fFieldOfView = 0.0f; // radians; 0 until version 13
    // character
    s32 m_iSkinIndex = -1;      // into the skin names
    s32 m_iAnimationIndex = -1; // into the animation names
    u32 m_uAnimationFlags = 0;
    f32 m_fTweenTime = 0.0f;
    u32 m_uNumberOfAttachments = 0;
    u32 m_uRenderFlags = 0;
    u32 m_uTextureHash = 0;

    u32 m_uNumberOfTracks = 0; // as the header declares; m_xTracks never holds more
    std::vector<Tevra_CutsceneTrackRecord> m_xTracks;
    std::vector<Tevra_CutsceneAttachmentRecord> m_xAttachments; // never more than m_uNumberOfAttachments
};

// Event kinds.
enum Tevra_CutsceneEventType : s32
{
    TCET_PrimaryAnimation = 0,
    TCET_TimeScale = 1,
    TCET_FieldOfView = 2,
    TCET_SecondaryAnimation = 3,
    TCET_SendMessages = 4,
    TCET_LoopBack = 5,
    TCET_ActivateAttachment = 6,
    TCET_DeactivateAttachment = 7,
    TCET_Reserved8 = 8,
    TCET_Beam = 9,
    TCET_Fade = 10,
    TCET_RestartAttachment = 11,
    TCET_DepthOfField = 12,
    TCET_Reserved13 = 13,
    TCET_TextureAnimation = 14,
    TCET_Subtitle = 15,
    TCET_Reserved16 = 16,
    TCET_CameraCut = 17,
    TCET_CameraTarget = 18,
    TCET_NumberOfTypes = 19
};

struct Tevra_CutsceneEventRecord
{
    s32 m_iType = 0;
    f32 m_fTriggerTime = 0.0f;
    std::string m_xTargetName;
    s32 m_iTargetActor = -1; // the first actor of that name, without case
    u32 m_uKept = 0;
    std::string m_xTriggerActorName;
    s32 m_iTriggerActor = -1;
    u32 m_uTriggerMask = 0;
    u32 m_uFlags = 0;
    u32 m_uVariant = 0;
    // animation events (0, 3)
    u32 m_uAnimationFlags = 0;
    f32 m_fTween = 0.0f;
    s32 m_iAnimationIndex = -1; // into the animation names
    f32 m_fStartTime = 0.0f;    // the at-time form, 0..1
    f32 m_fEndTime = 1.0f;
    f32 m_fWeight = 0.0f;
    f32 m_fDuration = 0.0f; // also field of view, beam, fade and subtitle events
    // time scale, field of view, depth of field (front, behind), texture animation speed
    f32 m_fValue = 0.0f;
    f32 m_fSecondValue = 0.0f;
    u32 m_uMessageBlock = 0;   // low 16 bits
    f32 m_fLoopLength = 0.0f;
    s32 m_iLoopEventIndex = 0; // checked against the events of the cutscene when it has them all
    u32 m_uAttachmentID = 0;
    // beam
    Tevra_Vector_3 m_xStart;
    Tevra_Vector_3 m_xEnd;
    u32 m_uTextureKey = 0;
    f32 m_afBeamParameters[20] = {}; // the first four, then the further sixteen
    // fade
    f32 m_afColour[3] = {};
    u32 m_uFadeFlags = 0;
    // texture animation: sequence and which; subtitle: text hash
    u32 m_uSequence = 0;
    u32 m_uWhich = 0;
    u32 m_uTextHash = 0;
    std::string m_xName; // reserved 16 and camera target 18
};

struct Tevra_CutsceneRecord
{
    enum NameListIndex : u32
    {
        SKIN_NAMES = 0,
        SKIN_FILES = 1,
        ANIMATION_NAMES = 2,
        ANIMATION_FILES = 3,
        NUMBER_OF_NAME_LISTS = 4
    };
    s32 m_iVersion = 0;
    std::string m_xName;
    u32 m_uNameHash = 0;
    s32 m_iType = 0; // 0 the engine's own; other types are the game's to make
    std::string m_xFolderName;
    std::string m_xSoundTrackName; // a path below the soundtrack folder; empty: none
    f32 m_fDuration = 0.0f;
    Tevra_CutsceneNameList m_axNameLists[NUMBER_OF_NAME_LISTS];
    u32 m_uFlags = 0;
    u16 m_uStaticMessageBlock = 0;
    f32 m_fVolume = 1.0f;
    f32 m_fStartTime = 0.0f;
    u32 m_auHeaderWords[3] = {};

    u32 m_uNumberOfActors = 0; // as the header declares; m_xActors never holds more
    u32 m_uNumberOfEvents = 0;
    std::vector<Tevra_CutsceneActorRecord> m_xActors;
    std::vector<Tevra_CutsceneEventRecord> m_xEvents;

    bool HasSoundTrack() const { return !m_xSoundTrackName.empty(); }
};
