#pragma once
// GLYNT_ClientEntity_Pickup (classification 0x8012): the client half of a pickup. It draws the item, follows the
// position its server half sends while the item settles, offers the use action of usable items, feeds the HUD
// map and prompt, and plays the item's take sound when the host says a player took it. A flag ball lights its
// surroundings with a dynamic light above it while it lies there.
//
// Messages from the host (records in GLYNT_PickupRecords.h; the wrong size is refused with a report):
//   GLYNT_MSG_CLIENTCREATE (84 bytes)   the static object's create data, item type, lifetime
//   TEVRA_MSG_CLIENTUPDATE (12 bytes)   a position sample
//   TEVRA_MSG_PICKUP_COLLECT (12 bytes) taken: the item's take sound (none when nobody took it)
//   GLYNT_MSG_PICKUP_DISABLEUSE         the item can no longer be used
//   GLYNT_MSG_PICKUP_SWAPPED (4 bytes)  the model becomes that weapon's, and a weapon pickup may be used again
// Others go to the static object.
//
// A usable item (a weapon, the notebook, the bomb) is a use target of the local players while it lies there: the
// aim manager asks its use action and tests the aim against the box of the item and the space above it. A weapon
// pickup learns its weapon from the host's notice (GLYNT_MSG_PICKUP_SWAPPED), sent after its create message and
// after every swap: the model alone does not tell, most weapons share it.

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupItems.h"

struct Tevra_Photon;

class GLYNT_ClientEntity_Pickup : public GLYNT_ClientEntity_StaticObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 5;
    static constexpr u32 PROMPT_SPRITE = 0x095A84A3;
    static constexpr f32 USE_DISTANCE = 1.8f;
    static constexpr f32 USE_CONE_COS = 0.707106f;
    static constexpr f32 NEVER_EXPIRES_LIFE = 666.0f;
    static constexpr f32 USE_BOX_HALF_WIDTH = 0.5f;
    static constexpr f32 USE_BOX_HEIGHT = 1.2f;

    GLYNT_ClientEntity_Pickup();
    ~GLYNT_ClientEntity_Pickup() override;

    // The client creation hook's maker for classification 0x8012: the create message must be
    // GLYNT_MSG_CLIENTCREATE of a pickup; the new half is handed the message. None when it is not.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    s32 GetMapIcon() const override;
    eInteraction GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance) override;
    // The prompt sprite above the item (none for a flag at its base): fraction of its life gone in rfDamage.
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;

    bool IsUsable() const;
    s32 GetItemType() const { return m_iItemType; }
    s32 GetTeam() const { return GLYNT_PickupItems::GetTeam(m_iItemType); }
    bool NeverExpires() const { return m_fCreationLifetime == GLYNT_PICKUP_NEVER_EXPIRES; }
    // Seconds of life left at the present server time, and the life it was created with (666 for both when it
    // never expires).
    f32 GetRemainingLife() const;
    f32 GetTotalLife() const;
    // A weapon pickup's weapon, once the host has named it.
    bool GetWeaponType(u32& ruWeaponType) const;

    static GLYNT_ClientEntity_Pickup* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ClientEntity_Pickup>& GetList();

protected:
    // A one-shot at the pickup's place.
    virtual void PlayTakeSound(u32 uSoundID);

private:
    // What the aim manager sees of the pickup.
    class UseTarget : public GLYNT_UseTarget
    {
    public:
        explicit UseTarget(GLYNT_ClientEntity_Pickup& rxPickup)
            : GLYNT_UseTarget(CATEGORY_PICKUP), m_rxPickup(rxPickup)
        {
        }
        Tevra_Guid GetUseGuid() const override;
        s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) override;
        bool IsUsable() const override;
        bool GetUseBox(Tevra_BoundingBox& rxBox) const override;
        bool IsWeaponPickup() const override;
        bool GetPickupWeapon(s32& riWeaponType, u16& rusAmmo) const override;
        void SetTaken() override;
        void TakeSwappedWeapon(s32 iWeaponType, s32 iLoadedAmmo) override;

    private:
        GLYNT_ClientEntity_Pickup& m_rxPickup;
    };

    bool HandlePickupMessage(Tevra_Message& rxMessage);
    // The item and its light (flag balls).
    void SetItemType(s32 iItemType);
    void ReleaseLight();

    f32 m_fDisableUseTimeStamp = 0.0f;
    f32 m_fSetWeaponTimeStamp = 0.0f;
    s32 m_iItemType = GLYNT_PICKUPITEM_MEDKIT;
    f32 m_fCreationTime = 0.0f;
    f32 m_fCreationLifetime = 0.0f;
    bool m_bUsable = true;
    Tevra_Photon* m_pxLight = nullptr;
    bool m_bListed = false;
    u32 m_uWeaponType = 0;
    bool m_bWeaponKnown = false;
    UseTarget m_xUseTarget{*this};
};
