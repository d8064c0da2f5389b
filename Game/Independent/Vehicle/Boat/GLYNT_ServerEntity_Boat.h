#pragma once
// GLYNT_ServerEntity_Boat (classification 0x8010): the speedboats (types 0 and 1: six seats and room for players
// standing on board) and the target (type 2: no seats, 20 health, drawn 0.6 m higher). It does not move itself:
// its AI's boat movement drives it along its links. A destroyed target is taken out of the dynamics (it stays
// still), also when its record is loaded with it already destroyed.
//
// Messages (level wiring; another machine's are refused): 0x8029/0x802A engine off/on; the rest go to the vehicle.
//
// Records: the helicopter's layouts (GLYNT_HelicopterRecords.h). A record the loader refuses is reported and the
// boat not made.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

struct GLYNT_Helicopter_UpdateData;

class GLYNT_ServerEntity_Boat : public GLYNT_ServerEntity_Vehicle
{
public:
    static constexpr f32 NOISE_LEVEL = 900.0f;
    static constexpr f32 TARGET_RISE = 0.6f;

    explicit GLYNT_ServerEntity_Boat(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                     Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED,
                                     Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Boat() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // A scripted scene's boat: none (reported) for a type outside 0..2; its health by type.
    static GLYNT_ServerEntity_Boat* CreateAtStartPoint(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                       Tevra_Guid uStartPoint, const Tevra_Vector_3& xPosition,
                                                       f32 fHeading, s32 iType, bool bFlag);
    static GLYNT_ServerEntity_Boat* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_Boat>& GetList();
    static s32 GetTeamForType(s32 iType);
    static f32 GetStartHealth(s32 iType);

    // ---- Vehicle and actor ----
    s32 GetTeam() const override { return GetTeamForType(m_eBoatType); }
    u32 GetSkinNameHash() const override;
    s32 GetVehicleKind() const override { return m_eBoatType; }
    s32 GetMaxNumAttachedActors() const override;
    f32 GetNoiseLevel() const override { return NOISE_LEVEL; }
    bool CarriesSemiAttached() const override { return m_eBoatType == 0 || m_eBoatType == 1; }
    bool PushesActors() const override { return m_eBoatType != 2; }
    void UpdateMotion() override {}
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void OnDestroyed() override;
    using GLYNT_ServerEntity_Vehicle::GetPosition;
    void GetPosition(Tevra_Vector_3& rxPosition) const override;

    // ---- Entity ----
    bool HandleMessage(Tevra_Message* pxMessage) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void SendClientUpdate() override;

    void FillUpdate(GLYNT_Helicopter_UpdateData& rxData) const;

    s32 GetType() const { return m_eBoatType; }
    bool IsEngineOn() const { return m_bEngineOn != 0; }

private:
    void Freeze();

    s32 m_eBoatType = 0;
    u8 m_bEngineOn = 1;
    bool m_bListed = false;
};
