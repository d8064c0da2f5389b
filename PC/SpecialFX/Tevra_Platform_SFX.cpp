#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

// The PC has nothing to do at the hub's start-up, shut-down, level reset, update and post-effect pass; these are
// where platform work would go.

void Tevra_Platform_SFX::Initialise()
{
}

void Tevra_Platform_SFX::Shutdown()
{
}

void Tevra_Platform_SFX::Reset()
{
}

void Tevra_Platform_SFX::Update()
{
}

void Tevra_Platform_SFX::Render()
{
}
