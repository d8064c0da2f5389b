#pragma once
// Tevra_Entity_Renderable: the client half of every entity that is drawn or has a place in the world.
//
// Its position and orientation follow the server's reports through its own interpolator; what the interpolator
// answers is worked out at most once per frame (keyed by the frame counter), so every reader in a frame sees the
// same place. Placed directly (SetPosAndOri), it stands there until the next report.
//
// Three independent reasons hide it: the entity itself, a hide message, the server. It is in the entity system's
// render list, and drawn each frame, exactly while none is set. It counts as moving from construction; a kind
// that cares about starting and stopping learns of changes through SetEntityCurrentlyMoving.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Client.h"

struct Tevra_ClassifiedList_ObjectNode;

class Tevra_LOS_Query;
class Tevra_LOS_Result;
class Tevra_PosAndOriInterpolator;

class Tevra_Entity_Renderable : public Tevra_Entity_Client
{
public:
    enum : u8
    {
        MOVE_FLAG_CURRENTLY_MOVING = 1u << 1, // m_bIsEntityCurrentlyMoving
        MOVE_FLAG_ALWAYS_MOVING = 1u << 2,    // counts as moving whatever its samples say (set by kinds)
    };
    enum : u8
    {
        HIDDEN_BY_SELF = 1u << 0,
        HIDDEN_BY_MESSAGE = 1u << 1, // engine messages 27 hide and 28 show
        HIDDEN_BY_SERVER = 1u << 2,  // engine message 51
    };

    Tevra_Entity_Renderable();
    ~Tevra_Entity_Renderable() override;

    // This frame's position and orientation (recomputed once per frame), or the ones set directly.
    virtual const Tevra_Vector_3& GetPosition();
    virtual const Tevra_Matrix& GetOrientation();
    // Places the entity: the interpolator restarts from this single place, velocity zero.
    virtual void SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    // Draws the entity; every kind supplies it.
    virtual void Render() = 0;
    // The line against the entity: a kind that can be hit writes the result (its GUID and the hit) only for a hit
    // nearer than the result's distance, and answers true. The base is never hit.
    virtual bool TestLineOfSight(const Tevra_LOS_Query& /*xQuery*/, Tevra_LOS_Result& /*rxResult*/) { return false; }
    // Told when the entity starts or stops moving; a kind that reacts stores the new state with
    // StoreCurrentlyMoving. The base does nothing.
    virtual void SetEntityCurrentlyMoving(bool /*bMoving*/) {}

    // This frame's velocity (zero without an interpolator or after a direct placement).
    Tevra_Vector_3 GetVelocity();
    Tevra_Vector_3 GetAngularVelocity() const;
    const Tevra_Vector_3& GetLastReportedPosition();
    const Tevra_Quat& GetLastReportedOrientationQuat() const;
    Tevra_Matrix GetLastReportedOrientationMatrix();

    // A report from the server at its time.
    void AddPositionSample(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation, f32 fServerTime);
    // Restarts the interpolator from a known motion.
    void SetPositionAndVelocity(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation,
                                const Tevra_Vector_3& xVelocity, f32 fTime);
    void SetTimeLagType(s32 iType);

    void SetHidden(bool bHidden) { SetHiddenReason(HIDDEN_BY_SELF, bHidden); }
    void SetHiddenByMessage(bool bHidden) { SetHiddenReason(HIDDEN_BY_MESSAGE, bHidden); }
    void SetHiddenByServer(bool bHidden) { SetHiddenReason(HIDDEN_BY_SERVER, bHidden); }
    u8 GetHiddenReasons() const { return m_uHiddenReasons; }
    bool IsHidden() const { return m_uHiddenReasons != 0; }

    bool IsEntityCurrentlyMoving() const { return (m_uMoveFlags & MOVE_FLAG_CURRENTLY_MOVING) != 0; }

    // The renderable with the GUID; none for 999.
    static Tevra_Entity_Renderable* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending);

protected:
    Tevra_PosAndOriInterpolator* GetInterpolator() const { return m_pxInterpolator; }
    void StoreCurrentlyMoving(bool bMoving) { SetMoveFlag(MOVE_FLAG_CURRENTLY_MOVING, bMoving); }
    void SetAlwaysMoving(bool bAlwaysMoving) { SetMoveFlag(MOVE_FLAG_ALWAYS_MOVING, bAlwaysMoving); }

private:
    friend struct Tevra_Entity_System_State;

    void SetHiddenReason(u8 uReason, bool bHidden);
    void SetMoveFlag(u8 uFlag, bool bSet);

    Tevra_PosAndOriInterpolator* m_pxInterpolator = nullptr;
    s32 m_iPositionFrame = -1;
    s32 m_iOrientationFrame = -1;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xVelocity;
    u8 m_uMoveFlags = MOVE_FLAG_CURRENTLY_MOVING;
    u8 m_uHiddenReasons = 0;
    Tevra_ClassifiedList_ObjectNode* m_pxRenderListNode = nullptr; // the entity system's render list keeps it
};
