#pragma once
// GLYNT_ClientEntity_NPC: the client half of a server NPC. A client human that also shows the civilian's panic,
// the alternate gait and the flinch of being shot at, offers the local player an intelligence scan of its corpse
// (interaction 14) and keeps the mark that allows the scan (set for militia skins at creation, cleared by
// GLYNT_MSG_NPC_CLEAR_SCAN_MARK).
//
// Made from GLYNT_MSG_CLIENTCREATE (80 bytes: the update record, then the human create record). Messages: the
// update record (60 bytes) at the message's time; 0x802E accepted and ignored once made; 0x8091 clears the scan
// mark; anything else goes to the client human. A record of the wrong size or out of range is refused whole.

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientUpdateMessage_NPC.h"

class GLYNT_ClientEntity_NPC : public GLYNT_ClientEntity_Human
{
public:
    static constexpr u32 FLAG_ALTERNATE_GAIT = 1u;
    static constexpr u32 FLAG_SCAN_MARK = 2u;
    static constexpr s32 INTERACTION_CORPSE_SCAN = 14;
    static constexpr s32 SEARCHABLE_TEAM = 2;

    GLYNT_ClientEntity_NPC();

    // Builds an NPC from its create message (To the client entities, From its GUID); none when the data is bad.
    static GLYNT_ClientEntity_NPC* CreateFromMessage(const Tevra_Message& rxMessage);

    f32* GetMessageTimeStamp(u16 uMessageId) override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    eInteraction GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance) override;
    bool IsCivilianPanicking() const override { return m_iCivilianBehaviour == 2; }
    bool UsesAlternateGait() const override { return (m_uFlags & FLAG_ALTERNATE_GAIT) != 0; }
    bool IsScanTarget() const { return (m_uFlags & FLAG_SCAN_MARK) != 0; }

    void ApplyUpdate(const GLYNT_ClientUpdateMessage_NPC& xRecord, f32 fTime);
    s32 GetCivilianBehaviour() const { return m_iCivilianBehaviour; }

private:
    class UseTarget : public GLYNT_UseTarget
    {
    public:
        explicit UseTarget(GLYNT_ClientEntity_NPC& rxNPC) : GLYNT_UseTarget(CATEGORY_BODY), m_rxNPC(rxNPC) {}
        Tevra_Guid GetUseGuid() const override;
        s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) override;
        bool IsUsable() const override;
        bool GetUseBox(Tevra_BoundingBox& /*rxBox*/) const override { return false; }
        bool TestUseLine(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;

    private:
        GLYNT_ClientEntity_NPC& m_rxNPC;
    };

    f32 m_fScanMarkStamp = 0.0f;
    s32 m_iCivilianBehaviour = 1;
    u32 m_uFlags = 0;
    UseTarget m_xUseTarget{*this};
};
