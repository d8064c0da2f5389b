#pragma once
// GLYNT_Gamescene_ShotTarget (classification 0x801E): a point scripted bazooka fire aims at. It has no data of
// its own beyond the widget's position and takes every message without doing anything.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Widget.h"

class GLYNT_Gamescene_ShotTarget : public GLYNT_Gamescene_Widget
{
public:
    explicit GLYNT_Gamescene_ShotTarget(Tevra_Guid uGuid);
    ~GLYNT_Gamescene_ShotTarget() override;

    // The entity factory's maker: none (reported) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    // The live shot target with the GUID, or none.
    static GLYNT_Gamescene_ShotTarget* FindEntity(Tevra_Guid uGuid);
    static Tevra_HashedList<GLYNT_Gamescene_ShotTarget>& GetList() { return s_xShotTargetList; }
    // The point a shell aimed at the shot target flies at; false when there is no such shot target.
    static bool GetTargetPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition);

private:
    static Tevra_HashedList<GLYNT_Gamescene_ShotTarget> s_xShotTargetList;
    bool m_bShotTargetListed = false;
};
