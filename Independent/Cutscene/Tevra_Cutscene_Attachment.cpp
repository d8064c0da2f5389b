/*
 * Carries things on marker points of a cutscene character: child animations, shapes, other actors,
 * level entities, coronas and particle effects. Create picks the class for a record's kind,
 * ReadRecord copies the record's fields, and Start resolves what they name before the base Start
 * may switch the attachment on. Switching goes through SetActive, which stores the new state and
 * then calls OnActiveChanged, where a kind takes up or lets go of what it carries. While on,
 * shapes, actors, entities and effects are placed from GetWorldTransform, in Update or in
 * PrepareRender depending on the kind; child animations and coronas are linked to the character's
 * animation instead. Finish switches off and belongs before the character's animation goes, since
 * markers and links depend on it.
 */
#include "Independent/Cutscene/Tevra_Cutscene_Attachment.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_AnimationAttachment.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Light/Tevra_ClientEntity_AdvancedLight.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ClientEntity_PFX_Effect.h"
#include "Independent/Entity/Sound/Tevra_ClientEntity_SoundController.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"

namespace
{
constexpr f32 CHILD_ANIMATION_TWEEN = 0.2f;
constexpr u32 ATTACHED_EFFECT_FLAGS = 15;
constexpr f32 ENTITY_MOVE_SQUARED = 1e-6f;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The base
// ---------------------------------------------------------------------------------------------------------------
Tevra_Cutscene_Attachment* Tevra_Cutscene_Attachment::Create(Tevra_Cutscene_CharacterActor* pxActor, s32 iKind)
{
    // The game's hook is asked first, so it can replace an engine kind as well as add new ones.
    // What it returns ends in the same deleter once a character holds it, so it has to be made
    // with TEVRA_NEW too.
    if (Tevra_Cutscene_Attachment* pxOwn = Tevra_Project_Cutscene::CreateAttachment(pxActor, iKind))
        return pxOwn;
    switch (iKind)
    {
    case Tevra_CutsceneAttachmentRecord::CHILD_ANIMATION:
        return TEVRA_NEW Tevra_Cutscene_Attachment_ChildAnimation(pxActor);
    case Tevra_CutsceneAttachmentRecord::SHAPE:
        return TEVRA_NEW Tevra_Cutscene_Attachment_Shape(pxActor);
    case Tevra_CutsceneAttachmentRecord::ACTOR:
        return TEVRA_NEW Tevra_Cutscene_Attachment_Actor(pxActor);
    case Tevra_CutsceneAttachmentRecord::ENTITY:
        return TEVRA_NEW Tevra_Cutscene_Attachment_Entity(pxActor);
    case Tevra_CutsceneAttachmentRecord::CORONA:
        return TEVRA_NEW Tevra_Cutscene_Attachment_Corona(pxActor);
    case Tevra_CutsceneAttachmentRecord::EFFECT:
        return TEVRA_NEW Tevra_Cutscene_Attachment_Effect(pxActor);
    default:
        // A kind neither the hook nor the engine knows is reported and gives null, which the
        // caller has to expect.
        Tevra_InputRefusal::Report("Unknown attachment type %d", static_cast<int>(iKind));
        return nullptr;
    }
}

void Tevra_Cutscene_AttachmentDeleter::operator()(Tevra_Cutscene_Attachment* pxAttachment) const
{
    TEVRA_DELETE(pxAttachment);
}

void Tevra_Cutscene_Attachment::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    m_xMarkerName = rxRecord.m_xMarkerName;
    m_xName = rxRecord.m_xName;
    m_uID = rxRecord.m_uID;
    m_uFlags = rxRecord.m_uFlags;
}

// Without the flag the attachment stays off until something calls SetActive, such as an event
// through the character's SetAttachmentActive. Derived classes call this last, because
// OnActiveChanged needs what their own Start has set up.
void Tevra_Cutscene_Attachment::Start()
{
    if (m_uFlags & FLAG_ON_AT_START)
        SetActive(true);
}

void Tevra_Cutscene_Attachment::Finish()
{
    SetActive(false);
}

