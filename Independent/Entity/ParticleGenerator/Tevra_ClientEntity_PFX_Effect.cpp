/*
 * Runs one particle effect for a placed entity, with the flag word deciding what happens.
 * Activation and deactivation messages only change flags and the start age; the next Update acts
 * on them, through Start when active and Pause when not. The running effect is held as an ID and
 * looked up again at each use, since the particle system may end it at any time. While the host's
 * answer is awaited, Update only repeats the request and starts nothing.
 */
#include "Independent/Entity/ParticleGenerator/Tevra_ClientEntity_PFX_Effect.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"

#include <cmath>

namespace
{
// Seen by every camera. A placed effect only looks: it draws from the particle system's own random stream, so that
// the game's seeded runs go the same with or without it.
constexpr u32 PFX_ENTITY_CREATION_FLAGS = 0xF | Tevra_PFX_Effect::FLAG_OWN_RANDOM;
Tevra_EntityKindList<Tevra_ClientEntity_PFX_Effect, Tevra_ClientEntity_PFX_Effect::LIST_LOG2_BUCKETS> s_xClientEffects;
} // namespace

Tevra_ClientEntity_PFX_Effect* Tevra_ClientEntity_PFX_Effect::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientEffects.Find(uGuid);
}

const Tevra_HashedList<Tevra_ClientEntity_PFX_Effect>& Tevra_ClientEntity_PFX_Effect::GetList()
{
    return s_xClientEffects.GetList();
}

f32 Tevra_ClientEntity_PFX_Effect::GetEffectAge() const
{
    // The effect's time is a fraction of its life, so it is scaled by the template's life: 0.25 of
    // an 8 second effect is 2 seconds. Start does the reverse when it sets the time.
    if (!IsEffectLive())
        return 0.0f;
    const Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(m_uEffectID);
    const Tevra_PFX_EffectTemplate* pxTemplate = pxEffect ? pxEffect->GetTemplate() : nullptr;
    return pxTemplate ? pxEffect->GetEffectTime() * pxTemplate->m_fLifeTime : 0.0f;
}

Tevra_ClientEntity_PFX_Effect::Tevra_ClientEntity_PFX_Effect(Tevra_Chunk_Stream& rxRecord)
{
    SetClassification(TevraEntityClass_PFX_Effect);
    // A half without a GUID, or with one already listed, stays out of the list, and m_bListed
    // keeps the destructor from removing what was not added.
    if (GetGuid() != TEVRA_GUID_UNREGISTERED && !s_xClientEffects.Find(GetGuid()))
    {
        s_xClientEffects.Add(this);
        m_bListed = true;
    }
    // A record given up leaves here, before the half is registered for updates or asks the host
    // for anything.
    if (!m_xRecord.Read(rxRecord, GetGuid()))
        return;
    // The base version is called because the record already holds this pose and no effect runs
    // yet.
    Tevra_Entity_Renderable::SetPosAndOri(m_xRecord.m_xPosition, m_xRecord.m_xOrientation);
    m_fStartAge = m_xRecord.m_fStartAge;
    if (m_xRecord.m_uFlags & Tevra_PFX_EntityRecord::FLAG_ACTIVE)
        m_uFlags |= FLAG_ACTIVE | FLAG_ACTIVE_AT_START;
    if (m_xRecord.m_uFlags & Tevra_PFX_EntityRecord::FLAG_OPTION_A)
        m_uFlags |= FLAG_OPTION_A;
    if (m_xRecord.m_uFlags & Tevra_PFX_EntityRecord::FLAG_OPTION_B)
        m_uFlags |= FLAG_OPTION_B;
    Tevra_Entity_System::AddClientUpdateable(this);
    // The host's own half starts from the record alone. Elsewhere the first request goes out now,
    // and the timer, which begins at a full second, spaces the later ones.
    if (!Tevra_Network::IsServer())
    {
        m_uFlags |= FLAG_AWAITING_HOST;
        RequestState();
    }
}

Tevra_ClientEntity_PFX_Effect::~Tevra_ClientEntity_PFX_Effect()
{
    StopEffectAtOnce();
    if (m_bListed)
        s_xClientEffects.Remove(this);
}

