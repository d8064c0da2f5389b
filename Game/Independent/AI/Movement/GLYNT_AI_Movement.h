#pragma once
// GLYNT_AI_Movement: the AI's hand on its actor's body. Behaviours and the free-AI layer ask it to face a heading,
// take an orientation, look at a point, crouch or take a pose; once a frame it turns the actor's dynamic object
// towards the strongest request at a bounded rate, and refuses orientations and positions that would push into a
// player. Every AI system owns one, of the kind that fits its owner's classification (human, gun turret,
// helicopter, boat, wheeled vehicle).
//
// Angles are radians: pitch (about x), yaw (about the vertical axis), roll (about z).

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_System;
class GLYNT_ServerEntity_Actor;
class Tevra_Chunk_Stream;
class Tevra_Dynamic_Object;

// The orientation requests of a frame; a stronger one replaces a weaker one, never the other way round.
enum eGLYNT_AI_LookRequest : u32
{
    GLYNTAILook_None = 0,
    GLYNTAILook_Heading = 1,
    GLYNTAILook_Orientation = 2,
    GLYNTAILook_LookAt = 3,
    GLYNTAILook_TurretStraightAhead = 4,
    GLYNTAILook_OrientationMatrix = 5,
};

class GLYNT_AI_Movement
{
public:
    // Bits of the movement flags (saved).
    static constexpr u32 FLAG_CONVOY_MEMBER = 1u << 0;
    static constexpr u32 FLAG_GROUND_FOLLOWING = 1u << 1;
    static constexpr u32 FLAG_ON_LINK = 1u << 2;
    static constexpr u32 KNOWN_FLAGS = FLAG_CONVOY_MEMBER | FLAG_GROUND_FOLLOWING | FLAG_ON_LINK;

    static constexpr u32 BASE_SAVE_BYTES = 8;
    static constexpr u32 NO_POSE = 3;
    // The owner's box is grown by this on every side before it is tested against the players.
    static constexpr f32 PLAYER_CLEARANCE = 0.2f;

    // The owner is the actor whose AI system is the parent; the parent is kept for those who ask for it.
    GLYNT_AI_Movement(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner);
    virtual ~GLYNT_AI_Movement() = default;
    GLYNT_AI_Movement(const GLYNT_AI_Movement&) = delete;
    GLYNT_AI_Movement& operator=(const GLYNT_AI_Movement&) = delete;

    // ---- Saved data: the pose scale and the movement flags, then each kind's own ----
    virtual void Save(Tevra_Chunk_Stream& rxCursor) const;
    virtual u32 GetSaveSize() const { return BASE_SAVE_BYTES; }
    // False when the data is short or holds a value outside its range (nothing is taken then).
    virtual bool Load(Tevra_Chunk_Stream& rxCursor);

    // ---- The frame ----
    virtual void Update();

    // ---- The body as seen in the reference (parent) orientation ----
    virtual void GetOrientationInParent(Tevra_Matrix& rxOrientation) const;
    virtual f32 GetHeadingInParent() const;
    virtual bool IsInFront(const Tevra_Vector_3& xPoint) const;

    // ---- What each kind answers ----
    virtual bool IsVehicleMovement() const { return true; }
    virtual void SetCrouched(bool /*bCrouched*/) {}
    virtual bool IsCrouched() const { return false; }
    virtual void SetLook(u32 /*uMode*/, const Tevra_Vector_3& /*xDirection*/) {}
    virtual bool GetLook(u32& /*ruMode*/, Tevra_Vector_3& /*rxDirection*/) const { return false; }
    virtual void SetPoseAnimation(u32 /*uAnimation*/) {}
    virtual u32 GetPoseAnimation() const { return 0; }
    virtual void SetPose(u32 /*uPose*/) {}
    virtual u32 GetPose() const { return NO_POSE; }
    virtual void SetLookUpPose() {}
    virtual void ClearPose() {}
    virtual void SetAlign(bool /*bAlign*/) {}
    virtual bool GetAlign() const { return false; }
    virtual bool IsOnLink() const { return false; }
    virtual void SetOnLink(bool /*bOnLink*/) {}
    virtual bool IsAirborne() const { return false; }
    virtual void SetGroundFollowing(bool bOn);
    virtual bool IsGroundFollowing() const { return (m_uMovementFlags & FLAG_GROUND_FOLLOWING) != 0; }
    virtual void SetDriveOption(bool /*bOn*/) {}
    virtual bool GetDriveOption() const { return false; }
    // Whether the owner may stand at the position (with the orientation, or its axis-aligned box without one)
    // without overlapping a player.
    virtual bool CanOccupy(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation) const;
    virtual bool CanUpdate() const { return true; }
    // Turns the current angles towards the target; true once they arrived.
    virtual bool TurnTowards(const Tevra_Euler_3& xTarget, bool bInstantly);