// Null without an actor, and while the character has no animation instance; callers treat both as
// having no marker to hang on.
Tevra_Animation* Tevra_Cutscene_Attachment::GetActorAnimation() const
{
    return m_pxActor ? m_pxActor->GetAnimation() : nullptr;
}

// True when the cutscene has FLAG_RENDER set. Shapes and effects then get their own switches for
// it; a missing actor or cutscene counts as false.
bool Tevra_Cutscene_Attachment::CutsceneIgnoresModules() const
{
    return m_pxActor && m_pxActor->GetCutscene() && (m_pxActor->GetCutscene()->GetFlags() & Tevra_Cutscene::FLAG_RENDER);
}

// OnActiveChanged runs only on a real change, so switching on twice does not attach or create
// twice. The marker check stands outside that test and runs at every call with true, even when the
// attachment was on already.
void Tevra_Cutscene_Attachment::SetActive(bool bActive)
{
    if (bActive != m_bActive)
    {
        // Stored before the call: the overrides read m_bActive to learn which way they are
        // switched, and the actor kind may set it back to false to refuse.
        m_bActive = bActive;
        OnActiveChanged();
    }
    // A marker the skin lacks is the content's fault: reported as it is switched on, and the attachment is simply
    // nowhere.
    const Tevra_Animation* pxAnimation = GetActorAnimation();
    if (bActive && pxAnimation && !m_xMarkerName.empty() && !pxAnimation->HasMarkerPoint(Tevra_HashName(m_xMarkerName.c_str())))
        Tevra_InputRefusal::Report("Cutscene attachment '%s' is attached to non-existent marker point '%s' on skin '%s'.",
                                   m_xName.empty() ? "<unnamed>" : m_xName.c_str(), m_xMarkerName.c_str(),
                                   m_pxActor->GetSkinName().c_str());
}

// Gives the marker's place in the world, or false without an animation, a marker name or a
// matching marker; the outputs are then left as they were, so callers must not use them.
bool Tevra_Cutscene_Attachment::GetWorldTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    const Tevra_Animation* pxAnimation = GetActorAnimation();
    if (!pxAnimation || m_xMarkerName.empty())
        return false;
    Tevra_Vector_3 xMarker;
    Tevra_Matrix xMarkerOrientation;
    if (!pxAnimation->GetMarkerPointByName(m_xMarkerName.c_str(), xMarker, xMarkerOrientation, false))
        return false;
    const Tevra_Matrix& rxActor = m_pxActor->GetOrientation();
    // The marker comes relative to the actor, so it is turned by the actor's orientation before
    // the actor's position is added. With an unturned actor at (10, 0, 0) and a marker at (0, 2,
    // 0) the result is (10, 2, 0).
    rxPosition = m_pxActor->GetPosition() + rxActor.Transform(xMarker);
    rxActor.Multiply(xMarkerOrientation, rxOrientation);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Child animation
// ---------------------------------------------------------------------------------------------------------------
Tevra_Cutscene_Attachment_ChildAnimation::~Tevra_Cutscene_Attachment_ChildAnimation()
{
    // Finish destroys the child; a cutscene that never finished leaves it here.
    if (m_pxAnimation)
    {
        // Detached before it is deleted, so the parent is not left holding a child that is gone.
        if (Tevra_Animation* pxParent = GetActorAnimation())
            pxParent->DetachChildAnimation(m_pxAnimation);
        TEVRA_DELETE(m_pxAnimation);
    }
}

void Tevra_Cutscene_Attachment_ChildAnimation::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    Tevra_Cutscene_Attachment::ReadRecord(rxRecord);
    m_iSkinIndex = rxRecord.m_iSkinIndex;
    m_iAnimationIndex = rxRecord.m_iAnimationIndex;
}

