/*
 * Holds what a client shows of a physical object and keeps m_xShape in step with it. Whole updates
 * come in through ApplyClientUpdate and the first data through ReadCreateData; both use the
 * time-stamped setters, where m_fHealthTime and m_fShapeTime stop an older report from undoing a
 * newer one. HandleMessage takes the single changes. An object has either a shape or a skin with
 * an animation, and m_uAnimID other than 0 marks the second kind throughout. Render and
 * TestLineOfSight then work from m_xShape.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"

#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<Tevra_ClientEntity_PhysicalObject, Tevra_ClientEntity_PhysicalObject::LIST_LOG2_BUCKETS>
    s_xClientPhysicalObjects;

using Tevra_PhysicalObjectMessages::CHANGE_ANIMATION_BYTES;
using Tevra_PhysicalObjectMessages::TEXTURE_ANIMATION_BYTES;
} // namespace

Tevra_ClientEntity_PhysicalObject::Tevra_ClientEntity_PhysicalObject()
{
    // Only the first object with a GUID is listed, so a lookup keeps finding that one; m_bListed
    // tells the destructor whether there is an entry to remove.
    if (Tevra_InputRefusal::Verify(!s_xClientPhysicalObjects.GetList().FindObject(GetGuid()),
                                   "object %u already exists in list", static_cast<unsigned>(GetGuid())))
    {
        s_xClientPhysicalObjects.Add(this);
        m_bListed = true;
    }
}

Tevra_ClientEntity_PhysicalObject::~Tevra_ClientEntity_PhysicalObject()
{
    if (m_bListed)
        s_xClientPhysicalObjects.Remove(this);
}

Tevra_ClientEntity_PhysicalObject* Tevra_ClientEntity_PhysicalObject::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientPhysicalObjects.GetList().FindObject(uGuid, bSkipDestroyPending);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PhysicalObject::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_PhysicalObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_DESTRUCT:
        Destroy();
        return true;
    case TEVRA_MSG_PHYSICALOBJECT_CHANGEANIMATION:
    {
        // The comma expression drops the result of Refuse and returns true: a refused message
        // still counts as handled.
        if (pxMessage->GetDataSize() != CHANGE_ANIMATION_BYTES)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "serious error. data size has changed"), true;
        Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
        const u32 uAnimID = xReader.ReadU32();
        // Read only to move on: the flags lie behind it at offset 8 and the tween time at offset
        // 12.
        xReader.ReadU32(); // the animation value travels for the game's kinds
        const u32 uAnimFlags = xReader.ReadU32();
        const f32 fTweenTime = xReader.ReadF32();
        // Changes the animation of an object that already has one; it neither animates a plain
        // shape nor, with ID 0, ends an animation.
        if (uAnimID != 0 && m_uAnimID != 0)
        {
            m_uAnimID = uAnimID;
            m_uAnimFlags = uAnimFlags;
            // A number that is not equal to itself is NaN; the tween time then becomes 0.
            m_xShape.SetAnimation(uAnimID, uAnimFlags, fTweenTime == fTweenTime ? fTweenTime : 0.0f);
        }
        // Set even when the animation itself was not taken. It makes the next update with
        // OBJECT_FLAG_PLACED set the position again, which ApplyClientUpdate otherwise does only
        // once.
        m_bAnimationChanged = true;
        return true;
    }
    case TEVRA_MSG_TEXTUREANIMATION:
    {
        if (pxMessage->GetDataSize() != TEXTURE_ANIMATION_BYTES)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "serious error. data size has changed"), true;
        Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
        const u32 uMask = xReader.ReadU32();
        const u32 uSequence = xReader.ReadU32();
        const f32 fSpeed = xReader.ReadF32();
        if (m_uAnimID != 0)
        {
            // The mask says which values count: bit 0 the sequence, bit 1 the speed. With mask 2
            // and speed 0.5 the sequence stays and only the speed changes. The sequence keeps its
            // low 8 bits.
            if (uMask & 1u)
                m_ucTextureAnimSequence = static_cast<u8>(uSequence);
            if ((uMask & 2u) && fSpeed == fSpeed)
                m_fTextureAnimSpeed = fSpeed;
            m_xShape.SetTextureAnimation(m_ucTextureAnimSequence, m_fTextureAnimSpeed);
        }
        return true;
    }
    case TEVRA_MSG_HIDE:
    case TEVRA_MSG_SHOW:
        // Hiding has two separate inputs: this one, which every update also sets from
        // OBJECT_FLAG_HIDDEN, and SetHiddenByServer, which the hidden state message sets.
        SetHiddenByMessage(pxMessage->GetMessageId() == TEVRA_MSG_HIDE);
        return true;
    case TEVRA_MSG_HIDDENSTATE:
        if (pxMessage->GetDataSize() != 1)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "hidden state message of the wrong size"), true;
        SetHiddenByServer(*static_cast<const u8*>(pxMessage->GetConstData()) != 0);
        return true;
    default:
        return Tevra_Entity_Renderable::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Time-stamped changes
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_PhysicalObject::SetHealthAt(f32 fHealth, f32 fTime)
{
    // Only strictly older reports are dropped. With 12.5 held, a report from 12.4 is ignored and
    // another from 12.5 is taken.
    if (fTime < m_fHealthTime)
        return;
    m_fHealthTime = fTime;
    // The step from above 0 to 0 or below calls OnDestroyed instead of OnHealthChanged and stores
    // exactly 0: from 20, a report of -5 leaves 0. A repeated 0 then does nothing.
    if (m_fHealth > 0.0f && fHealth <= 0.0f)
    {
        m_fHealth = 0.0f;
        OnDestroyed();
        return;
    }
    if (fHealth != m_fHealth)
    {
        // Called before the new value is stored, so m_fHealth still holds the old one during the
        // call.
        OnHealthChanged(fHealth);
        m_fHealth = fHealth;
    }
}

void Tevra_ClientEntity_PhysicalObject::SetShapeAt(u32 uShapeID, f32 fTime)
{
    // The time is shared with SetSkinAndAnimationAt, so a late shape cannot replace a newer skin,
    // nor the reverse.
    if (fTime < m_fShapeTime)
        return;
    m_fShapeTime = fTime;
    m_uShapeID = uShapeID;
    // Clearing the skin and animation turns the object back into a plain shape; left set,
    // m_uAnimID would let animation messages through to it.
    m_uSkinID = 0;
    m_uAnimID = 0;
    m_uAnimFlags = 0;
    m_xShape.SetShape(uShapeID);
}

void Tevra_ClientEntity_PhysicalObject::SetSkinAndAnimationAt(u32 uSkinID, u32 uAnimID, u32 uAnimFlags, f32 /*fAnimTime*/,
                                                              f32 fTime)
{
    // An update names both or it is not an animated object's: refused rather than shown half set.
    if (!TEVRA_VERIFY(uSkinID != 0 && uAnimID != 0, "uShapeID != TEVRA_HASH_ID_UNSET && uAnimID != TEVRA_HASH_ID_UNSET"))
        return;
    if (fTime < m_fShapeTime)
        return;
    m_fShapeTime = fTime;
    m_uShapeID = 0;
    m_uSkinID = uSkinID;
    m_uAnimID = uAnimID;
    m_uAnimFlags = uAnimFlags;
    m_xShape.SetSkinAndAnimation(uSkinID, uAnimID, uAnimFlags);
}

