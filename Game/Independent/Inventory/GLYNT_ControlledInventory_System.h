#pragma once
// Inventories. GLYNT_Inventory_System is the interface every inventory shares (the server's counts live in the
// server inventory). GLYNT_ControlledInventory_System belongs to a local player's controller: it owns real weapon
// objects in ten slots of three buckets, turns the player's control data into weapon selection and swaps, sends
// the owner's requests to the server and applies the server's answers and snapshots. GLYNT_AIInventory_System
// drives the weapons of an AI actor the same way and remembers its target and the time since it last attacked.
//
// The controller drives it through Update (once per frame, with the control data it filled) and learns about it
// through GLYNT_Inventory_Owner; the weapon change and each reload wait for the server's acknowledgement.

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/GLYNT_Inventory_Owner.h"
#include "Game/Independent/Inventory/GLYNT_Weapon.h"

class GLYNT_PlayerInfo;
class Tevra_Message;

class GLYNT_Inventory_System
{
public:
    explicit GLYNT_Inventory_System(Tevra_Guid uOwner) : m_uOwner(uOwner) {}
    virtual ~GLYNT_Inventory_System() = default;

    virtual void Reset() = 0;
    virtual u32 GetLoadedAmmo(bool bPrimary) const = 0;
    virtual u32 GetAmmoForCurrentWeapon() const = 0;
    virtual u32 GetAmmo(s32 eAmmoType) const = 0;
    virtual bool HandleMessage(Tevra_Message* pxMessage) = 0;
    virtual bool Has(s32 iKind, s32 iIndex) const = 0;
    virtual bool AddItem(s32 iKind, s32 iIndex, u32 uCount, bool bShowInHud) = 0;
    virtual bool AddWeapon(GLYNT_Weapon_Type eType, s32 iLoaded, bool bShowInHud)
    {
        return AddItem(GLYNT_INVENTORY_WEAPON, eType, 1, bShowInHud);
    }

    // The starting equipment through AddWeapon and AddItem (so every inventory can use it). Without a player
    // info: an M16, a Dashkov, five satchel charges and the detonator.
    void FillOutFromLoadout(const GLYNT_PlayerInfo* pxInfo);

    Tevra_Guid GetOwner() const { return m_uOwner; }
    u32 GetWeaponCount() const { return m_uWeaponCount; }

protected:
    Tevra_Guid m_uOwner;
    u32 m_uWeaponCount = 0;
};

class GLYNT_ControlledInventory_System : public GLYNT_Inventory_System
{
public:
    static constexpr u32 s_uMaxActualWeapons = 2;

    // Select kinds.
    enum : s32
    {
        SWAP_SLOT = 0,
        SWAP_TYPE = 1,
        SWAP_BINOCULARS = 2,
        SWAP_MOUNT = 3,
        SWAP_NEXT = 4,
        SWAP_PREVIOUS = 5,
        SWAP_QUICK = 6,
        SWAP_EMPTY_HANDS = 7,
        SWAP_TOGGLE_EMPTY_HANDS = 8,
    };

    // The owner is not owned; without one a neutral owner serves. fCreatorFactor: 1 for a local player, 0.5 AI.
    GLYNT_ControlledInventory_System(Tevra_Guid uOwner, GLYNT_Inventory_Owner* pxOwner, f32 fCreatorFactor = 1.0f);
    ~GLYNT_ControlledInventory_System() override;

    // ---- The shared interface ----
    void Reset() override;
    u32 GetLoadedAmmo(bool bPrimary) const override;
    u32 GetAmmoForCurrentWeapon() const override;
    u32 GetAmmo(s32 eAmmoType) const override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool Has(s32 iKind, s32 iIndex) const override;
    bool AddItem(s32 iKind, s32 iIndex, u32 uCount, bool bShowInHud) override;
    bool AddWeapon(GLYNT_Weapon_Type eType, s32 iLoaded, bool bShowInHud) override;

    // ---- Per frame ----
    virtual void Update(const GLYNT_WeaponControlData& xControl, f32 fFrameTime);
    virtual void OnAttackSent() {}

    // ---- Selection ----
    bool Select(s32 eKind, s32 iValue);
    void PerformSwap(bool bPickUpSwap);
    bool ToggleMount(u32 uFlags);
    void DestroyWeapon(GLYNT_Weapon* pxWeapon);
    void PickUpWeapon(GLYNT_Weapon_Type eType, u16 uRounds);
    bool IsSlotUsable(s32 iSlot, s32 iBucket) const;