// Needs an actor with a cutscene, whose name lists turn the two indices into names. If either name
// is empty or the skin is unknown, no child is made here, and without one OnActiveChanged attaches
// nothing.
void Tevra_Cutscene_Attachment_ChildAnimation::Start()
{
    const Tevra_Cutscene* pxCutscene = m_pxActor->GetCutscene();
    const std::string& rxSkin = pxCutscene->GetNameList(Tevra_CutsceneRecord::SKIN_NAMES).GetName(m_iSkinIndex);
    const std::string& rxAnimation =
        pxCutscene->GetNameList(Tevra_CutsceneRecord::ANIMATION_NAMES).GetName(m_iAnimationIndex);
    if (!rxSkin.empty() && !rxAnimation.empty() &&
        Tevra_InputRefusal::Verify(Tevra_Hierarchy_System::FindSkinByName(rxSkin.c_str()) != nullptr,
                                   "Cutscene attachment '%s': no skin '%s'", m_xName.c_str(), rxSkin.c_str()))
    {
        // A child still there from an earlier start is given the skin again instead of being
        // replaced, so its pointer stays valid for a parent it is attached to.
        if (m_pxAnimation)
            m_pxAnimation->SetSkinByName(rxSkin.c_str());
        else
            m_pxAnimation = TEVRA_NEW Tevra_Animation(rxSkin.c_str());
        m_pxAnimation->SetPrimaryAnimationByName(rxAnimation.c_str(), true, CHILD_ANIMATION_TWEEN, false, 0.0f);
    }
    Tevra_Cutscene_Attachment::Start();
}

void Tevra_Cutscene_Attachment_ChildAnimation::OnActiveChanged()
{
    Tevra_Animation* pxParent = GetActorAnimation();
    if (m_xMarkerName.empty() || !pxParent || !m_pxAnimation)
        return;
    if (m_bActive)
        pxParent->AttachChildAnimationByName(m_pxAnimation, m_xMarkerName.c_str(), false, -1);
    else
        pxParent->DetachChildAnimation(m_pxAnimation);
}

// Switching off detaches the child while it still exists; only then is it deleted. The pointer is
// cleared so that the destructor does not delete it a second time and a later Start makes a new
// one.
void Tevra_Cutscene_Attachment_ChildAnimation::Finish()
{
    SetActive(false);
    TEVRA_DELETE(m_pxAnimation);
    m_pxAnimation = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Attachment_Shape::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    Tevra_Cutscene_Attachment::ReadRecord(rxRecord);
    m_uShapeID = rxRecord.m_uShapeID;
}

void Tevra_Cutscene_Attachment_Shape::Start()
{
    // Goes through 0 first, so the second call sets the shape afresh even when the instance still
    // holds this ID from an earlier start.
    m_xShapeInstance.SetShape(0u);
    m_xShapeInstance.SetShape(m_uShapeID);
    Tevra_Cutscene_Attachment::Start();
}

void Tevra_Cutscene_Attachment_Shape::PrepareRender()
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    if (!m_bActive || !GetWorldTransform(xPosition, xOrientation))
        return;
    // Set or cleared at every rendered frame, so the instance follows the cutscene's flag if that
    // changes during play.
    if (CutsceneIgnoresModules())
        m_xShapeInstance.m_uFlags |= Tevra_ShapeInstance::FLAG_IGNORE_MODULES;
    else
        m_xShapeInstance.m_uFlags &= ~Tevra_ShapeInstance::FLAG_IGNORE_MODULES;
    m_xShapeInstance.SetTransform(xPosition, xOrientation);
    m_xShapeInstance.Render(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Actor
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Attachment_Actor::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    Tevra_Cutscene_Attachment::ReadRecord(rxRecord);
    m_xLinkName = rxRecord.m_xLinkName;
}

// The linked actor is looked up here and not in ReadRecord, by its name within the same cutscene.
// It has to be known before the base Start, because OnActiveChanged does nothing without it.
void Tevra_Cutscene_Attachment_Actor::Start()
{
    m_pxLinkedActor = m_xLinkName.empty() ? nullptr : m_pxActor->GetCutscene()->FindActor(m_xLinkName.c_str());
    // An actor carried by itself would follow its own marker round forever.
    if (m_pxLinkedActor == static_cast<Tevra_Cutscene_Actor*>(m_pxActor))
        m_pxLinkedActor = nullptr;
    Tevra_Cutscene_Attachment::Start();
}

