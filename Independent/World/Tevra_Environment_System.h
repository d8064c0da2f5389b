#pragma once
// Tevra_Environment_System: the registry of the level's environments by the hash of their names, and the current
// one. An environment (Tevra_Environment) holds, per module, its region (0..31), the regions it needs drawn with
// it and its flags; the level's start positions; and two masks the module system builds each frame (the regions
// the modules in view need, and the regions of those modules), which the game core clears at the start of every
// frame. The modules' meshes, offsets and trees are the module system's.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/World/Tevra_EnvironmentStartPositions.h"

struct Tevra_Env_Module
{
    u32 m_uRegion = 0;       // 0..31
    u32 m_uReqdRegions = 0;  // holds the module's own region bit
    u32 m_uFlags = 0;        // bit 1: the module is flagged out of point and box queries
};

class Tevra_Environment
{
public:
    static constexpr u32 MODULE_FLAG_FLAGGED_OUT = 1u << 1;

    explicit Tevra_Environment(const char* pcName);
    ~Tevra_Environment();
    Tevra_Environment(const Tevra_Environment&) = delete;
    Tevra_Environment& operator=(const Tevra_Environment&) = delete;

    const Tevra_String& GetName() const { return m_xName; }

    // Makes the module array once; a second call is reported ("Created modules twice!") and changes nothing.
    bool CreateModules(u32 uCount);
    bool HasModules() const { return m_bValid; }
    s32 NumberOfModules() const { return static_cast<s32>(m_uNumberOfModules); }
    // The module record; none for an index outside the modules ("Invalid module index.").
    Tevra_Env_Module* GetModule(s32 iModuleIdx);
    bool IsModuleFlagged(s32 iModuleIdx);

    // The per-frame masks.
    u32 GetRequiredRegions(s32 iModuleIdx);
    void AddRequiredRegions(u32 uMask) { m_uFrameRequiredRegions |= uMask; }
    void AddModuleRegion(s32 iModuleIdx);
    u32 GetFrameRequiredRegions() const { return m_uFrameRequiredRegions; }
    u32 GetFrameRegions() const { return m_uFrameRegions; }
    void ClearFrameWords();

    // The level's start positions. The entity loader's STPS reader fills the list and the entity system frees it
    // with the level (Tevra_EnvironmentStartPositions); the environment answers from it.
    u32 NumberOfStartPositions() const { return Tevra_EnvironmentStartPositions::GetNumberOfPositions(); }
    // Entry i; none outside the list ("Invalid start position index").
    const Tevra_StartPosition* GetStartPosition(u32 uIndex) const;

private:
    bool IsValidModuleIndex(s32 iModuleIdx) const;

    Tevra_String m_xName;
    u32 m_uNumberOfModules = 0;
    Tevra_Env_Module* m_pxModules = nullptr;
    bool m_bValid = false; // the module array was made
    u32 m_uFrameRequiredRegions = 0;
    u32 m_uFrameRegions = 0;
};

class Tevra_Environment_System
{
public:
    // A new entry keyed by the name's hash; a key already present is reported ("Already have an
    // environment-system with this hash-ID.") and its entry returned. The first entry added while none is current
    // becomes current. None when it cannot be made.
    static Tevra_Environment* AddEnvironment(const char* pcName);
    static Tevra_Environment* GetOrAddEnvironment(const char* pcName);
    static Tevra_Environment* FindEnvironment(u32 uHash);
    // Destroys the entry; false when the hash is unknown.
    static bool RemoveEnvironment(u32 uHash);
    static void ClearAll();
    static void SetCurrentEnvironment(Tevra_Environment* pxEnvironment);
    static Tevra_Environment* GetEnvironment();
    static u32 GetNumberOfEnvironments();

    // Both destroy every entry and clear the current one.
    static void ResetLevel();
    static void Shutdown();
    // The current environment's per-frame masks go back to 0.
    static void ClearFrameWords();
};
