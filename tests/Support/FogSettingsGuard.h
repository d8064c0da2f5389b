#pragma once
// Test support: the fog's settings as the guard found them (on or off, range, maximum, blend factor, colour, and
// the curve: its use, its point and whether one is built) are put back when the guard goes. The engine keeps
// these from one level to the next until a fog chunk or a setter changes them, so a test that loads fog or sets
// it holds a guard.

#include "Independent/Rendering/Tevra_Fog.h"

class FogSettingsGuard
{
public:
    FogSettingsGuard()
        : m_bEnabled(Tevra_Fog::IsFogEnabled()), m_bUseGraph(Tevra_Fog::IsUsingFogGraph()),
          m_bHasGraph(Tevra_Fog::HasFogGraph()), m_fStart(Tevra_Fog::GetFogStart()), m_fEnd(Tevra_Fog::GetFogEnd()),
          m_fMaximum(Tevra_Fog::GetFogMaximum()), m_fBlendFactor(Tevra_Fog::GetBlendFactor()),
          m_xGraphPoint(Tevra_Fog::GetFogGraphPoint()), m_xColour(Tevra_Fog::GetFogColour())
    {
    }
    ~FogSettingsGuard()
    {
        Tevra_Fog::SetFogEnabled(m_bEnabled);
        Tevra_Fog::SetFogStart(m_fStart);
        Tevra_Fog::SetFogEnd(m_fEnd);
        Tevra_Fog::SetFogMaximum(m_fMaximum);
        Tevra_Fog::SetBlendFactor(m_fBlendFactor);
        Tevra_Fog::SetFogColour(m_xColour.r, m_xColour.g, m_xColour.b);
        Tevra_Fog::SetFogGraphPoint(m_xGraphPoint);
        Tevra_Fog::SetUseFogGraph(m_bUseGraph);
        if (!m_bHasGraph && Tevra_Fog::HasFogGraph())
            Tevra_Fog::Shutdown();
    }
    FogSettingsGuard(const FogSettingsGuard&) = delete;
    FogSettingsGuard& operator=(const FogSettingsGuard&) = delete;

private:
    bool m_bEnabled;
    bool m_bUseGraph;
    bool m_bHasGraph;
    f32 m_fStart;
    f32 m_fEnd;
    f32 m_fMaximum;
    f32 m_fBlendFactor;
    Tevra_Vector_2 m_xGraphPoint;
    Tevra_ColourRGBA m_xColour;
};