    // ---- Requests of this frame ----
    void SetHeading(f32 fYaw);
    void SetOrientation(const Tevra_Quat& xOrientation);
    void LookAt(const Tevra_Vector_3& xPoint);
    void FaceStraightAhead();
    void SetOrientationMatrix(const Tevra_Matrix& xOrientation);
    void SetParentOrientation(const Tevra_Matrix& xOrientation);
    void SetRequestedSpeed(f32 fSpeed) { m_fRequestedSpeed = fSpeed; }
    f32 GetRequestedSpeed() const { return m_fRequestedSpeed; }

    // Moves the owner there unless a player or (for a convoy member) another member is in the way; a refused
    // move leaves it where it was, sets the blocked flag and answers false.
    bool MoveTo(const Tevra_Vector_3& xPosition);
    // Turns the owner's body; an owner with rotated boxes keeps its orientation when that would hit a player.
    void Rotate(const Tevra_Matrix& xOrientation);

    // ---- State ----
    Tevra_Dynamic_Object* GetDynamicObject() const;
    GLYNT_AI_System* GetParentSystem() const { return m_pxParentSystem; }
    GLYNT_ServerEntity_Actor* GetOwner() const { return m_pxOwner; }
    Tevra_Vector_3 GetPosition() const;
    Tevra_Matrix GetOrientation() const;
    bool IsAimed() const { return m_bAimed != 0; }
    // Where the owner's weapon points: the forward axis of the orientation the last update turned it to (+z before
    // the first). The actor fires along it.
    const Tevra_Vector_3& GetAimDirection() const { return m_xAimDirection; }
    bool IsMoveBlocked() const { return m_bMoveBlocked != 0; }
    u32 GetLookRequest() const { return m_eLookRequest; }
    const Tevra_Euler_3& GetCurrentAngles() const { return m_xCurrentAngles; }
    u32 GetMovementFlags() const { return m_uMovementFlags; }
    void SetConvoyMember(bool bMember);
    bool IsConvoyMember() const { return (m_uMovementFlags & FLAG_CONVOY_MEMBER) != 0; }
    // Bit 2 is written by the scripted-scene movement behaviour at every update.
    void SetOnLinkFlag(bool bOn);
    f32 GetPoseScale() const { return m_fPoseScale; }
    void SetPoseScale(f32 fScale) { m_fPoseScale = fScale; }
    f32 GetTimeStill() const { return m_fTimeStill; }
    // Free AI's step of the movement object: free AI turns the body itself, so the root update first takes the
    // body's present orientation and then turns on from there by this frame's look request.
    void UpdateFromBody()
    {
        m_bCaptureOrientation = 1;
        GLYNT_AI_Movement::Update();
    }

protected:
    // The saved words of the root, read whole before any is taken.
    struct BaseWords
    {
        f32 m_fPoseScale = 1.0f;
        u32 m_uMovementFlags = 0;
    };
    static bool ReadBaseWords(Tevra_Chunk_Stream& rxCursor, BaseWords& rxWords);
    void ApplyBaseWords(const BaseWords& xWords);
    // One little-endian word; false when the cursor has no more (a float must also be finite).
    static bool ReadWord(Tevra_Chunk_Stream& rxCursor, u32& ruValue);
    static bool ReadFloat(Tevra_Chunk_Stream& rxCursor, f32& rfValue);

    void Raise(eGLYNT_AI_LookRequest eRequest);
    // The shorter signed way from one angle to another, in (-pi, pi].
    static f32 AngleDifference(f32 fFrom, f32 fTo);
    // The owner's box at a position, grown by the player clearance, turned when an orientation is given.
    bool OverlapsPlayer(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation) const;