// The linked actor's hidden flag doubles as the claim on it: switching on hides it, which stops
// its own tracks from moving it, and switching off shows it again.
void Tevra_Cutscene_Attachment_Actor::OnActiveChanged()
{
    if (!m_pxLinkedActor)
        return;
    if (m_bActive && m_pxLinkedActor->IsHidden())
    {
        Tevra_InputRefusal::Report("Cutscene attachment '%s': actor '%s' is being used by 2 attachments at once",
                                   m_xName.empty() ? "<unnamed>" : m_xName.c_str(), m_xLinkName.c_str());
        // Taken back so that this attachment does not count as the holder. If a first attachment
        // carries a prop and a second is refused, the second one's Finish finds m_bActive already
        // false, changes nothing, and the prop stays hidden for the first.
        m_bActive = false;
        return;
    }
    m_pxLinkedActor->SetHidden(m_bActive);
}

// The placement holds because a hidden actor is not moved by its own tracks, whichever of the two
// is updated first.
void Tevra_Cutscene_Attachment_Actor::Update(f32)
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    if (m_bActive && m_pxLinkedActor && GetWorldTransform(xPosition, xOrientation))
        m_pxLinkedActor->SetPlacement(xPosition, xOrientation);
}

void Tevra_Cutscene_Attachment_Actor::PrepareRender()
{
    if (!m_bActive || !m_pxLinkedActor)
        return;
    // Hidden from its own tracks, it is drawn where the marker put it.
    m_pxLinkedActor->SetHidden(false);
    m_pxLinkedActor->PrepareRender();
    // Hidden again at once: left visible, the actor would go back to following its tracks, and
    // another attachment could claim it.
    m_pxLinkedActor->SetHidden(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Entity
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Attachment_Entity::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    Tevra_Cutscene_Attachment::ReadRecord(rxRecord);
    m_uEntityGuid = rxRecord.m_uEntityGUID;
}

// Looked up by GUID at each use instead of keeping a pointer between frames. A null result passes
// through the callers' dynamic_casts as null and ends in no action.
Tevra_Entity_Client* Tevra_Cutscene_Attachment_Entity::FindEntity() const
{
    return m_uEntityGuid == NO_ENTITY ? nullptr : Tevra_Entity_System::FindClientEntity(m_uEntityGuid);
}

void Tevra_Cutscene_Attachment_Entity::Start()
{
    // Only lights are held. This comes before the base Start, so a light is already held when it
    // is switched on.
    if (auto* pxLight = dynamic_cast<Tevra_ClientEntity_AdvancedLight*>(FindEntity()))
        pxLight->SetHeldByCutscene(true);
    Tevra_Cutscene_Attachment::Start();
}

void Tevra_Cutscene_Attachment_Entity::Finish()
{
    // Released first, so the light is no longer held when SetActive switches it off.
    if (auto* pxLight = dynamic_cast<Tevra_ClientEntity_AdvancedLight*>(FindEntity()))
        pxLight->SetHeldByCutscene(false);
    SetActive(false);
}

// Sound controllers, lights and particle effects can be switched; for other entities, or none,
// this returns before placing anything.
void Tevra_Cutscene_Attachment_Entity::OnActiveChanged()
{
    Tevra_Entity_Client* pxEntity = FindEntity();
    if (auto* pxSound = dynamic_cast<Tevra_ClientEntity_SoundController*>(pxEntity))
        pxSound->SetActive(m_bActive);
    else if (auto* pxLight = dynamic_cast<Tevra_ClientEntity_AdvancedLight*>(pxEntity))
        pxLight->SetOn(m_bActive);
    else if (auto* pxEffect = dynamic_cast<Tevra_ClientEntity_PFX_Effect*>(pxEntity))
    {
        pxEffect->SetActive(m_bActive);
        if (CutsceneIgnoresModules())
            pxEffect->SetOptionA(true);
    }
    else
        return;
    if (m_bActive)
    {
        // Forces the first placement after switching on, even if the marker is where the entity
        // was last put.
        m_bPlacedOnce = false;
        Place();
    }
}

void Tevra_Cutscene_Attachment_Entity::Place()
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    if (!GetWorldTransform(xPosition, xOrientation))
        return;
    // The limit is a squared distance, so 1e-6 stands for 0.001 units. The comparison is with the
    // last placement and not the last frame, so slow drift adds up: at 0.0004 a frame, 0.0004 and
    // 0.0008 are skipped, and 0.0012 (1.44e-6 squared) is written.
    if (m_bPlacedOnce && (xPosition - m_xLastPlaced).MagnitudeSquared() < ENTITY_MOVE_SQUARED)
        return;
    Tevra_Entity_Client* pxEntity = FindEntity();
    if (auto* pxSound = dynamic_cast<Tevra_ClientEntity_SoundController*>(pxEntity))
        pxSound->SetPosition(xPosition);
    else if (auto* pxLight = dynamic_cast<Tevra_ClientEntity_AdvancedLight*>(pxEntity))
        pxLight->SetPosAndOri(xPosition, xOrientation);
    else if (auto* pxEffect = dynamic_cast<Tevra_ClientEntity_PFX_Effect*>(pxEntity))
        pxEffect->SetPosAndOri(xPosition, xOrientation);
    else
        return;
    // Reached only when an entity took the position. After a failed lookup both fields keep their
    // values, and the next frame compares with the old place again.
    m_xLastPlaced = xPosition;
    m_bPlacedOnce = true;
}

