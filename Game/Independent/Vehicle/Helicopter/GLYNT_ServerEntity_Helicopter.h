#pragma once
// GLYNT_ServerEntity_Helicopter (classification 0x8007): the transport little bird (type 0, four seats), the black
// hawk (type 1, five seats and standing passengers) and the gun little bird (type 2, weapon 34, nobody aboard).
// Its AI flies it; the helicopter shakes on top of that course (random buffets on a self-righting spring, every
// 0.3..0.7 s while the AI moves it), lurches away from a bazooka shell flying at it (within 40 m and 22.5 degrees;
// then no push for 10 s), and keeps its engine flag for the client's rotor sound.
//
// The shake is an offset from the AI's course: each frame the last frame's offset is taken off before the new one
// is put on, so that it never adds up into a drift.
//
// Messages (level wiring; another machine's are refused): 0x8023/0x8024 the AI's helicopter switch on/off,
// 0x8029/0x802A engine off/on; the rest go to the vehicle. The black hawk's rope state (0x800B, u32 0..2, which the
// actor relays to the client halves) is remembered, and a machine that asks for the helicopter after it was set
// gets it again in the same message, straight after the create message, to show the ropes as the others do.
//
// Records: GLYNT_HelicopterRecords.h. A record the loader refuses is reported and the helicopter not made.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Independent/Core/Tevra_Matrix.h"

class GLYNT_Dynamics_SelfRightingMechanism;
struct GLYNT_Helicopter_UpdateData;

class GLYNT_ServerEntity_Helicopter : public GLYNT_ServerEntity_Vehicle
{
public:
    static constexpr f32 NOISE_LEVEL = 10000.0f;
    static constexpr f32 SHELL_RANGE = 40.0f;
    static constexpr f32 SHELL_CONE_COSINE = 0.92387f;
    static constexpr f32 LURCH_LOCKOUT = 10.0f;
    static constexpr f32 START_POINT_HEALTH = 1.0e30f;
    static constexpr s32 GUN_WEAPON = 34;
    static constexpr u32 GUN_ROUNDS = 1000;

    explicit GLYNT_ServerEntity_Helicopter(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                           Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED,
                                           Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Helicopter() override;

    // The game factory's maker for classification 0x8007: none (reported) when the record is refused. A gun little
    // bird is armed once its type is known.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // A scripted scene's helicopter: none (reported) for a type outside 0..2; it cannot be shot down.
    static GLYNT_ServerEntity_Helicopter* CreateAtStartPoint(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                             Tevra_Guid uStartPoint, const Tevra_Vector_3& xPosition,
                                                             f32 fHeading, s32 iType, bool bFlag);
    static GLYNT_ServerEntity_Helicopter* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_Helicopter>& GetList();
    static s32 GetTeamForType(s32 iType);

    // ---- Vehicle and actor ----
    s32 GetTeam() const override { return GetTeamForType(m_eHelicopterType); }
    u32 GetSkinNameHash() const override;
    s32 GetVehicleKind() const override { return m_eHelicopterType; }
    s32 GetMaxNumAttachedActors() const override;
    f32 GetNoiseLevel() const override { return NOISE_LEVEL; }
    bool CarriesSemiAttached() const override { return m_eHelicopterType == 1; }
    void UpdateMotion() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    // ---- Entity ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void SendClientUpdate() override;

    void FillUpdate(GLYNT_Helicopter_UpdateData& rxData) const;

    // Whether a shell at a point flying along a velocity is coming at a helicopter at another point (within 40 m,
    // within 22.5 degrees of straight at it), and if so the unit direction it is pushed in: sideways away from
    // the shell's line and up (-y).
    static bool GetShellPush(const Tevra_Vector_3& xHelicopter, const Tevra_Vector_3& xShell,
                             const Tevra_Vector_3& xShellVelocity, Tevra_Vector_3& rxPush);

    s32 GetType() const { return m_eHelicopterType; }
    bool IsEngineOn() const { return m_bEngineOn != 0; }
    // The black hawk's last rope state; -1 before the first.
    s32 GetRopeState() const { return m_iRopeState; }
    f32 GetBuffetTimer() const { return m_fBuffetTimer; }
    const GLYNT_Dynamics_SelfRightingMechanism* GetSpring() const { return m_pxSelfRighting; }
    const Tevra_Vector_3& GetShakeOffset() const { return m_xAppliedOffset; }

protected:
    // The AI moves the helicopter this frame (its movement exists and the AI runs).
    virtual bool IsMovementActive() const;
    // The shells flying at the helicopter push it away (two pushes each); answers how many did.
    virtual u32 ReactToShells();
    void SetType(s32 iType);
    void AddShellPushes(const Tevra_Vector_3& xPush);

private:
    void SetUpInventory();

    GLYNT_Dynamics_SelfRightingMechanism* m_pxSelfRighting = nullptr;
    s32 m_eHelicopterType = 0;
    f32 m_fBuffetTimer = 0.0f;
    u8 m_bEngineOn = 1;
    s32 m_iRopeState = -1;
    // The shake put on last frame, and the course it was put on.
    Tevra_Vector_3 m_xAppliedOffset;
    Tevra_Matrix m_xAppliedTurn;
    Tevra_Matrix m_xWrittenOrientation;
    Tevra_Matrix m_xCourseOrientation;
    bool m_bShaken = false;
    bool m_bListed = false;
};
