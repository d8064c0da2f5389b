#pragma once
// GLYNT_ClientEntity_Objective and GLYNT_ClientEntity_WayMarker: what the HUD reads of the mission's objectives and
// route, mirrored from their server halves (records in GLYNT_ObjectiveRecords.h). Each enters the mission's
// sorted list when its create record arrives and leaves it when destroyed.
//
// An objective that becomes active while the mission is undecided plays the new-objective sound and, in its next
// frame, shows "new objective" (message 501) to every local player; one that is completed shows message 1215.
// The HUD lists the active objectives in sort order and points to the current waymarker: the first unreached
// marker in sort order, when it is active.
//
// Everything here comes from the host: a record that cannot be taken is refused with the rate-limited report.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Client.h"

class GLYNT_ClientEntity_Objective : public Tevra_Entity_Client
{
public:
    static constexpr u32 FLAG_A = 1u << 0;
    static constexpr u32 FLAG_COMPLETED = 1u << 1;
    static constexpr u32 FLAG_ACTIVE = 1u << 2;
    static constexpr u32 FLAG_CREATED = 1u << 3;
    static constexpr u32 FLAG_NOTICE_PENDING = 1u << 4;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    GLYNT_ClientEntity_Objective();
    ~GLYNT_ClientEntity_Objective() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;

    s32 GetDescriptionText() const { return m_iText; }
    u32 GetSortIndex() const { return m_uSortIndex; }
    u32 GetFlags() const { return m_uFlags; }
    bool IsCompleted() const { return (m_uFlags & FLAG_COMPLETED) != 0; }
    bool IsActive() const { return (m_uFlags & FLAG_ACTIVE) != 0; }

    static GLYNT_ClientEntity_Objective* FindEntity(Tevra_Guid uGuid);

private:
    void SetCompleted(bool bCompleted);
    void SetActive(bool bActive);

    s32 m_iText = 0;
    u32 m_uSortIndex = 0;
    u32 m_uFlags = FLAG_A;
    bool m_bSorted = false;
    bool m_bUpdating = false;
};

class GLYNT_ClientEntity_WayMarker : public Tevra_Entity_Client
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    GLYNT_ClientEntity_WayMarker();
    ~GLYNT_ClientEntity_WayMarker() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    bool IsReached() const { return m_bReached; }
    bool IsActive() const { return m_bActive; }
    bool IsAlternate() const { return m_bAlternate; }
    u32 GetSortIndex() const { return m_uSortIndex; }
    f32 GetHeightTolerance() const { return m_fHeightTolerance; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }

    // The marker the player is to head for, none when there is none.
    static const GLYNT_ClientEntity_WayMarker* GetCurrent();
    static GLYNT_ClientEntity_WayMarker* FindEntity(Tevra_Guid uGuid);

private:
    bool m_bReached = false;
    bool m_bActive = false;
    bool m_bAlternate = false;
    u32 m_uSortIndex = 0;
    f32 m_fHeightTolerance = 5.0f;
    Tevra_Vector_3 m_xPosition;
    bool m_bSorted = false;
};
