#pragma once
// GLYNT_AnimationTemplate: a scripted sequence of animations that an actor plays as its primary animation, from a
// start time on the template clock, so that every machine shows the same animation at the same moment. A static
// template plays a fixed sequence ending in a held or looping pose; a looping-movement template loops a movement;
// a movement template plays a one-off movement whose root motion moves the actor; a fidget template is a set of
// animations a standing actor plays now and then, chosen at random by weight.
//
// Templates come from the antm chunk of "Misc\AnimTemp.tvx", loaded at game start (GLYNT_AnimationTemplate_System).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_BitPacker;
class Tevra_BitUnpacker;

enum eGLYNT_AnimTemplateType : u32
{
    GLYNT_ATT_STATIC = 0,
    GLYNT_ATT_LOOPINGMOVEMENT = 1,
    GLYNT_ATT_MOVEMENT = 2,
    GLYNT_ATT_FIDGETS = 3,
    GLYNT_ATT_NUM_TYPES = 4,
};

// One entry; every entry of a template has the kind of the template's type.
struct GLYNT_AnimationTemplateEntry
{
    // Flags.
    static constexpr u32 FLAG_LOOP = 0x1;
    static constexpr u32 FLAG_TWEEN = 0x2;         // tween in over 0.2 s
    static constexpr u32 FLAG_REVERSED = 0x4;
    static constexpr u32 FLAG_LOOP_IN_SECONDS = 0x8; // the loop value is a time, not a number of passes
    static constexpr u32 ACTION_SHIFT = 4;           // bits 4..6: an action code 0..4 for the scripted scenes
    static constexpr u32 ACTION_MASK = 0x70;
    static constexpr u32 FLAG_MARKER = 0x80;

    GLYNT_AnimationTemplateEntry() = default;
    GLYNT_AnimationTemplateEntry(const GLYNT_AnimationTemplateEntry&) = delete;
    GLYNT_AnimationTemplateEntry& operator=(const GLYNT_AnimationTemplateEntry&) = delete;

    bool IsLooping() const { return (m_uFlags & FLAG_LOOP) != 0; }
    bool IsTweened() const { return (m_uFlags & FLAG_TWEEN) != 0; }
    u32 GetActionCode() const { return (m_uFlags & ACTION_MASK) >> ACTION_SHIFT; }

    u32 m_uAnimationID = 0;     // name hash of a hierarchy animation
    u32 m_uStoredWord = 0;      // kept with the entry; nothing here reads it
    u32 m_uFlags = 0;
    u32 m_uActionParameter = 0;
    u32 m_uSecondStoredWord = 0; // kept with the entry; nothing here reads it
    f32 m_fRate = 1.0f;          // handed by the scripted scenes to the NPC they drive
    // Static and looping-movement entries: the loop value (0 loops for ever); static entries with loop value 0 may
    // name a fidget template.
    f32 m_fLoopValue = 0.0f;
    u32 m_uFidgetTemplateID = 0;
    // Movement entries: an offset and orientation (zero and identity when the file has none).
    Tevra_Vector_3 m_xOffset;
    Tevra_Matrix m_xOrientation;
    // Fidget entries.
    f32 m_fFidgetWeight = 0.0f;
    GLYNT_AnimationTemplateEntry* m_pxNext = nullptr;
};

class GLYNT_AnimationTemplate
{
public:
    // The time a tweened entry takes to tween in.
    static constexpr f32 TWEEN_SECONDS = 0.2f;

    GLYNT_AnimationTemplate() = default;
    virtual ~GLYNT_AnimationTemplate();
    GLYNT_AnimationTemplate(const GLYNT_AnimationTemplate&) = delete;
    GLYNT_AnimationTemplate& operator=(const GLYNT_AnimationTemplate&) = delete;

    // The root motion over the first fTime seconds: zero and identity except for movement templates.
    virtual void GetMotionTransform(f32 fTime, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    // Whether an entry marked as a marker is reached within fTime seconds: false except for movement templates.
    virtual bool IsMarkerReached(f32 fTime) const;

    // The entry that plays fTime seconds into the template; none once the template has ended.
    const GLYNT_AnimationTemplateEntry* GetEntryAtTime(f32 fTime) const;
    // A fidget chosen by weight with a fresh random draw; none (reported) when there are no entries.
    const GLYNT_AnimationTemplateEntry* ChooseFidget() const;
    // The same for a draw in [0, 1): the entry after which draw x total weighting, less the weights so far, falls
    // below 0; the last entry when the weights run out first.
    const GLYNT_AnimationTemplateEntry* ChooseFidgetForDraw(f32 fDraw) const;

    // Appends an entry (the template takes it).
    void AddEntry(GLYNT_AnimationTemplateEntry* pxEntry);
    const GLYNT_AnimationTemplateEntry* GetFirstEntry() const { return m_pxFirstEntry; }
    u32 GetNumberOfEntries() const;

    // The natural length of an entry's animation; a missing animation is reported and counts as 0.
    static f32 GetAnimationLength(const GLYNT_AnimationTemplateEntry& rxEntry);

    Tevra_String m_xName;
    s32 m_iTemplateID = 0;
    eGLYNT_AnimTemplateType m_eTemplateType = GLYNT_ATT_STATIC;
    // Fidget templates: seconds between fidgets, and the weight the draws are scaled by.
    f32 m_fMinInterval = 0.0f;
    f32 m_fMaxInterval = 0.0f;
    f32 m_fTotalWeighting = 0.0f;

protected:
    GLYNT_AnimationTemplateEntry* m_pxFirstEntry = nullptr;
    GLYNT_AnimationTemplateEntry* m_pxLastEntry = nullptr;
};

// A movement template: its entries' root motions, one after the other, move the actor.
class GLYNT_AnimationTemplate_Movement : public GLYNT_AnimationTemplate
{
public:
    void GetMotionTransform(f32 fTime, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const override;
    bool IsMarkerReached(f32 fTime) const override;
};

// The animation-sequence record of an actor: which template it plays, from where and since when. Sent with the
// actor's animation-sequence message (game message 0x804D), bit-packed when message compression is on, 103 bits
// (most significant bit first):
//   17, 13, 17  start position, the game's compressed-position form
//   16          start yaw, the compressed-angle form (0..2 pi)
//   8           template ID; 255 for none (-1)
//   32          start time, the float's bits
struct GLYNT_AnimationSequenceData
{
    static constexpr u32 PACKED_BITS = 103;
    static constexpr u32 NO_TEMPLATE = 0xFFFFFFFFu; // -1

    Tevra_Vector_3 m_xStartPosition;
    f32 m_fStartYaw = 0.0f;
    u32 m_uAnimTemplateSequenceID = NO_TEMPLATE;
    f32 m_fStartTime = 0.0f; // on the template clock

    // Packs the record. A template ID that 8 bits cannot carry (above 254) is reported and sent as none rather than
    // as another template: false then.
    bool Pack(Tevra_BitPacker& rxPacker) const;
    // False, with the record unchanged, when fewer than 103 bits remain.
    bool Unpack(Tevra_BitUnpacker& rxUnpacker);
};