void Tevra_ClientEntity_PhysicalObject::SetHiddenState(bool bHidden)
{
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_HIDDENSTATE, 1, GetClassification()))
    {
        *static_cast<u8*>(pxMessage->GetData()) = bHidden ? 1 : 0;
        pxMessage->SetTo(GetGuid());
        pxMessage->SetFrom(GetGuid());
        // The local half does not wait for an answer: it applies the state right below, even when
        // no message could be made.
        Tevra_Network::SendToServer(pxMessage, true, true);
    }
    SetHiddenByServer(bHidden);
}

void Tevra_ClientEntity_PhysicalObject::SetColour(u32 uColour, bool bEnable)
{
    m_uColour = uColour;
    // The colour is kept even when it is switched off; the flag alone says whether the object uses
    // it.
    m_ucRenderFlags = bEnable ? (m_ucRenderFlags | RENDER_FLAG_OWN_COLOUR) : (m_ucRenderFlags & ~RENDER_FLAG_OWN_COLOUR);
    m_xShape.SetLook(m_ucRenderFlags, m_uColour);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PhysicalObject::ApplyClientUpdate
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_PhysicalObject::ApplyClientUpdate(const Tevra_PhysicalObjectUpdate& xRecord, f32 fTime,
                                                          bool bAddSample)
{
    using Server = Tevra_ServerEntity_PhysicalObject;
    SetHealthAt(xRecord.m_fHealth, fTime);

    const u32 uFlags = xRecord.m_uObjectFlags;
    // Removal is shown as shape 0 and comes before the IDs, so whatever shape the record still
    // names is ignored.
    if (uFlags & (Server::OBJECT_FLAG_REMOVED | Server::OBJECT_FLAG_REMOVED_BY_KIND))
        SetShapeAt(0, fTime);
    else if (xRecord.m_uAnimID != 0)
    {
        // An animation without a skin leaves the present look alone, since SetSkinAndAnimationAt
        // would refuse the pair.
        if (xRecord.m_uShapeOrSkinID != 0)
            SetSkinAndAnimationAt(xRecord.m_uShapeOrSkinID, xRecord.m_uAnimID, static_cast<u32>(xRecord.m_iAnimFlags),
                                  xRecord.m_fAnimTime, fTime);
    }
    else
        SetShapeAt(xRecord.m_uShapeOrSkinID, fTime);

    // Just these three bits follow the server's flags. The others are kept, among them
    // RENDER_FLAG_OWN_COLOUR, which SetColour sets.
    u8 ucRender = m_ucRenderFlags & ~(RENDER_FLAG_2 | RENDER_FLAG_40 | RENDER_FLAG_80);
    if (uFlags & Server::OBJECT_FLAG_RENDER_0)
        ucRender |= RENDER_FLAG_2;
    if (uFlags & Server::OBJECT_FLAG_RENDER_5)
        ucRender |= RENDER_FLAG_40;
    if (uFlags & Server::OBJECT_FLAG_RENDER_8)
        ucRender |= RENDER_FLAG_80;
    m_ucRenderFlags = ucRender;
    m_xShape.SetLook(m_ucRenderFlags, m_uColour);

    Tevra_Quat xOrientation = xRecord.m_xOrientation;
    // The negated test also catches a result that is not a number, which a test for 0 or below
    // would let through.
    if (!(xOrientation.Normalise() > 0.0f))
        xOrientation.SetIdentity();
    if (uFlags & Server::OBJECT_FLAG_PLACED)
    {
        // An object at rest takes its position once. Later updates only end its moving state,
        // unless an animation message came in between; then the position is taken anew.
        if (m_bPlaced && !m_bAnimationChanged)
        {
            if (IsEntityCurrentlyMoving())
                StoreCurrentlyMoving(false);
        }
        else
        {
            AddPositionSample(xRecord.m_xPosition, xOrientation, fTime);
            if (m_xShape.HasSomethingToShow())
            {
                // The transform is set here because Render sets it only for an object that moves
                // or whose shape has no place yet.
                Tevra_Matrix xMatrix;
                xOrientation.ToMatrix(xMatrix);
                m_xShape.SetTransform(xRecord.m_xPosition, xMatrix);
            }
            m_bPlaced = true;
            m_bAnimationChanged = false;
        }
    }
    else if (bAddSample)
        AddPositionSample(xRecord.m_xPosition, xOrientation, fTime);

    SetHiddenByMessage((uFlags & Server::OBJECT_FLAG_HIDDEN) != 0);
    if (m_uAnimID != 0)
    {
        // The speed travels as a whole number of hundredths: 150 becomes 1.5.
        m_fTextureAnimSpeed = static_cast<f32>(xRecord.m_sTextureAnimSpeed) * 0.01f;
        m_ucTextureAnimSequence = xRecord.m_ucTextureAnimSequence;
        m_xShape.SetTextureAnimation(m_ucTextureAnimSequence, m_fTextureAnimSpeed);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing and line tests
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_PhysicalObject::Render()
{
    if (!m_xShape.HasSomethingToShow())
        return;
    // Comes before the hidden test, so a hidden object that moves keeps its transform current. An
    // object at rest keeps the one set when it was placed or stopped.
    if (IsEntityCurrentlyMoving() || !m_xShape.IsPlaced())
        m_xShape.SetTransform(GetPosition(), GetOrientation());
    if (IsHidden())
        return;
    m_xShape.Render();
}

bool Tevra_ClientEntity_PhysicalObject::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // TEVRA_GUID_UNREGISTERED in the query means that nothing is to be ignored, so it must not
    // match an object's own GUID.
    const bool bIgnored = xQuery.m_uEntityToIgnore != TEVRA_GUID_UNREGISTERED && xQuery.m_uEntityToIgnore == GetGuid();
    if (IsHidden() || bIgnored || !m_xShape.HasSomethingToShow())
        return false;
    if (!m_xShape.TestLineOfSight(GetPosition(), GetOrientation(), xQuery, rxResult))
        return false;
    // Filled in only on a hit; on a miss the result's entity is left as the caller had it.
    rxResult.m_uEntity = GetGuid();
    return true;
}

void Tevra_ClientEntity_PhysicalObject::SetEntityCurrentlyMoving(bool bMoving)
{
    // Without a shape ID the call does nothing, and the moving state stays as it was too.
    if (m_xShape.GetShapeID() == 0)
        return;
    // Callers report real changes only; a repeated state is reported as an error and ignored.
    if (!TEVRA_VERIFY(bMoving != IsEntityCurrentlyMoving(),
                      "Unnecessary call to Tevra_Entity_Renderable::SetEntityCurrentlyMoving"))
        return;
    // While the object moves, Render sets the transform each time. When it stops, the last
    // position must be set here, because Render then leaves a placed shape alone.
    if (bMoving)
        m_xShape.ForgetModule();
    else
        m_xShape.SetTransform(GetPosition(), GetOrientation());
    StoreCurrentlyMoving(bMoving);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PhysicalObject::ReadCreateData
//   The data is read whole before anything is applied.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_PhysicalObject::ReadCreateData(Tevra_RecordReader& rxReader)
{
    if (rxReader.ReadS32() != CREATE_DATA_VERSION)
        return false;
    Tevra_Vector_3 xPosition;
    xPosition.x = rxReader.ReadF32();
    xPosition.y = rxReader.ReadF32();
    xPosition.z = rxReader.ReadF32();
    Tevra_Quat xOrientation;
    xOrientation.x = rxReader.ReadF32();
    xOrientation.y = rxReader.ReadF32();
    xOrientation.z = rxReader.ReadF32();
    xOrientation.w = rxReader.ReadF32();
    const f32 fHealth = rxReader.ReadF32();
    const u32 uShapeID = rxReader.ReadU32();
    const u32 uSkinID = rxReader.ReadU32();
    const u32 uAnimID = rxReader.ReadU32();
    // Counted without the version word, 44 bytes are read by now: position 12, orientation 16,
    // health 4 and three IDs 12. The 28 skipped bring the data to 72.
    rxReader.Skip(72 - 44); // animation value and flags, extents, damageable, flags, time, texture animation
    // One check covers all the reads above, so data cut short leaves the object unchanged.
    if (rxReader.Failed())
        return false;
    // Stamped with time 0, so that it never replaces health or a shape already taken from a later
    // update.
    SetHealthAt(fHealth, 0.0f);
    // Both IDs are needed, as SetSkinAndAnimationAt demands; with either missing the object gets
    // its plain shape. The animation flags are passed as 0 because the stored ones were skipped
    // above.
    if (uAnimID != 0 && uSkinID != 0)
        SetSkinAndAnimationAt(uSkinID, uAnimID, 0, 0.0f, 0.0f);
    else
        SetShapeAt(uShapeID, 0.0f);
    if (!(xOrientation.Normalise() > 0.0f))
        xOrientation.SetIdentity();
    AddPositionSample(xPosition, xOrientation, CREATE_SAMPLE_TIME);
    return true;
}
