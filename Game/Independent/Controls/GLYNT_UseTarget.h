#pragma once
// GLYNT_UseTarget: a client entity that a local player can act on (a vehicle to board, an armoury, a surveillance
// camera to look through, a pickup, a body to search). Each registers itself under its category while it lives;
// the player's aim manager visits them, category by category in a fixed order, to find what the crosshair is on.
// The entity answers the use query and gives the shape the aim is tested against; the manager does the test.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_CameraView;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

class GLYNT_UseTarget
{
public:
    // In the order they are searched.
    enum eCategory : u32
    {
        CATEGORY_VEHICLE = 0,
        CATEGORY_ARMOURY = 1,
        CATEGORY_SURVEILLANCE_CAMERA = 2,
        CATEGORY_PICKUP = 3,
        CATEGORY_BODY = 4,
        NUM_CATEGORIES = 5,
    };

    // Use kinds the controller acts on.
    enum eUseKind : s32
    {
        USE_NONE = 0,
        USE_SELECT = 6,          // an armoury: the HUD opens its list
        USE_WATCH_CAMERA = 10,   // look through a surveillance camera
        USE_WEAPON_PICKUP = 11,  // take or swap a weapon
        USE_SERVER_PICKUP = 13,  // the server player uses the pickup
        USE_HUMAN = 14,          // the server player acts on a human
        USE_SERVER_PICKUP_B = 15,
    };

    explicit GLYNT_UseTarget(eCategory eWhich);
    virtual ~GLYNT_UseTarget();
    GLYNT_UseTarget(const GLYNT_UseTarget&) = delete;
    GLYNT_UseTarget& operator=(const GLYNT_UseTarget&) = delete;

    virtual Tevra_Guid GetUseGuid() const = 0;
    // 0, or the kind of use offered to a player at the camera looking along the forward vector; it may lower the
    // best distance.
    virtual s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) = 0;
    // Alive and available: a destroyed armoury or a taken pickup offers nothing.
    virtual bool IsUsable() const { return true; }
    // The world box the aim must cross (vehicles, armouries, pickups; for a camera, the sphere around it). False:
    // no box, so no test.
    virtual bool GetUseBox(Tevra_BoundingBox& rxBox) const = 0;
    // A weapon pickup is aimed at from the camera towards its centre.
    virtual bool IsWeaponPickup() const { return false; }
    // A body: the line from the camera must meet it.
    virtual bool TestUseLine(const Tevra_LOS_Query& /*xQuery*/, Tevra_LOS_Result& /*rxResult*/) { return false; }

    // A weapon pickup (kind 7 holding its item): the weapon type and its ammunition word.
    virtual bool GetPickupWeapon(s32& /*riWeaponType*/, u16& /*rusAmmo*/) const { return false; }
    // The player took it.
    virtual void SetTaken() {}
    // The player swapped his weapon for it: the pickup now holds the old one.
    virtual void TakeSwappedWeapon(s32 /*iWeaponType*/, s32 /*iLoadedAmmo*/) {}

    // A surveillance camera's view, which a player may look through.
    virtual const GLYNT_CameraView* GetCameraView() const { return nullptr; }

    eCategory GetCategory() const { return m_eCategory; }
    // The registered targets of a category, first to last.
    static GLYNT_UseTarget* GetFirst(eCategory eWhich);
    GLYNT_UseTarget* GetNext() const { return m_pxNext; }
    static GLYNT_UseTarget* FindByGuid(Tevra_Guid uGuid);

private:
    eCategory m_eCategory;
    GLYNT_UseTarget* m_pxPrevious;
    GLYNT_UseTarget* m_pxNext;
};
