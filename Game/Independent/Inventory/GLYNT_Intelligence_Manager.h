#pragma once
// GLYNT_Intelligence_Manager: the intelligence one player gathers: documents he picks up (20 points each),
// computers whose data he leaches by standing at them (50) and bodies he scans the same way (10). The HUD shows the
// total and the progress of a running leach or scan. The host keeps one for each player and runs it every frame.
//
// A leach or a scan takes 6 s within 3 m of where the target stood when it began (GLYNT_TimedWork_Links); stepping
// away abandons it, and starting again starts from nothing. When it is done the target's client halves are told
// (a computer no longer offers its use, a body no longer offers a scan) and the player's event is raised.
//
// The lists hold 50 documents, 30 computers and 300 bodies: an item beyond that is refused and scores nothing.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

enum eGLYNT_IntelKind : s32
{
    GLYNT_INTEL_DOCUMENT = 0,
    GLYNT_INTEL_PC = 1,
    GLYNT_INTEL_NPC = 2,
    GLYNT_NUM_INTEL_KINDS = 3,
};

struct GLYNT_IntelItem
{
    s32 m_iKind = GLYNT_INTEL_DOCUMENT;
    s32 m_iValue = 0;
};

class GLYNT_Intelligence_Manager
{
public:
    static constexpr u32 MAX_INTEL_DOCS = 50;
    static constexpr u32 MAX_INTEL_PCS = 30;
    static constexpr u32 MAX_INTEL_NPCS = 300;
    static constexpr s32 DOCUMENT_VALUE = 20;
    static constexpr s32 PC_VALUE = 50;
    static constexpr s32 NPC_VALUE = 10;

    explicit GLYNT_Intelligence_Manager(Tevra_Guid uOwner);

    // Stores the item at the end of its kind's list; false (nothing stored, no points) for a full list or a kind
    // other than 0..2. riPoints: that kind's points afterwards.
    bool AddItem(const GLYNT_IntelItem& xItem, s32& riPoints);
    // A document of the standard value.
    bool AddDocument();
    // Begin work at a computer (a server object) or a body (a server NPC); false, and nothing begun, when the
    // target is not there.
    bool StartLeach(Tevra_Guid uPC);
    bool StartScan(Tevra_Guid uNPC);
    void Update();

    u32 GetTotalPoints() const;
    s32 GetPoints(s32 iKind) const;
    u32 GetCount(s32 iKind) const;
    bool IsLeaching() const { return m_bLeaching; }
    bool IsScanning() const { return m_bScanning; }
    f32 GetProgress() const { return m_fProgress; }
    Tevra_Guid GetTarget() const { return m_uTarget; }
    Tevra_Guid GetOwner() const { return m_uOwner; }

private:
    bool Start(Tevra_Guid uTarget, const Tevra_Vector_3& xPosition);
    void Complete();

    GLYNT_IntelItem m_axDocuments[MAX_INTEL_DOCS];
    GLYNT_IntelItem m_axPCs[MAX_INTEL_PCS];
    GLYNT_IntelItem m_axNPCs[MAX_INTEL_NPCS];
    u32 m_auCounts[GLYNT_NUM_INTEL_KINDS] = {};
    s32 m_aiPoints[GLYNT_NUM_INTEL_KINDS] = {};
    Tevra_Guid m_uTarget = 0;
    Tevra_Vector_3 m_xTargetPosition;
    f32 m_fStartTime = 0.0f;
    f32 m_fProgress = 0.0f;
    bool m_bLeaching = false;
    bool m_bScanning = false;
    Tevra_Guid m_uOwner;
};
