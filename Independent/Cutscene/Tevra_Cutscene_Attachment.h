#pragma once
// Tevra_Cutscene_Attachment: something a cutscene's character carries at a marker point of its skin while the
// cutscene plays: a child animation (kind 0), a shape (1), another actor of the same cutscene (2), a level entity
// (3: a sound controller, an advanced light or a particle-effect entity), a corona (4) or a particle effect (5).
// The character owns its attachments and runs them from its own start, finish, update and render preparation.
// An attachment is switched on as the cutscene starts when its flag bit 0 is set, and on and off by the
// cutscene's attachment events (by its ID).
//
// Where it is: the marker's place in the character's model space, turned and moved by the character (position +
// R * p, orientation R * m). Nowhere (nothing placed or drawn) without the character's animation or the marker.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"

#include <string>

class Tevra_Animation;
class Tevra_AnimationAttachment_Corona;
class Tevra_Cutscene_CharacterActor;
class Tevra_Entity_Client;

class Tevra_Cutscene_Attachment
{
public:
    static constexpr u32 FLAG_ON_AT_START = 0x1;

    // The game's hook first, then the engine's six kinds; another kind is refused (null, with a report).
    static Tevra_Cutscene_Attachment* Create(Tevra_Cutscene_CharacterActor* pxActor, s32 iKind);

    explicit Tevra_Cutscene_Attachment(Tevra_Cutscene_CharacterActor* pxActor) : m_pxActor(pxActor) {}
    Tevra_Cutscene_Attachment(const Tevra_Cutscene_Attachment&) = delete;
    Tevra_Cutscene_Attachment& operator=(const Tevra_Cutscene_Attachment&) = delete;
    virtual ~Tevra_Cutscene_Attachment() = default;

    virtual s32 GetType() const = 0;
    // The loaded record's fields (the kind's own after the common ones).
    virtual void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord);
    // After the character has started: switched on when flag bit 0 says so.
    virtual void Start();
    // As the character finishes: switched off.
    virtual void Finish();
    virtual void Update(f32 /*fStep*/) {}
    virtual void PrepareRender() {}

    // Switches the attachment; a marker the character's skin does not have is reported (the content's fault).
    void SetActive(bool bActive);
    bool IsActive() const { return m_bActive; }
    u32 GetID() const { return m_uID; }
    const std::string& GetName() const { return m_xName; }
    const std::string& GetMarkerName() const { return m_xMarkerName; }
    bool GetWorldTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;

protected:
    virtual void OnActiveChanged() {}
    Tevra_Animation* GetActorAnimation() const;
    // The cutscene's flag 0x10: what it draws ignores the level's module visibility.
    bool CutsceneIgnoresModules() const;

    Tevra_Cutscene_CharacterActor* m_pxActor = nullptr;
    std::string m_xMarkerName;
    u32 m_uFlags = FLAG_ON_AT_START;
    std::string m_xName;
    u32 m_uID = 0;
    bool m_bActive = false;
};

// Kind 0: a second skinned figure hung on the marker, playing one animation of the cutscene's name lists.
class Tevra_Cutscene_Attachment_ChildAnimation : public Tevra_Cutscene_Attachment
{
public:
    using Tevra_Cutscene_Attachment::Tevra_Cutscene_Attachment;
    ~Tevra_Cutscene_Attachment_ChildAnimation() override;
    s32 GetType() const override { return Tevra_CutsceneAttachmentRecord::CHILD_ANIMATION; }
    void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord) override;
    void Start() override;
    void Finish() override;
    Tevra_Animation* GetChildAnimation() const { return m_pxAnimation; }

private:
    void OnActiveChanged() override;
    Tevra_Animation* m_pxAnimation = nullptr;
    s32 m_iSkinIndex = -1;
    s32 m_iAnimationIndex = -1;
};

// Kind 1: a shape drawn at the marker.
class Tevra_Cutscene_Attachment_Shape : public Tevra_Cutscene_Attachment
{
public:
    using Tevra_Cutscene_Attachment::Tevra_Cutscene_Attachment;
    s32 GetType() const override { return Tevra_CutsceneAttachmentRecord::SHAPE; }
    void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord) override;
    void Start() override;
    void PrepareRender() override;
    const Tevra_ShapeInstance& GetShapeInstance() const { return m_xShapeInstance; }

private:
    u32 m_uShapeID = 0;
    Tevra_ShapeInstance m_xShapeInstance;
};

// Kind 2: another actor of the cutscene carried on the marker (hidden from its own tracks while carried).
class Tevra_Cutscene_Attachment_Actor : public Tevra_Cutscene_Attachment
{
public:
    using Tevra_Cutscene_Attachment::Tevra_Cutscene_Attachment;
    s32 GetType() const override { return Tevra_CutsceneAttachmentRecord::ACTOR; }
    void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord) override;
    void Start() override;
    void Update(f32 fStep) override;
    void PrepareRender() override;
    Tevra_Cutscene_Actor* GetLinkedActor() const { return m_pxLinkedActor; }

private:
    void OnActiveChanged() override;
    std::string m_xLinkName;
    Tevra_Cutscene_Actor* m_pxLinkedActor = nullptr;
};

// Kind 3: a level entity's client half moved with the marker: a sound controller, an advanced light or a
// particle-effect entity (other entities are left where they are).
class Tevra_Cutscene_Attachment_Entity : public Tevra_Cutscene_Attachment
{
public:
    static constexpr u32 NO_ENTITY = 999;
    using Tevra_Cutscene_Attachment::Tevra_Cutscene_Attachment;
    s32 GetType() const override { return Tevra_CutsceneAttachmentRecord::ENTITY; }
    void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord) override;
    void Start() override;
    void Finish() override;
    void PrepareRender() override;

private:
    void OnActiveChanged() override;
    Tevra_Entity_Client* FindEntity() const;
    void Place();
    Tevra_Vector_3 m_xLastPlaced;
    u32 m_uEntityGuid = NO_ENTITY;
    bool m_bPlacedOnce = false;
};

// Kind 4: a corona on the marker, kept there by the animation's corona attachment.
class Tevra_Cutscene_Attachment_Corona : public Tevra_Cutscene_Attachment
{
public:
    using Tevra_Cutscene_Attachment::Tevra_Cutscene_Attachment;
    ~Tevra_Cutscene_Attachment_Corona() override;
    s32 GetType() const override { return Tevra_CutsceneAttachmentRecord::CORONA; }
    void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord) override;
    // The corona shown, -1 while off.
    s32 GetCoronaHandle() const;

private:
    void OnActiveChanged() override;
    void Release();
    f32 m_afColour[3] = {0.5f, 0.5f, 0.5f};
    f32 m_fSize = 0.25f;
    u32 m_uCoronaFlags = 1;
    s32 m_iTexture = -1;
    Tevra_AnimationAttachment_Corona* m_pxCoronaAttachment = nullptr;
};

// Kind 5: a particle effect following the marker.
class Tevra_Cutscene_Attachment_Effect : public Tevra_Cutscene_Attachment
{
public:
    using Tevra_Cutscene_Attachment::Tevra_Cutscene_Attachment;
    s32 GetType() const override { return Tevra_CutsceneAttachmentRecord::EFFECT; }
    void ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord) override;
    void Update(f32 fStep) override;
    void Finish() override;
    u32 GetEffectID() const { return m_uEffectID; }

private:
    void OnActiveChanged() override;
    void Place();
    u32 m_uTemplateID = 0;
    u32 m_uEffectID = 0;
    bool m_bPlacedOnce = false;
};
