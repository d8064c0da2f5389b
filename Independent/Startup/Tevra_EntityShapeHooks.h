#pragma once
// The renderer's side of what client entities show (Tevra_EntityShape): each entity's drawn form is a
// Tevra_ShapeInstance made, changed, drawn, tested and freed here. Installed with the renderer (Tevra_EngineLinks).

namespace Tevra_EntityShapeHooks
{
void Install();
} // namespace Tevra_EntityShapeHooks