void Tevra_ClientEntity_PFX_Effect::RequestState()
{
    // Until the host has named this machine's player there is no one to answer: the next try asks again.
    if (GetGuid() == TEVRA_GUID_UNREGISTERED || Tevra_Network::IsWaitingForClientGuid())
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_REQUESTCREATE, 0, GetClassification());
    if (!pxMessage)
        return;
    pxMessage->SetGuaranteed(true);
    // The message is addressed to this entity's own GUID, which the server half shares, and
    // carries the client's GUID as sender so that the answer can find its way back.
    pxMessage->SetTo(GetGuid());
    pxMessage->SetFrom(Tevra_Network::GetClientGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PFX_Effect::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_PFX_Effect::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_DESTRUCT:
        // Clearing the waiting flag as well ends the requests; with no flag and no effect left,
        // Update has nothing more to do.
        m_uFlags &= ~u32(FLAG_ACTIVE | FLAG_PAUSED | FLAG_AWAITING_HOST);
        StopEffectAtOnce();
        return true;
    case TEVRA_MSG_DEACTIVATE:
        // A deactivation also counts as the host's answer. The effect itself is left to the next
        // Update, which pauses it.
        m_uFlags &= ~u32(FLAG_ACTIVE | FLAG_AWAITING_HOST);
        return true;
    case TEVRA_MSG_PFX_STARTATAGE:
        if (pxMessage->GetDataSize() > 0)
        {
            Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
            const f32 fAge = xReader.ReadF32();
            // Exactly four bytes holding a finite number are accepted. A refused message still
            // returns true, as handled, and leaves the flags and the age unchanged, so a waiting
            // half keeps asking.
            if (xReader.Failed() || pxMessage->GetDataSize() != 4 || !std::isfinite(fAge))
                return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size."), true;
            // A negative age is taken as 0, the beginning of the effect.
            m_fStartAge = fAge > 0.0f ? fAge : 0.0f;
            m_uFlags = (m_uFlags | FLAG_ACTIVE) & ~u32(FLAG_AWAITING_HOST);
            return true;
        }
        [[fallthrough]];
    case TEVRA_MSG_ACTIVATE:
        m_uFlags = (m_uFlags | FLAG_ACTIVE) & ~u32(FLAG_AWAITING_HOST);
        m_fStartAge = 0.0f;
        return true;
    default:
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "UNHANDLED MESSAGE!");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PFX_Effect::Start
//   A running effect is replaced; the new one starts the start age into its life.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_PFX_Effect::Start()
{
    StopEffectAtOnce();
    m_uFlags &= ~u32(FLAG_PAUSED);
    if (m_xRecord.m_uTemplateHash == 0)
    {
        // Clearing the active flag here keeps Update from calling Start again, and reporting
        // again, on every frame.
        Tevra_InputRefusal::Report("particle effect entity %u: No template", static_cast<unsigned>(GetGuid()));
        m_uFlags &= ~u32(FLAG_ACTIVE);
        return;
    }
    // The level names a template its files may not hold: that effect is reported once and stays off.
    const Tevra_PFX_EffectTemplate* pxTemplate = Tevra_PFX_System::GetEffectTemplate(m_xRecord.m_uTemplateHash);
    if (!pxTemplate)
    {
        Tevra_InputRefusal::Report("particle effect entity %u: no effect template %08x",
                                   static_cast<unsigned>(GetGuid()), static_cast<unsigned>(m_xRecord.m_uTemplateHash));
        m_uFlags &= ~u32(FLAG_ACTIVE);
        return;
    }
    f32 fAge = m_fStartAge;
    f32 fLife = 0.0f;
    if (fAge > 0.0f)
    {
        fLife = pxTemplate->m_fLifeTime;
        // Written as a negated comparison so that a life that is not a number also lands here.
        if (!(fLife > 0.0f))
            fAge = 0.0f; // a template of no life has no phase to keep
        else if (pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_LOOPING)
            fAge = std::fmod(fAge, fLife);
        else if (fAge >= fLife)
        {
            m_uFlags &= ~u32(FLAG_ACTIVE);
            return;
        }
    }
    // The volume is passed only when the record's version carried one; otherwise the effect gets a
    // null pointer.
    m_uEffectID = Tevra_PFX_Entity_Effect::CreateEffect(m_xRecord.m_xPosition, m_xRecord.m_xOrientation,
                                                        m_xRecord.m_uTemplateHash,
                                                        m_xRecord.m_bHasVolume ? &m_xRecord.m_xVolume : nullptr,
                                                        PFX_ENTITY_CREATION_FLAGS);
    // The active flag is left as it was, so an active entity tries again at the next Update.
    if (m_uEffectID == TEVRA_PFX_INVALID_EFFECT_ID)
        return;
    m_uFlags |= FLAG_ACTIVE;
    // The options need an existing effect, so they can only be applied after its creation, and
    // again for each new one.
    ApplyOptions();
    // An age above 0 here implies a life above 0, so the division is sound. An age that fmod
    // brought to exactly 0, such as 6 in a life of 3, simply starts at the beginning.
    if (fAge > 0.0f)
        if (Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(m_uEffectID))
            pxEffect->SetTime(fAge / fLife);
}

void Tevra_ClientEntity_PFX_Effect::ApplyOptions()
{
    Tevra_PFX_Entity_Effect* pxEffect =
        m_uEffectID != TEVRA_PFX_INVALID_EFFECT_ID ? Tevra_PFX_System::GetEntityEffect(m_uEffectID) : nullptr;
    if (!pxEffect)
        return;
    pxEffect->SetCullingDisabled((m_uFlags & FLAG_OPTION_A) != 0);
    if (m_uFlags & FLAG_OPTION_B)
        pxEffect->SetCollisionPlane(m_xRecord.m_axVectors[0], m_xRecord.m_axVectors[1]);
}

