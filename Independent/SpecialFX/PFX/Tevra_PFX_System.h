#pragma once
// The owner of every live particle effect and of the particle templates. Other code never keeps an effect pointer
// across frames: it keeps the effect's ID, which the system maps to the effect through a randomised tree. IDs
// start at 1 when the system starts and are never reused while the program runs; 0 is no effect.
//
// Each frame the system updates every Active or Stopping effect; the render hooks draw the effects of one render
// group per pass (0: the world, after the entities; 1: the late pass; 2: camera-relative effects), batching the
// particles of each particle template so that its texture and blend state are set once. Heat-haze particles are
// held back from their pass and drawn in a second pass over a copy of the picture behind them.
//
// Dead effects leave the table at the next update or pass of any group, so effects of a group that is not drawn
// (camera-relative ones, or the late group while the game skips that pass) never fill it. The table is dense:
// removal moves the last effect into the hole, so its order is not stable.
//
// Life cycle: Initialise and Shutdown with the special effects; ResetLevel (effects and templates go) at each level
// change; Reset (effects go, templates stay) before a saved game or checkpoint is restored. Main thread only.
//
// Random numbers: effects draw from the engine's main stream, which the game's own code draws from too. An effect
// made with Tevra_PFX_Effect::FLAG_OWN_RANDOM (a placed effect, which only looks) draws from a stream of the
// system's own instead, seeded from the run's seed and started again at each level change, and lives in a table
// (with its ID tree) apart from the other effects: the tree draws as it grows and shrinks, by its size, and the
// table's order is the order of the updates. So such an effect, made or gone, moves no number anything else draws.
// The other effects' table comes first in the positions GetEffectAtIndex and FindEffectIndex give.

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"

class Tevra_Matrix;
class Tevra_PFX_EffectTemplate;
class Tevra_PFX_Entity_Effect;
class Tevra_PFX_ParticleTemplate;
class Tevra_PFX_Source;
class Tevra_PFX_SourceTemplate;
struct Tevra_PFX_Particle;
struct Tevra_PFX_Services;

constexpr u32 TEVRA_PFX_MAX_PARTICLE_TEMPS = 1024;
constexpr u32 TEVRA_PFX_MAX_SOURCE_TEMPS = 1024;
constexpr u32 TEVRA_PFX_MAX_EFFECT_TEMPS = 512;
constexpr u32 TEVRA_PFX_MAX_ACTIVE_EFFECTS = 1024;
constexpr u32 TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES = 16;
constexpr u32 TEVRA_PFX_RENDER_QUEUE_SIZE = 128;
// A source template asking for more particles than this is refused: its array would be made at the first
// emission of every source built from it.
constexpr u32 TEVRA_PFX_MAX_PARTICLES_PER_SOURCE = 65536;

// A batch of particles waiting for its template's turn in the pass.
struct Tevra_PFX_RenderQueueEntry
{
    const Tevra_PFX_Particle* m_pxParticles = nullptr;
    u32 m_uNumParticles = 0;
    Tevra_Vector_4 m_xColour;
    Tevra_PFX_Effect* m_pxEffect = nullptr;
    Tevra_PFX_RenderQueueEntry* m_pxNext = nullptr; // the batch of the same template queued before this one
};

class Tevra_PFX_System
{
public:
    // ---- Life cycle ----
    static void Initialise();
    static void Shutdown();
    static void ResetLevel();
    static void Reset();
    static bool IsInitialised();
    static void DestroyAllEffects();

    // The seed of the stream effects with their own random stream draw from; the stream starts from it now and
    // again at each ResetLevel.
    static void SeedOwnRandom(u32 uSeed);
    // The stream an effect of these flags draws from in place of the main stream, or null when it draws from the
    // main stream (for a Tevra_RandomStreamScope).
    static Tevra_RandomStream* GetRandomFor(u32 uEffectFlags);