    GLYNT_AI_System* m_pxParentSystem = nullptr;
    GLYNT_ServerEntity_Actor* m_pxOwner = nullptr;
    f32 m_fRequestedYaw = 0.0f;
    f32 m_fRequestedSpeed = 0.0f;
    u32 m_eLookRequest = GLYNTAILook_None;
    u8 m_bAimed = 0;
    u8 m_bCaptureOrientation = 1;
    u8 m_bHasParentOrientation = 0;
    u8 m_bMoveBlocked = 0;
    u32 m_uMovementFlags = 0;
    Tevra_Euler_3 m_xCurrentAngles;
    Tevra_Quat m_xRequestedOrientation;
    Tevra_Vector_3 m_xLookAtPoint;
    Tevra_Vector_3 m_xAimDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    Tevra_Matrix m_xReferenceOrientation;
    f32 m_fPoseScale = 1.0f;
    f32 m_fTimeStill = 0.0f;
    Tevra_Vector_3 m_xLastPosition;
};

// The movement of an NPC: it stores the look, pose and on-link requests for the NPC to read, runs a short look
// behaviour (towards the nearest NPC or player), hands the NPC its forward speed and posture.
class GLYNT_AI_Movement_Human : public GLYNT_AI_Movement
{
public:
    static constexpr u32 HUMAN_SAVE_BYTES = 36;
    static constexpr u32 HUMAN_FLAG_LOOK_UP_POSE = 1u << 0;
    static constexpr u32 HUMAN_FLAG_CROUCHED = 1u << 1;
    static constexpr u32 HUMAN_FLAG_ON_LINK = 1u << 2;
    static constexpr u32 KNOWN_HUMAN_FLAGS = HUMAN_FLAG_LOOK_UP_POSE | HUMAN_FLAG_CROUCHED | HUMAN_FLAG_ON_LINK;
    static constexpr u32 LOOK_MODE_UP = 6;
    static constexpr u32 MAX_LOOK_MODE = 6;

    enum eLookBehaviour : u32
    {
        LOOK_BEHAVIOUR_NONE = 0,
        LOOK_BEHAVIOUR_NEAREST_NPC = 1,
        LOOK_BEHAVIOUR_NEAREST_PLAYER = 2,
        NUM_LOOK_BEHAVIOURS = 3,
    };

    using GLYNT_AI_Movement::GLYNT_AI_Movement;

