#pragma once
// Test support: a world for line tests along +z. Walls are planes z = constant with a material; entities are thin
// targets at a z with a GUID, classification and bone. It installs itself as the level's line test and the entity
// pass while it lives, so the engine's penetration test runs through it unchanged.

#include "Independent/Core/Tevra_LOS.h"

#include <vector>

class ScriptedLineWorld
{
public:
    struct Wall
    {
        f32 fZ;
        u16 uMaterial;
    };
    struct Target
    {
        f32 fZ;
        Tevra_Guid uGuid;
        u16 uClassification;
        s32 iBone;
    };

    ScriptedLineWorld()
    {
        s_pxWorld = this;
        Tevra_LOS::SetLevelTest(&LevelTest);
        Tevra_LOS::SetEntityPass(&EntityPass);
    }
    ~ScriptedLineWorld()
    {
        Tevra_LOS::SetLevelTest(nullptr);
        Tevra_LOS::SetEntityPass(nullptr);
        s_pxWorld = nullptr;
    }

    std::vector<Wall> m_xWalls;
    std::vector<Target> m_xTargets;

private:
    // Distance along the line to the plane z; negative when behind or the line runs along it.
    static f32 DistanceTo(const Tevra_LOS_Query& xQuery, f32 fZ)
    {
        if (xQuery.m_xDirection.z <= 0.0f)
            return -1.0f;
        return (fZ - xQuery.m_xStart.z) / xQuery.m_xDirection.z;
    }
    static bool LevelTest(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
    {
        bool bHit = false;
        for (const Wall& rxWall : s_pxWorld->m_xWalls)
        {
            const f32 fDistance = DistanceTo(*pxQuery, rxWall.fZ);
            if (fDistance > 0.0f && fDistance < pxResult->m_fDistance && fDistance <= pxQuery->m_fMaxDistance)
            {
                pxResult->m_fDistance = fDistance;
                pxResult->m_uMaterial = rxWall.uMaterial;
                pxResult->m_xNormal = {0.0f, 0.0f, -1.0f};
                pxResult->m_uEntity = 0;
                bHit = true;
            }
        }
        return bHit;
    }
    static void EntityPass(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult,
                           Tevra_LOS::EntityHitFunction pfnHit, void* pUser)
    {
        for (const Target& rxTarget : s_pxWorld->m_xTargets)
        {
            if (rxTarget.uGuid == pxQuery->m_uEntityToIgnore)
                continue;
            const f32 fDistance = DistanceTo(*pxQuery, rxTarget.fZ);
            if (!(fDistance > 0.0f && fDistance < pxResult->m_fDistance))
                continue;
            pxResult->m_fDistance = fDistance;
            pxResult->m_uEntity = rxTarget.uGuid;
            pxResult->m_iBone = rxTarget.iBone;
            pxResult->m_iAttachment = -1;
            pxResult->m_uMaterial = 0;
            pxResult->m_xNormal = {0.0f, 0.0f, -1.0f};
            pxResult->m_bLevelHit = false;
            if (!pfnHit)
                continue;
            pxResult = pfnHit(rxTarget.uClassification, pUser);
            if (!pxResult)
                return;
        }
    }

    static inline ScriptedLineWorld* s_pxWorld = nullptr;
};