bool Tevra_ClientEntity_PFX_Effect::IsEffectLive() const
{
    // The check that the system is initialised comes before the lookup because this also runs from
    // the destructor.
    if (m_uEffectID == TEVRA_PFX_INVALID_EFFECT_ID || !Tevra_PFX_System::IsInitialised())
        return false;
    const Tevra_PFX_Effect* pxEffect = Tevra_PFX_System::GetEffect(m_uEffectID);
    return pxEffect && pxEffect->GetState() != Tevra_PFX_Effect::STATE_DEAD;
}

void Tevra_ClientEntity_PFX_Effect::StopEffectAtOnce()
{
    // SetStopped(true) ends the effect now, while false, as used in Pause and Stop, lets it run
    // out. The ID is forgotten in either case, so a finished effect is not looked up again.
    if (IsEffectLive())
        if (Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(m_uEffectID))
            pxEffect->SetStopped(true);
    m_uEffectID = TEVRA_PFX_INVALID_EFFECT_ID;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PFX_Effect::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_PFX_Effect::Update()
{
    if (IsDestroyPending())
        return;
    // Waiting comes before the active flag, so an entity that the record marks active still does
    // not start until the host has answered.
    if (m_uFlags & FLAG_AWAITING_HOST)
    {
        m_fRequestTimer -= Tevra_Timers::GetFrameTime();
        if (m_fRequestTimer <= 0.0f)
        {
            m_fRequestTimer = REQUEST_SECONDS;
            RequestState();
        }
        return;
    }
    if (m_uFlags & FLAG_ACTIVE)
    {
        // No effect means a first start or a retry. Active and paused together mean that the
        // entity was switched on again while its old effect was running out, and Start replaces
        // that one.
        if (m_uEffectID == TEVRA_PFX_INVALID_EFFECT_ID || (m_uFlags & FLAG_PAUSED))
            Start();
        else if (!IsEffectLive())
        {
            // A one-shot effect has ended.
            m_uEffectID = TEVRA_PFX_INVALID_EFFECT_ID;
            m_uFlags &= ~u32(FLAG_ACTIVE);
        }
        return;
    }
    Pause();
}

void Tevra_ClientEntity_PFX_Effect::Pause()
{
    if (m_uEffectID == TEVRA_PFX_INVALID_EFFECT_ID)
        return;
    // The effect has finished running out. Dropping both the ID and the paused flag returns the
    // entity to its idle state.
    if (!IsEffectLive())
    {
        m_uEffectID = TEVRA_PFX_INVALID_EFFECT_ID;
        m_uFlags &= ~u32(FLAG_PAUSED);
        return;
    }
    // Update comes here on every frame while the entity is off; the flag makes the stop request go
    // out only once.
    if (!(m_uFlags & FLAG_PAUSED))
    {
        if (Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(m_uEffectID))
            pxEffect->SetStopped(false);
        m_uFlags |= FLAG_PAUSED;
    }
}

void Tevra_ClientEntity_PFX_Effect::SetActive(bool bOn)
{
    if (!bOn)
    {
        m_uFlags &= ~u32(FLAG_ACTIVE);
        Pause();
        return;
    }
    m_uFlags |= FLAG_ACTIVE;
    // With no effect held and no pause, the start is left to Update, which also respects the wait
    // for the host.
    if (m_uEffectID != TEVRA_PFX_INVALID_EFFECT_ID || (m_uFlags & FLAG_PAUSED))
        Start();
}

void Tevra_ClientEntity_PFX_Effect::Stop(bool bAtOnce)
{
    m_uFlags &= ~u32(FLAG_ACTIVE);
    if (m_uEffectID == TEVRA_PFX_INVALID_EFFECT_ID)
        return;
    if (bAtOnce)
    {
        StopEffectAtOnce();
        m_uFlags &= ~u32(FLAG_PAUSED);
        return;
    }
    if (IsEffectLive())
        if (Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(m_uEffectID))
            pxEffect->SetStopped(false);
    // Set here so that the Pause call in the next Update does not stop the effect a second time.
    m_uFlags |= FLAG_PAUSED;
}

void Tevra_ClientEntity_PFX_Effect::SetOptionA(bool bOn)
{
    m_uFlags = bOn ? (m_uFlags | FLAG_OPTION_A) : (m_uFlags & ~u32(FLAG_OPTION_A));
    ApplyOptions();
}

void Tevra_ClientEntity_PFX_Effect::SetOptionB(bool bOn)
{
    m_uFlags = bOn ? (m_uFlags | FLAG_OPTION_B) : (m_uFlags & ~u32(FLAG_OPTION_B));
    ApplyOptions();
}

void Tevra_ClientEntity_PFX_Effect::SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    Tevra_Entity_Renderable::SetPosAndOri(xPosition, xOrientation);
    // The record is kept in step because Start creates the effect from the record's pose; without
    // this a restarted effect would appear at the old place.
    m_xRecord.m_xPosition = xPosition;
    m_xRecord.m_xOrientation = xOrientation;
    if (IsEffectLive())
        if (Tevra_PFX_Entity_Effect* pxEffect = Tevra_PFX_System::GetEntityEffect(m_uEffectID))
            pxEffect->SetPosition(xPosition, &xOrientation, false);
}
