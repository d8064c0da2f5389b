#pragma once
// GLYNT_ClientEntity_Armoury (classification 0x801D): the client half of an armoury. It shows the locker as a
// static object, keeps the table of weapons it still offers (GLYNT_ArmouryTable) for the HUD's armoury list, and
// is a use target of the local players.
//
// Messages from the host:
//   GLYNT_MSG_CLIENTCREATE (84 bytes)          the static object's create data, then the table's two bit words;
//                                              another size is refused with a report
//   TEVRA_MSG_CLIENTUPDATE                     taken, without effect (the armoury stands still)
//   GLYNT_MSG_ARMOURY_TAKEWEAPONS (12 bytes)   a loadout taken: its weapons are offered no more
// Others go to the static object.
//
// The use query: a hidden armoury offers nothing. The eye aims at the point 1.2 m above the armoury's origin;
// within 3.5 m and nearer than the best so far it offers use action 6 (and becomes the best) when the view lies
// within about 45 degrees of that point, or whatever the view when the eye is within 1 m of it.

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ArmouryRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Independent/Core/Tevra_HashedList.h"

class GLYNT_ClientEntity_Armoury : public GLYNT_ClientEntity_StaticObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 3;
    static constexpr s32 MAP_ICON = 11;
    static constexpr f32 AIM_RISE = 1.2f;
    static constexpr f32 USE_REACH = 3.5f;
    static constexpr f32 USE_ANYWAY_DISTANCE = 1.0f;
    static constexpr f32 USE_CONE_DOT = 0.707106f;
    static constexpr u32 PROMPT_SPRITE = 0xB3F4523D;
    static constexpr f32 PROMPT_RISE = 1.25f;
    static constexpr f32 USE_BOX_HALF_SIZE = 0.6f;

    GLYNT_ClientEntity_Armoury();
    ~GLYNT_ClientEntity_Armoury() override;

    // The client creation hook's maker for classification 0x801D: the create message must be GLYNT_MSG_CLIENTCREATE
    // of an armoury (else refused with a report, nothing made); the new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    eInteraction GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance) override;
    // The use prompt above the armoury, drawn at its depth.
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;
    s32 GetMapIcon() const override { return MAP_ICON; }
    f32* GetMessageTimeStamp(u16 uMessageId) override;

    // The table's entry for types 0..48 (1: not offered); another type asserts "Invalid weapon" and answers 0.
    u8 GetWeaponFlag(s32 iWeapon) const;
    // Whether every weapon is still offered.
    bool IsEmpty() const;

    static GLYNT_ClientEntity_Armoury* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ClientEntity_Armoury>& GetList();

private:
    // What the aim manager sees of the armoury.
    class UseTarget : public GLYNT_UseTarget
    {
    public:
        explicit UseTarget(GLYNT_ClientEntity_Armoury& rxArmoury)
            : GLYNT_UseTarget(CATEGORY_ARMOURY), m_rxArmoury(rxArmoury)
        {
        }
        Tevra_Guid GetUseGuid() const override { return m_rxArmoury.GetGuid(); }
        s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) override
        {
            return m_rxArmoury.GetInteraction(xCamera, xForward, rfBestDistance);
        }
        bool IsUsable() const override;
        bool GetUseBox(Tevra_BoundingBox& rxBox) const override;

    private:
        GLYNT_ClientEntity_Armoury& m_rxArmoury;
    };

    u8 m_aucWeapons[GLYNT_ArmouryTable::NUM_WEAPONS] = {};
    bool m_bListed = false;
    UseTarget m_xUseTarget{*this};
};
