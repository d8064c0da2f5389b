/*
 * Mirrors the host's armoury on a client and offers it to the local players as something to use.
 * The create message fills the whole weapon table, and each loadout message after it only marks
 * more entries. The nested use target holds no state of its own: its queries go back to the
 * armoury's position, health and interaction test. Heights are subtracted throughout because y
 * points down.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ClientEntity_Armoury.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectClientCreate.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_Armoury, GLYNT_ClientEntity_Armoury::LIST_LOG2_BUCKETS> s_xClientArmouries;
} // namespace

GLYNT_ClientEntity_Armoury::GLYNT_ClientEntity_Armoury() : GLYNT_ClientEntity_StaticObject(GLYNTEntityClass_Armoury)
{
    // Only an armoury that really entered the list sets m_bListed. One whose guid is already there
    // stays out, and its destructor then leaves the list alone.
    if (TEVRA_VERIFY(!s_xClientArmouries.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientArmouries.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_Armoury::~GLYNT_ClientEntity_Armoury()
{
    if (m_bListed)
        s_xClientArmouries.Remove(this);
}

GLYNT_ClientEntity_Armoury* GLYNT_ClientEntity_Armoury::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientArmouries.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ClientEntity_Armoury>& GLYNT_ClientEntity_Armoury::GetList()
{
    return s_xClientArmouries.GetList();
}

Tevra_Entity_Client* GLYNT_ClientEntity_Armoury::CreateFromMessage(Tevra_Message* pxMessage)
{
    return GLYNT_StaticObjectClientCreate::Create<GLYNT_ClientEntity_Armoury>(pxMessage, GLYNTEntityClass_Armoury, "armoury create message of another kind", "armoury create data of the wrong size", {GLYNT_Armoury_CreateData::SIZE});
}

bool GLYNT_ClientEntity_Armoury::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId == GLYNT_MSG_ARMOURY_TAKEWEAPONS)
    {
        GLYNT_Armoury_TakeWeaponsData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "armoury loadout of the wrong size"), true;
        // Apply only sets entries to 1, so the same loadout received twice changes nothing the
        // second time.
        xData.Apply(m_aucWeapons);
        return true;
    }
    // The create message is kept from the static object's handler, which reads only its own
    // 76-byte part and would refuse the armoury's 84 bytes as the wrong size.
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    if (uId == TEVRA_MSG_CLIENTUPDATE)
        return true;
    GLYNT_Armoury_CreateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "armoury create data of the wrong size"), true;
    ApplyCreateData(xData.m_xStatic, pxMessage->GetSentTime());
    GLYNT_ArmouryTable::FromWords(xData.m_auWords, m_aucWeapons);
    return true;
}

f32* GLYNT_ClientEntity_Armoury::GetMessageTimeStamp(u16 uMessageId)
{
    // A loadout is never undone, so its order does not matter: it has no stamp.
    return uMessageId == GLYNT_MSG_ARMOURY_TAKEWEAPONS ? nullptr
                                                      : GLYNT_ClientEntity_StaticObject::GetMessageTimeStamp(uMessageId);
}

GLYNT_ClientEntity_PhysicalObject::eInteraction
GLYNT_ClientEntity_Armoury::GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance)
{
    if (GetHiddenReasons() & HIDDEN_BY_SELF)
        return 0;
    const Tevra_Vector_3& xOrigin = GetPosition();
    Tevra_Vector_3 xToAim = Tevra_Vector_3(xOrigin.x, xOrigin.y - AIM_RISE, xOrigin.z) - xEye;
    const f32 fDistance = std::sqrt(xToAim.DotProduct(xToAim));
    // At distance 0 there is no direction to normalise. The vector stays zero and fails the view
    // test below, but the 1 m rule still accepts the armoury.
    if (fDistance > 0.0f)
        xToAim = xToAim * (1.0f / fDistance);
    if (fDistance > USE_REACH || fDistance > rfBestDistance)
        return 0;
    // The dot product is the cosine of the angle only if xView has unit length. At 3 m a dot of
    // 0.8 passes the 0.707 limit and 0.6 does not; at 0.9 m both pass.
    if (!(xView.DotProduct(xToAim) > USE_CONE_DOT) && !(fDistance < USE_ANYWAY_DISTANCE))
        return 0;
    // Written only on success, so an armoury that offers nothing leaves the distance of an earlier
    // candidate standing.
    rfBestDistance = fDistance;
    return GLYNT_UseTarget::USE_SELECT;
}

s32 GLYNT_ClientEntity_Armoury::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                          u32& ruSecondColour, f32& rfScale, bool& rbRevive, f32& rfDamage)
{
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - PROMPT_RISE, xPosition.z);
    ruColour = 0xFFFFFFFFu;
    ruSecondColour = 0xFFFFFFFFu;
    rfScale = 0.5f;
    rfDamage = 0.0f;
    rbRevive = false;
    return static_cast<s32>(PROMPT_SPRITE);
}

// The 0 given for an invalid type reads the same as "offered", so the answer cannot serve as a
// check of the type.
u8 GLYNT_ClientEntity_Armoury::GetWeaponFlag(s32 iWeapon) const
{
    if (!TEVRA_VERIFY(iWeapon >= 0 && iWeapon < static_cast<s32>(GLYNT_ArmouryTable::NUM_WEAPONS), "Invalid weapon"))
        return 0;
    return m_aucWeapons[iWeapon];
}

bool GLYNT_ClientEntity_Armoury::IsEmpty() const
{
    // Type 0 counts here too: Apply never marks it, but the words of a create message can.
    for (u8 ucFlag : m_aucWeapons)
        if (ucFlag != 0)
            return false;
    return true;
}

// Broken armouries stay in the world with health 0, so health is tested as well as pending
// destruction.
bool GLYNT_ClientEntity_Armoury::UseTarget::IsUsable() const
{
    return m_rxArmoury.GetHealth() > 0.0f && !m_rxArmoury.IsDestroyPending();
}

// The locker's space up to the aim point: the aim need only cross it.
bool GLYNT_ClientEntity_Armoury::UseTarget::GetUseBox(Tevra_BoundingBox& rxBox) const
{
    // With the origin at y 10 the middle is 8.8 and the box runs from 7.6 to 10, so the aim point
    // is its centre. Sideways it reaches 0.6 m each way from the origin.
    const Tevra_Vector_3& xAt = m_rxArmoury.GetPosition();
    const f32 fMidY = xAt.y - AIM_RISE;
    rxBox = Tevra_BoundingBox(xAt.x - USE_BOX_HALF_SIZE, xAt.x + USE_BOX_HALF_SIZE, fMidY - AIM_RISE,
                              xAt.y, xAt.z - USE_BOX_HALF_SIZE, xAt.z + USE_BOX_HALF_SIZE);
    return true;
}