void Tevra_Cutscene_Attachment_Entity::PrepareRender()
{
    if (m_bActive)
        Place();
}

// ---------------------------------------------------------------------------------------------------------------
// Corona
// ---------------------------------------------------------------------------------------------------------------
Tevra_Cutscene_Attachment_Corona::~Tevra_Cutscene_Attachment_Corona()
{
    Release();
}

void Tevra_Cutscene_Attachment_Corona::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    Tevra_Cutscene_Attachment::ReadRecord(rxRecord);
    for (u32 u = 0; u < 3; ++u)
        m_afColour[u] = rxRecord.m_afColour[u];
    m_fSize = rxRecord.m_fSize;
    m_uCoronaFlags = rxRecord.m_uCoronaFlags;
    m_iTexture = rxRecord.m_iTexture;
}

// -1 while no corona is held.
s32 Tevra_Cutscene_Attachment_Corona::GetCoronaHandle() const
{
    return m_pxCoronaAttachment ? m_pxCoronaAttachment->GetCoronaHandle() : -1;
}

// Can be called repeatedly: without an attachment it does nothing, so the destructor may run it
// after a normal switch-off.
void Tevra_Cutscene_Attachment_Corona::Release()
{
    if (!m_pxCoronaAttachment)
        return;
    // Read before the attachment is deleted, as the handle is needed to destroy the corona.
    s32 iCorona = m_pxCoronaAttachment->GetCoronaHandle();
    // A corona whose link failed may have no parent, so there is only something to unlink when one
    // is set.
    if (m_pxCoronaAttachment->GetParentAnimation())
        m_pxCoronaAttachment->Unlink();
    Tevra_Corona_System::DestroyCorona(iCorona);
    TEVRA_DELETE(m_pxCoronaAttachment);
    m_pxCoronaAttachment = nullptr;
}

// Makes the corona when switched on and destroys it when switched off. Linked to the marker, it
// needs no placing in Update or PrepareRender. Without an animation, or with texture -1, nothing
// is made.
void Tevra_Cutscene_Attachment_Corona::OnActiveChanged()
{
    if (!m_bActive)
    {
        Release();
        return;
    }
    Tevra_Animation* pxAnimation = GetActorAnimation();
    if (!pxAnimation || m_iTexture == -1 || m_pxCoronaAttachment)
        return;
    s32 iCorona = Tevra_Corona_System::CreateCorona();
    Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(iCorona);
    if (!pxCorona)
        return;
    pxCorona->m_fSize = m_fSize;
    pxCorona->m_iTexture = m_iTexture;
    for (u32 u = 0; u < 3; ++u)
        pxCorona->m_afColour[u] = m_afColour[u];
    pxCorona->m_uFlags |= Tevra_Corona::FLAG_NEEDS_REFRESH | Tevra_Corona::FLAG_NO_DISTANCE_LIMIT;
    // Only bit 0 of the record's flags is used: 0x1 or 0x3 gives a directional corona, 0x2 does
    // not.
    if (m_uCoronaFlags & 0x1)
        pxCorona->m_uFlags |= Tevra_Corona::FLAG_DIRECTIONAL;
    else
        pxCorona->m_uFlags &= ~Tevra_Corona::FLAG_DIRECTIONAL;
    m_pxCoronaAttachment = TEVRA_NEW Tevra_AnimationAttachment_Corona(iCorona, false);
    // A marker that cannot be linked takes the new corona and its attachment away again, so none
    // is left without a place.
    if (!m_pxCoronaAttachment->LinkByMarkerName(pxAnimation, m_xMarkerName.c_str(), false))
        Release();
}

