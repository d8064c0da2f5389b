#pragma once
// Tevra_EngineLinks: the hooks by which one engine system reaches another that it does not include. Each system
// offers a hook table for what it asks of a system beside or above it; this file, on the start-up floor that sees
// them all, fills the tables. The phases (Tevra_Core) install each group with the system it serves, before that
// system is first used, and take it back when that system shuts down. A test that brings up part of the engine by
// hand installs the groups it needs the same way.

namespace Tevra_EngineLinks
{
// Look-at triggers test their lines against the level and its entities. With the module system.
void InstallLevelLinks();
void RemoveLevelLinks();

// The entity framework's interpolators sweep their shapes through the dynamics world, and skins loaded from then
// on get their collision shapes from it. With the dynamics system. Only the sweep is taken back: the skin hooks
// hold nothing of the dynamics world, and skins still held after it shuts down are freed through them.
void InstallDynamicsLinks();
void RemoveDynamicsLinks();

// The hierarchy system draws characters and object hierarchies through the renderer and asks it for lighting and
// visibility; the sorted queue draws the glass panes that queue themselves; the entity system's render pass opens
// and closes the sorted queue; a client entity's shape is a shape instance. With the renderer.
void InstallRenderLinks();

// The entity chunks build the placed particle effects, which live on the effects' floor. With the special
// effects.
void InstallEffectEntityLinks();
void RemoveEffectEntityLinks();
} // namespace Tevra_EngineLinks
