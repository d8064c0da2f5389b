#pragma once
// The status panels of the game modes beside team deathmatch, each reading its own values every frame:
//
//   player score / top score        the local player's score (marker at the best other score) or the best score
//   team / enemy carriers           a side's score, marked with how many of the side carry a flag
//   player / leader time            time held, marked while that player carries the ball
//   team / enemy time and carrier   a side's time or goals, marked while one of the side carries the ball
//   team / enemy hill               a side's time on the hills, "on the hill / all" and the hill's trend arrow
//
// The bar's maximum is the score limit, or without one the top score.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanel.h"
#include "Independent/Core/Tevra_Guid.h"

namespace GLYNT_StatPanelSource
{
// The score limit of the rules, or the top score when there is none.
f32 GetLimit();
// The side (4 or 5) of the player's client entity; 0 when he has none or is on neither side.
s32 GetPlayerTeam(s32 iPlayer);
// Whether the client player carries an item.
bool IsCarrying(Tevra_Guid uPlayer);
// The hill panels' trend for side iTeam from the first active hill's counts; TREND_COMPARE without one.
s32 GetHillTrend(s32 iTeam, bool bOwnSide);
// The trend for a side with iSide players on the hill against iOther of the other side.
s32 HillTrend(s32 iSide, s32 iOther, bool bOwnSide);
} // namespace GLYNT_StatPanelSource

class GLYNT_HUDItem_PlayerScorePanel : public GLYNT_HUDItem_StatPanel
{
public:
    GLYNT_HUDItem_PlayerScorePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bAsTime = false);
    bool UpdateSelf() override;

protected:
    // The local player's score is written; false when he has no score record.
    bool WriteOwnScore();
};

class GLYNT_HUDItem_TopScorePanel : public GLYNT_HUDItem_StatPanel
{
public:
    GLYNT_HUDItem_TopScorePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bAsTime = false);
    bool UpdateSelf() override;

protected:
    void WriteTopScore();
};

// The carried-item mark for one player: one mark (the player's own when he is the local one) while he carries.
class GLYNT_HUDItem_PlayerTimePanel : public GLYNT_HUDItem_PlayerScorePanel
{
public:
    GLYNT_HUDItem_PlayerTimePanel(GLYNT_HUDItem* pxParent, s32 iClass);
    bool UpdateSelf() override;
};

class GLYNT_HUDItem_LeaderTimePanel : public GLYNT_HUDItem_TopScorePanel
{
public:
    GLYNT_HUDItem_LeaderTimePanel(GLYNT_HUDItem* pxParent, s32 iClass);
    bool UpdateSelf() override;
};

// Every carrier of the side counts.
class GLYNT_HUDItem_TeamCarriersPanel : public GLYNT_HUDItem_TeamScorePanel
{
public:
    GLYNT_HUDItem_TeamCarriersPanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide = true);

protected:
    void WriteSideExtras(s32 iTeam) override;
};

class GLYNT_HUDItem_EnemyCarriersPanel : public GLYNT_HUDItem_TeamCarriersPanel
{
public:
    GLYNT_HUDItem_EnemyCarriersPanel(GLYNT_HUDItem* pxParent, s32 iClass)
        : GLYNT_HUDItem_TeamCarriersPanel(pxParent, iClass, false)
    {
    }
};

// The first carrier found of the side is marked.
class GLYNT_HUDItem_TeamTimePanel : public GLYNT_HUDItem_TeamScorePanel
{
public:
    GLYNT_HUDItem_TeamTimePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide = true, bool bAsTime = true);

protected:
    void WriteSideExtras(s32 iTeam) override;
};

class GLYNT_HUDItem_EnemyTimePanel : public GLYNT_HUDItem_TeamTimePanel
{
public:
    GLYNT_HUDItem_EnemyTimePanel(GLYNT_HUDItem* pxParent, s32 iClass)
        : GLYNT_HUDItem_TeamTimePanel(pxParent, iClass, false, true)
    {
    }
};

class GLYNT_HUDItem_TeamCarrierPanel : public GLYNT_HUDItem_TeamTimePanel
{
public:
    GLYNT_HUDItem_TeamCarrierPanel(GLYNT_HUDItem* pxParent, s32 iClass)
        : GLYNT_HUDItem_TeamTimePanel(pxParent, iClass, true, false)
    {
    }
};

class GLYNT_HUDItem_EnemyCarrierPanel : public GLYNT_HUDItem_TeamTimePanel
{
public:
    GLYNT_HUDItem_EnemyCarrierPanel(GLYNT_HUDItem* pxParent, s32 iClass)
        : GLYNT_HUDItem_TeamTimePanel(pxParent, iClass, false, false)
    {
    }
};

class GLYNT_HUDItem_TeamHillPanel : public GLYNT_HUDItem_TeamScorePanel
{
public:
    GLYNT_HUDItem_TeamHillPanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide = true);
    s32 GetTrend() const override;

protected:
    void WriteSideExtras(s32 iTeam) override;
};

class GLYNT_HUDItem_EnemyHillPanel : public GLYNT_HUDItem_TeamHillPanel
{
public:
    GLYNT_HUDItem_EnemyHillPanel(GLYNT_HUDItem* pxParent, s32 iClass) : GLYNT_HUDItem_TeamHillPanel(pxParent, iClass, false)
    {
    }
};