// ---------------------------------------------------------------------------------------------------------------
// Effect
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Attachment_Effect::ReadRecord(const Tevra_CutsceneAttachmentRecord& rxRecord)
{
    Tevra_Cutscene_Attachment::ReadRecord(rxRecord);
    m_uTemplateID = rxRecord.m_uEffectTemplateID;
}

// The effect is held by ID and looked up at each use; one that can no longer be found is skipped.
// Each switching on creates a new effect and never resumes the previous one.
void Tevra_Cutscene_Attachment_Effect::OnActiveChanged()
{
    Tevra_PFX_Entity_Effect* pxEffect = m_uEffectID ? Tevra_PFX_System::GetEntityEffect(m_uEffectID) : nullptr;
    if (!m_bActive)
    {
        // Emits nothing more and goes once its particles have run out; no longer moved.
        if (pxEffect)
            pxEffect->SetStopped(false);
        // The ID is kept, so the next switching on or Finish can still reach the effect while its
        // particles run out.
        return;
    }
    if (pxEffect)
        pxEffect->SetStopped(true);
    // Cleared before the checks below: if one of them returns early, Place finds no effect and
    // does nothing.
    m_uEffectID = 0;
    if (m_uTemplateID == 0)
        return;
    // The template named by the cutscene file must be one the level loaded.
    if (!Tevra_InputRefusal::Verify(Tevra_PFX_System::GetEffectTemplate(m_uTemplateID) != nullptr,
                                    "Cutscene attachment '%s': no effect template 0x%08X", m_xName.c_str(),
                                    m_uTemplateID))
        return;
    // Created at the origin and moved to the marker by Place within this same call.
    m_uEffectID = Tevra_PFX_Entity_Effect::CreateEffect(Tevra_Vector_3(0.0f, 0.0f, 0.0f), Tevra_Matrix::Identity, m_uTemplateID,
                                                        nullptr, ATTACHED_EFFECT_FLAGS);
    pxEffect = m_uEffectID ? Tevra_PFX_System::GetEntityEffect(m_uEffectID) : nullptr;
    if (pxEffect && CutsceneIgnoresModules())
        pxEffect->SetCullingDisabled(true);
    m_bPlacedOnce = false;
    Place();
}

void Tevra_Cutscene_Attachment_Effect::Place()
{
    Tevra_PFX_Entity_Effect* pxEffect = m_uEffectID ? Tevra_PFX_System::GetEntityEffect(m_uEffectID) : nullptr;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    if (!m_bActive || !pxEffect || !GetWorldTransform(xPosition, xOrientation))
        return;
    // The last argument is true only for the first successful placement after creation. While the
    // marker cannot be found m_bPlacedOnce stays false, so the first time it is found still counts
    // as the first.
    pxEffect->SetPosition(xPosition, &xOrientation, !m_bPlacedOnce);
    m_bPlacedOnce = true;
}

void Tevra_Cutscene_Attachment_Effect::Update(f32)
{
    Place();
}

void Tevra_Cutscene_Attachment_Effect::Finish()
{
    if (Tevra_PFX_Entity_Effect* pxEffect = m_uEffectID ? Tevra_PFX_System::GetEntityEffect(m_uEffectID) : nullptr)
        pxEffect->SetStopped(true);
    // Cleared before SetActive, whose OnActiveChanged would otherwise find the effect again and
    // follow SetStopped(true) with SetStopped(false).
    m_uEffectID = 0;
    SetActive(false);
}