    // What effects ask of the level (modules, lights, collision); replaces what was installed before.
    static void SetServices(const Tevra_PFX_Services& rxServices);
    static const Tevra_PFX_Services& GetServices();

    // ---- Templates, by name hash ----
    // The template's index, or -1 when refused (table full or name present; the first template stays). The table
    // owns a template it kept; the caller frees a refused one.
    static s32 AddParticleTemplate(u32 uNameHash, Tevra_PFX_ParticleTemplate* pxTemplate);
    static s32 AddSourceTemplate(u32 uNameHash, Tevra_PFX_SourceTemplate* pxTemplate);
    static s32 AddEffectTemplate(u32 uNameHash, Tevra_PFX_EffectTemplate* pxTemplate);
    static Tevra_PFX_ParticleTemplate* GetParticleTemplate(u32 uNameHash);
    static Tevra_PFX_SourceTemplate* GetSourceTemplate(u32 uNameHash);
    static Tevra_PFX_EffectTemplate* GetEffectTemplate(u32 uNameHash);
    static bool HasParticleTemplate(u32 uNameHash);
    static bool HasSourceTemplate(u32 uNameHash);
    static bool HasEffectTemplate(u32 uNameHash);
    static u32 GetNumParticleTemplates();
    static u32 GetNumSourceTemplates();
    static u32 GetNumEffectTemplates();
    // The particle template at a table position (insertion order), or null.
    static Tevra_PFX_ParticleTemplate* GetParticleTemplateAt(u32 uIndex);
    // Frees every template: particle, source, then effect templates, each table from its last entry.
    static void DestroyAllTemplates();

    // ---- Effects and IDs ----
    // Room for one more effect of these flags in its table.
    static bool CanCreateEffect(u32 uEffectFlags = 0);
    // The next ID, taken by every effect constructed (whether or not it is then kept).
    static u32 TakeNextEffectID();
    // Stores a new effect at the end of the table under its ID; the new count, or 0 when it could not be stored.
    static u32 RegisterEffect(Tevra_PFX_Effect* pxEffect, u32 uEffectID);
    static Tevra_PFX_Effect* GetEffect(u32 uEffectID);
    static Tevra_PFX_Entity_Effect* GetEntityEffect(u32 uEffectID);
    static bool SetEffectPosition(u32 uEffectID, const Tevra_Vector_3& xPosition, const Tevra_Vector_3* pxDirection);
    static bool SetEffectPosition(u32 uEffectID, const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation);
    static bool SetEffectStopped(u32 uEffectID, bool bImmediately);
    // Marks the effect Dead and clears the caller's ID.
    static void DestroyEffect(u32& ruEffectID);
    static u32 GetNumEffects();
    // The effect at a table position, or null (tests and tools).
    static Tevra_PFX_Effect* GetEffectAtIndex(u32 uIndex);
    // The table position of an ID, or -1.
    static s32 FindEffectIndex(u32 uEffectID);

    // ---- Per frame ----
    static void UpdateEffects();
    static void RenderEffects(u32 uRenderGroup);
    static void QueueParticles(const Tevra_PFX_ParticleTemplate* pxTemplate, const Tevra_PFX_Particle* pxParticles,
                               u32 uCount, const Tevra_Vector_4& rxColour, Tevra_PFX_Effect* pxEffect);
    static void FlushRenderQueue();
    static u32 GetNumRenderQueueEntries();
    // True when the caller must not draw the source now (it is held for the heat-haze pass, or dropped).
    static bool AddHeatHazeSource(Tevra_PFX_Source* pxHeatHazeSource);
    static u32 GetNumHeatHazeSources();
    static void RenderHeatHaze();
    static bool IsHeatHazePass();

private:
    static bool AllocateTemplateTables();
    static void FreeTemplateTables();
    static void RemoveEffectAt(u32 uTable, u32 uIndex);
    static void RemoveDeadEffects(u32 uTable);
};