    // ---- Ammunition and the server's handshakes ----
    // The count before; it drops by the amount, not below 0.
    u32 TakeAmmo(s32 eAmmoType, u32 uAmount);
    void SendReload(u16 uRounds);
    // bGuaranteed: the message keeps its place among the guaranteed ones this machine sends (the attack messages
    // with their doses and launches), instead of travelling in the faster unguaranteed bundle.
    void SendSimpleMessage(u16 uMessageId, u32 uValue, bool bGuaranteed = false);
    bool IsWaitingForChangeWeaponAck() const { return m_bWaitingForChangeWeaponAck; }
    u32 GetReloadAcksPending() const { return m_uReloadServerAcksPending; }

    // ---- Queries ----
    GLYNT_Weapon* GetCurrentWeapon() const { return m_pxCurrentWeapon; }
    GLYNT_Weapon* GetPendingWeapon() const { return m_pxPendingWeapon; }
    GLYNT_Weapon_Type GetCurrentWeaponType() const;
    s32 GetCurrentWeaponState() const;
    f32 GetCurrentWeaponZoom() const;
    bool IsCurrentWeaponZoomed() const;
    bool HoldsWeapon(GLYNT_Weapon_Type eType) const;
    GLYNT_Weapon* FindWeapon(GLYNT_Weapon_Type eType) const;
    bool FindWeaponPosition(const GLYNT_Weapon* pxWeapon, s32& riSlot, s32& riBucket) const;
    GLYNT_Weapon* GetWeapon(s32 iSlot, s32 iBucket) const;
    bool NeedsReload(bool bLowOnly) const;
    u32 GetHeldWeaponTypes(GLYNT_Weapon_Type& rePrimary, GLYNT_Weapon_Type& reSecondary,
                           GLYNT_Weapon_Type& reItem) const;
    s32 GetCurrentFireMode() const;
    u32 GetCurrentAmmoCount(bool bPrimary) const;
    s32 GetQuickSwapType() const { return m_eQuickSwapType; }
    s32 GetRememberedType() const { return m_eRememberedType; }
    u32 GetSpecialItemCount() const { return m_uSpecialItems; }
    const GLYNT_WeaponControlData& GetLastControlData() const { return m_xLastControlData; }
    // For the HUD and the controller entity (neutral answers without a current weapon).
    bool GetCurrentWeaponAim(bool& rbDrawing, f32& rfProgress) const;
    bool CurrentWeaponQuery(f32& rfProgress) const;
    bool GetCurrentWeaponZoomProgress(f32& rfProgress) const;
    bool IsCurrentWeaponAimAssistReady() const;
    bool GetCurrentWeaponControllerFlag() const;
    // 0, 1.0 or 2.5 by the fire record's aim-assist class.
    f32 GetCurrentWeaponAimAssistStrength() const;
    // The scope overlay shows while zoomed with a scoped weapon and exactly one camera view is active.
    bool IsScopeOverlayShown(u32 uActiveCameraViews) const;
    bool DoesPendingWeaponHaveSecondaryFire() const;
    bool AreCurrentAndPendingSlotted() const;
    bool IsCurrentWeaponUsedUp() const;

    // The weapon of that type uses the count when it counts itself as its ammunition.
    void UseThrownItem(GLYNT_Weapon_Type eType, u32 uCount);
    // Runs the current weapon's animation attack with the last control data.
    void GetCurrentWeaponTarget();

    // ---- The holder's spread ----
    f32 GetSpread() const { return m_fSpread; }
    void AddSpread(f32 fValue) { m_fSpread += fValue; }
    void MultiplySpread(f32 fFactor) { m_fSpread *= fFactor; }
    void UpdateSpread(f32 fFrameTime);

    // ---- The HUD weapon and the owner ----
    void PlayHUDWeaponAnimation(s32 iAnimation, bool bLoop);
    void SetHUDWeaponOverlay(bool bOn);
    GLYNT_Inventory_Owner& GetOwnerInterface() const { return *m_pxOwner; }