    void Save(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetSaveSize() const override { return BASE_SAVE_BYTES + HUMAN_SAVE_BYTES; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override;
    void Update() override;
    bool IsVehicleMovement() const override { return false; }
    void SetCrouched(bool bCrouched) override;
    bool IsCrouched() const override { return (m_uHumanFlags & HUMAN_FLAG_CROUCHED) != 0; }
    void SetLook(u32 uMode, const Tevra_Vector_3& xDirection) override;
    bool GetLook(u32& ruMode, Tevra_Vector_3& rxDirection) const override;
    void SetPoseAnimation(u32 uAnimation) override;
    u32 GetPoseAnimation() const override { return m_uPoseAnimation; }
    void SetPose(u32 uPose) override;
    u32 GetPose() const override { return m_uPose; }
    void SetLookUpPose() override;
    void ClearPose() override;
    bool IsOnLink() const override { return (m_uHumanFlags & HUMAN_FLAG_ON_LINK) != 0; }
    void SetOnLink(bool bOnLink) override;

    void SetLookBehaviour(u32 uBehaviour, f32 fSeconds);
    u32 GetLookBehaviour() const { return m_uLookBehaviour; }
    f32 GetLookBehaviourTime() const { return m_fLookBehaviourTime; }

private:
    // The nearest living NPC other than the owner, or the nearest living player; false when there is none.
    bool FindLookBehaviourTarget(Tevra_Vector_3& rxPoint) const;

    u32 m_uLookMode = 0;
    Tevra_Vector_3 m_xLookDirection;
    u32 m_uPoseAnimation = 0;
    u32 m_uPose = NO_POSE;
    u32 m_uLookBehaviour = LOOK_BEHAVIOUR_NONE;
    f32 m_fLookBehaviourTime = 0.0f;
    u32 m_uHumanFlags = 0;
};

// The movement of a gun turret: it turns the turret's own yaw and pitch within their limits, and only while an AI
// gunner that is alive and ready (not interrupted of late), or a player, sits in seat 0.
class GLYNT_AI_Movement_Turret : public GLYNT_AI_Movement
{
public:
    static constexpr f32 TURN_RATE = 3.0f;     // radians a second
    static constexpr f32 PIVOT_HEIGHT = 1.0f;  // aimed from this far above the turret's position
    static constexpr f32 CLAMP_TOLERANCE = 0.1f;

    using GLYNT_AI_Movement::GLYNT_AI_Movement;

    void GetOrientationInParent(Tevra_Matrix& rxOrientation) const override;
    f32 GetHeadingInParent() const override;
    bool IsInFront(const Tevra_Vector_3& /*xPoint*/) const override { return true; }
    bool CanUpdate() const override;
    bool TurnTowards(const Tevra_Euler_3& xTarget, bool bInstantly) override;

    // Turns the turret towards a point (from its pivot) by at most the rate; true once it is there.
    bool FaceTarget(const Tevra_Vector_3& xPosition, f32 fRate);
    // Turns the turret towards a world direction by at most the rate, within its limits; true once it is there
    // and no limit held it back.
    bool TurnTowards(const Tevra_Vector_3& xDirection, f32 fRate);

private:
    bool GunnerMayTurn() const;
};

// The base of the vehicles: each angle is driven by an angular velocity that follows the angle still to turn.
class GLYNT_AI_Movement_Vehicle : public GLYNT_AI_Movement
{
public:
    static constexpr u32 VEHICLE_SAVE_BYTES = 12;
    static constexpr f32 REACHED_TOLERANCE = 0.1f;

    GLYNT_AI_Movement_Vehicle(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner, f32 fTurnGain,
                              f32 fTurnAcceleration);

    void Save(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetSaveSize() const override { return BASE_SAVE_BYTES + VEHICLE_SAVE_BYTES; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override;
    bool CanOccupy(const Tevra_Vector_3& /*xPosition*/, const Tevra_Matrix* /*pxOrientation*/) const override
    {
        return true;
    }
    bool TurnTowards(const Tevra_Euler_3& xTarget, bool bInstantly) override;

    const Tevra_Vector_3& GetAngularVelocity() const { return m_xAngularVelocity; }
    f32 GetTurnGain() const { return m_fTurnGain; }
    f32 GetTurnAcceleration() const { return m_fTurnAcceleration; }

protected:
    static bool ReadVehicleWords(Tevra_Chunk_Stream& rxCursor, BaseWords& rxBase, Tevra_Vector_3& rxAngularVelocity);

    Tevra_Vector_3 m_xAngularVelocity;
    f32 m_fTurnGain;
    f32 m_fTurnAcceleration;
};

class GLYNT_AI_Movement_Helicopter : public GLYNT_AI_Movement_Vehicle
{
public:
    static constexpr u32 HELICOPTER_SAVE_BYTES = 4;

    GLYNT_AI_Movement_Helicopter(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner);

    void Save(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetSaveSize() const override { return GLYNT_AI_Movement_Vehicle::GetSaveSize() + HELICOPTER_SAVE_BYTES; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override;
    void SetAlign(bool bAlign) override { m_bAlign = bAlign; }
    bool GetAlign() const override { return m_bAlign; }
    bool IsAirborne() const override { return true; }

private:
    bool m_bAlign = true;
};

class GLYNT_AI_Movement_Boat : public GLYNT_AI_Movement_Vehicle
{
public:
    static constexpr s32 FAST_BOAT_TYPE = 2;

    // A boat of boat type 2 turns five times as eagerly.
    GLYNT_AI_Movement_Boat(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner, s32 iBoatType = 0);
};

class GLYNT_AI_Movement_WheeledVehicle : public GLYNT_AI_Movement_Vehicle
{
public:
    GLYNT_AI_Movement_WheeledVehicle(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner);

    // The vehicle reads the drive option every update to choose its drive state.
    void SetDriveOption(bool bOn) override { m_bDriveOption = bOn; }
    bool GetDriveOption() const override { return m_bDriveOption; }

private:
    bool m_bDriveOption = false;
};