    // ---- The server's snapshot ----
    // Replaces the whole inventory with the snapshot's counts; false (and nothing changed) for a malformed one.
    bool ReadInventory(const u8* pData, u32 uSize);
    f32 GetLastSnapshotTime() const { return m_fLastSnapshotTime; }

private:
    void RemoveFromBucket(s32 iSlot, s32 iBucket);
    s32 GetPendingOrCurrentPosition(s32& riSlot, s32& riBucket) const;
    bool SelectStep(bool bForward);

    u32 m_auAmmosInventory[GLYNT_NUM_AMMOS] = {};
    GLYNT_Weapon* m_pxCurrentWeapon = nullptr;
    u32 m_uSpecialItems = 0;
    GLYNT_WeaponControlData m_xLastControlData;
    GLYNT_Weapon* m_pxPendingWeapon = nullptr;
    s32 m_eQuickSwapType = GLYNT_NUM_REAL_WEAPONS;
    u32 m_uReloadServerAcksPending = 0;
    s32 m_eRememberedType = GLYNT_NUM_REAL_WEAPONS;
    f32 m_fLastSnapshotTime = -1e30f;
    bool m_bWaitingForChangeWeaponAck = false;
    bool m_bFillingOut = false;
    f32 m_fCreatorFactor;
    f32 m_fSpread = 0.0f;
    GLYNT_Weapon* m_apxWeapons[GLYNT_WEAPON_SLOT_COUNT][GLYNT_WEAPON_SLOT_BUCKETS] = {};
    GLYNT_Inventory_Owner* m_pxOwner;
};

// An AI actor holds it as its AI inventory (GLYNT_ServerEntity_Actor::SetAIInventory), which hands it the
// inventory messages of the actor's machine.
class GLYNT_AIInventory_System : public GLYNT_ControlledInventory_System, public GLYNT_ActorInventory
{
public:
    static constexpr f32 NEVER = 1e30f;

    GLYNT_AIInventory_System(Tevra_Guid uOwner, GLYNT_Inventory_Owner* pxOwner)
        : GLYNT_ControlledInventory_System(uOwner, pxOwner, 0.5f)
    {
    }
    // What the actors' hooks create for an AI actor (the actor frees it with delete).
    static GLYNT_ActorInventory* Create(Tevra_Guid uOwner, GLYNT_Inventory_Owner* pxOwner)
    {
        return new GLYNT_AIInventory_System(uOwner, pxOwner);
    }

    void Update(const GLYNT_WeaponControlData& xControl, f32 fFrameTime) override;
    void OnAttackSent() override { m_fTimeSinceAttack = 0.0f; }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        return GLYNT_ControlledInventory_System::HandleMessage(pxMessage);
    }

    Tevra_Guid GetTarget() const { return m_uTarget; }
    f32 GetTimeSinceAttack() const { return m_fTimeSinceAttack; }

    // What its actor asks of it.
    s32 GetHeldWeaponType() const override { return GetCurrentWeapon() ? static_cast<s32>(GetCurrentWeaponType()) : -1; }
    s32 GetHeldWeaponState() const override { return GetCurrentWeapon() ? GetCurrentWeaponState() : -1; }
    Tevra_Guid GetTargetGuid() const override { return m_uTarget; }
    void ActOnControl(const GLYNT_WeaponControlData& rxControl, f32 fFrameTime) override { Update(rxControl, fFrameTime); }
    bool ReadSnapshot(const u8* pData, u32 uSize) override { return ReadInventory(pData, uSize); }

    // The AI's weapon use; r is a uniform random value in [0, 1).
    static f32 GetReactionDelay(f32 fRandom) { return (fRandom + 1.0f) * 0.75f; }
    f32 GetBurstDelay(bool bFirst, f32 fRandom) const;
    static f32 GetShortDelay(f32 fRandom) { return 0.1f + 0.05f * fRandom; }
    // Whether the AI may stab (weapons 30..32): the target within 1.5 m horizontally and between 0.8 m above and
    // 1 m below; rbLow asks for the low stab.
    bool CheckMelee(const Tevra_Vector_3& xSelf, const Tevra_Vector_3& xTarget, u32 uRandom, bool& rbLow) const;
    bool IsNotReloading() const;
    bool IsHoldingAK47() const { return GetCurrentWeaponType() == GLYNT_WEAPON_AK47; }

private:
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    f32 m_fTimeSinceAttack = NEVER;
};
