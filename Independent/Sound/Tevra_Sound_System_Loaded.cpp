// Loaded sounds: the sound IDs that resource files bring (wave data, mappings to another sound's data, and
// properties), the look-ups by ID and by name, unloading, and the reset points that record the sounds loaded
// after a given moment so that a level reset can unload them together.
//
// Resource chunks of three types belong to sound (the RSCF reader, Tevra_Chunk_ResourceFile, hands them over):
//   type 3  one sound: the chunk's parameter is the sound ID, its name the sound's name, its data a RIFF WAVE
//           image (Independent/Sound/Tevra_Wav.h)
//   type 4  properties: version, count, then per entry the sound ID and four floats, pitch, volume, inner and
//           outer radius (a negative value keeps the sound's current one)
//   type 5  mappings: version, count, then per entry the new sound ID and the existing sound ID whose data it
//           plays (after the existing sound's data)

#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/Sound/Tevra_Sound_System_State.h"

using namespace Tevra_Sound_System_Detail;

namespace
{
u32 Key(s32 eSoundID)
{
    return static_cast<u32>(eSoundID);
}

// A new index of an ID starts from the defaults.
void TakeIndex(s32 iLoadedSoundIndex, s32 eSoundID)
{
    g_xSoundSystem.m_pxSoundProperties[iLoadedSoundIndex].SetDefaults();
    g_xSoundSystem.m_aiIndexSoundID[iLoadedSoundIndex] = eSoundID;
}

void RecordAtResetPoint(s32 eSoundID)
{
    if (g_xSoundSystem.m_pxResetPoint)
        g_xSoundSystem.m_pxResetPoint->Add(Key(eSoundID), nullptr);
}

// The IDs of a tree, gathered so that they can be unloaded without changing the tree during its walk.
s32* GatherKeys(Tevra_HashTree<>& rxTree, u32& ruCount)
{
    ruCount = 0;
    rxTree.Traverse([&ruCount](const Tevra_HashTree<>::Node&) { ++ruCount; });
    s32* piKeys = TEVRA_NEW_ARRAY(s32, ruCount > 0 ? ruCount : 1);
    if (!piKeys)
    {
        ruCount = 0;
        return nullptr;
    }
    u32 uIndex = 0;
    rxTree.Traverse([&](const Tevra_HashTree<>::Node& rxNode) { piKeys[uIndex++] = static_cast<s32>(rxNode.GetKey()); });
    return piKeys;
}

void UnloadAll(Tevra_HashTree<>& rxTree)
{
    u32 uCount = 0;
    s32* piKeys = GatherKeys(rxTree, uCount);
    for (u32 u = 0; u < uCount; ++u)
        if (Tevra_Sound_System::IsSoundLoaded(piKeys[u]))
            Tevra_Sound_System::UnloadSound(piKeys[u]);
    TEVRA_DELETE_ARRAY(piKeys);
}

// The active sounds of an index lose their voices and are left without data: they play nothing more, and their
// owners can still destroy them. The index may belong to another sound from now on.
void StopActiveSoundsOf(s32 iLoadedSoundIndex)
{
    if (!g_xSoundSystem.m_pxActiveSoundHandleList)
        return;
    g_xSoundSystem.m_pxActiveSoundHandleList->ForEachHandle([iLoadedSoundIndex](s32 iSlot) {
        Tevra_ActiveSound& rxSound = g_xSoundSystem.m_axActiveSounds[iSlot];
        if (rxSound.m_iLoadedSoundIndex != iLoadedSoundIndex)
            return;
        if (rxSound.m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
        {
            Platform_DestroyVoice(rxSound.m_iPlayingSoundHandle);
            ReleaseVoice(rxSound);
        }
        rxSound.m_iLoadedSoundIndex = -1;
    });
}

// Sounds mapped to data that goes away keep no claim on its index, which another sound may take.
void CutMappingsTo(s32 iLoadedSoundIndex)
{
    for (s32 i = 0; i < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS; ++i)
        if (g_xSoundSystem.m_pxSoundProperties[i].m_iLoadedSoundIndexMapping == iLoadedSoundIndex)
            g_xSoundSystem.m_pxSoundProperties[i].m_iLoadedSoundIndexMapping = Tevra_SoundProperties::MAPPING_NO_DATA;
}

// A mapping's check: a resource file's mapping is refused with a report, the program's own call asserted on.
bool CheckMapping(bool bCondition, const char* pcMessage)
{
    if (Tevra_InputRefusal::IsFileDriven())
        return Tevra_InputRefusal::Verify(bCondition, "%s", pcMessage);
    return TEVRA_VERIFY(bCondition, pcMessage);
}

// ---- The resource-file hooks ----

bool LoadSoundHook(s32 iFileHandle, u32 uDataSize, u32 uParameter, const char* pcName)
{
    // The ID is the file's: 0 is refused here, where the program's own calls would assert.
    if (!Tevra_InputRefusal::Verify(static_cast<s32>(uParameter) != TEVRA_SID_NO_SOUND, "sound ID 0 stands for no sound"))
        return false;
    return Tevra_Sound_System::LoadSound(iFileHandle, uDataSize, static_cast<s32>(uParameter), pcName);
}

bool SetSoundPropertiesHook(u32 uSoundID, const f32* pfValues)
{
    Tevra_SoundProperties* pxProperties = Tevra_Sound_System::GetSoundProperties(static_cast<s32>(uSoundID));
    if (!pxProperties)
        return false;
    f32* const apfTargets[4] = {&pxProperties->m_fDefaultPitch, &pxProperties->m_fDefaultVolume,
                                &pxProperties->m_fDefaultInnerRadius, &pxProperties->m_fDefaultOuterRadius};
    for (u32 u = 0; u < 4; ++u)
        if (pfValues[u] >= 0.0f)
            *apfTargets[u] = pfValues[u];
    return true;
}

void MapSoundHook(u32 uNewSoundID, u32 uExistingSoundID)
{
    // The mapping is the file's: what is wrong with it is refused with a report.
    const Tevra_InputRefusal::FileDrivenScope xFromFile;
    Tevra_Sound_System::AddSoundMapping(static_cast<s32>(uNewSoundID), static_cast<s32>(uExistingSoundID));
}
} // namespace

void Tevra_Sound_System_Detail::CreateLoadedSoundTables()
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    rxState.m_pxSoundIDTree = TEVRA_NEW Tevra_HashTree<>(16, TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS);
    rxState.m_pxSoundProperties = TEVRA_NEW_ARRAY(Tevra_SoundProperties, TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS);
    for (s32 i = 0; i < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS; ++i)
    {
        rxState.m_pxSoundProperties[i].SetDefaults();
        rxState.m_aiIndexSoundID[i] = TEVRA_SID_NO_SOUND;
    }
    rxState.m_pxNameTree = TEVRA_NEW Tevra_HashTree<s32>();
}

void Tevra_Sound_System_Detail::DestroyLoadedSoundTables()
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    // The reset point's sounds, then every sound still loaded.
    Tevra_Sound_System::ClearResetPoint();
    if (rxState.m_pxSoundIDTree)
        UnloadAll(*rxState.m_pxSoundIDTree);
    TEVRA_DELETE(rxState.m_pxSoundIDTree);
    TEVRA_DELETE(rxState.m_pxNameTree);
    TEVRA_DELETE_ARRAY(rxState.m_pxSoundProperties);
}

void Tevra_Sound_System_Detail::UnloadResetPointSounds()
{
    Tevra_HashTree<>* pxResetPoint = g_xSoundSystem.m_pxResetPoint;
    if (!pxResetPoint)
        return;
    UnloadAll(*pxResetPoint);
    pxResetPoint->RemoveAll();
}

void Tevra_Sound_System::InstallResourceHooks()
{
    Tevra_Chunk_ResourceFile::Hooks xHooks = Tevra_Chunk_ResourceFile::GetHooks();
    xHooks.pfnLoadSound = &LoadSoundHook;
    xHooks.pfnSetSoundProperties = &SetSoundPropertiesHook;
    xHooks.pfnMapSound = &MapSoundHook;
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);
}

void Tevra_Sound_System_Detail::RemoveResourceHooks()
{
    Tevra_Chunk_ResourceFile::Hooks xHooks = Tevra_Chunk_ResourceFile::GetHooks();
    xHooks.pfnLoadSound = nullptr;
    xHooks.pfnSetSoundProperties = nullptr;
    xHooks.pfnMapSound = nullptr;
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);
}

bool Tevra_Sound_System::LoadSound(s32 iFileHandle, u32 uDataSize, s32 eSoundID, const char* pcName)
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    if (!rxState.m_bInitialised)
        return false;
    if (!TEVRA_VERIFY(eSoundID != TEVRA_SID_NO_SOUND, "sound ID 0 stands for no sound"))
        return false;
    if (!Tevra_Project_Sound::AllowLoadSound(eSoundID))
        return false;
    s32 iLoadedSoundIndex = TEVRA_INVALID_HANDLE;
    if (rxState.m_pxSoundIDTree->FindOrAdd(Key(eSoundID), true, iLoadedSoundIndex) ||
        iLoadedSoundIndex == TEVRA_INVALID_HANDLE)
        return false;

    // The name is looked up without its leading separators.
    while (pcName && (*pcName == '\\' || *pcName == '/'))
        ++pcName;
    const u32 uNameHash = Tevra_HashName(pcName);
    TakeIndex(iLoadedSoundIndex, eSoundID);

    if (!Platform_LoadSoundFromResource(iFileHandle, uDataSize, iLoadedSoundIndex))
    {
        const bool ok = rxState.m_pxSoundIDTree->Remove(Key(eSoundID));
        TEVRA_ASSERT(ok, "failed to delete sound");
        rxState.m_aiIndexSoundID[iLoadedSoundIndex] = TEVRA_SID_NO_SOUND;
        return false;
    }
    RecordAtResetPoint(eSoundID);
    // A second sound of the same name keeps no name: the first is the one found by it.
    if (uNameHash != 0 && rxState.m_pxNameTree->Add(uNameHash, &rxState.m_aiIndexSoundID[iLoadedSoundIndex]))
        rxState.m_pxSoundProperties[iLoadedSoundIndex].m_uNameHash = uNameHash;
    return true;
}

bool Tevra_Sound_System::UnloadSound(s32 eSoundID)
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    const s32 iLoadedSoundIndex = GetLoadedSoundIndex(eSoundID);
    if (iLoadedSoundIndex < 0)
    {
        TEVRA_FAIL("failed to unload sound: sound not found");
        return false;
    }
    StopActiveSoundsOf(iLoadedSoundIndex);
    Tevra_SoundProperties& rxProperties = rxState.m_pxSoundProperties[iLoadedSoundIndex];
    if (rxProperties.m_iLoadedSoundIndexMapping == Tevra_SoundProperties::MAPPING_NONE)
    {
        if (!Platform_UnloadSound(iLoadedSoundIndex))
            return false;
        CutMappingsTo(iLoadedSoundIndex);
    }
    const bool ok = rxState.m_pxSoundIDTree->Remove(Key(eSoundID));
    TEVRA_ASSERT(ok, "Failed to delete node");
    if (rxProperties.m_uNameHash != 0)
        rxState.m_pxNameTree->Remove(rxProperties.m_uNameHash);
    rxProperties.SetDefaults();
    rxState.m_aiIndexSoundID[iLoadedSoundIndex] = TEVRA_SID_NO_SOUND;
    return ok;
}

void Tevra_Sound_System::AddSoundMapping(s32 eNewSoundID, s32 eExistingSoundID)
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    const s32 iExistingIndex = GetLoadedSoundIndex(eExistingSoundID);
    if (!CheckMapping(iExistingIndex >= 0, "Existing destination sound for mapping hasn't been loaded yet"))
        return;
    if (!CheckMapping(eNewSoundID != TEVRA_SID_NO_SOUND, "sound ID 0 stands for no sound"))
        return;
    // Along the chain to the sound that owns the data (or to one whose data has gone).
    s32 iTarget = iExistingIndex;
    for (s32 iStep = 0; iStep < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS; ++iStep)
    {
        const s32 iNext = rxState.m_pxSoundProperties[iTarget].m_iLoadedSoundIndexMapping;
        if (iNext < 0)
            break;
        iTarget = iNext;
    }
    if (rxState.m_pxSoundProperties[iTarget].m_iLoadedSoundIndexMapping == Tevra_SoundProperties::MAPPING_NO_DATA)
        iTarget = Tevra_SoundProperties::MAPPING_NO_DATA;

    s32 iNewIndex = TEVRA_INVALID_HANDLE;
    if (rxState.m_pxSoundIDTree->FindOrAdd(Key(eNewSoundID), true, iNewIndex))
    {
        CheckMapping(rxState.m_pxSoundProperties[iNewIndex].m_iLoadedSoundIndexMapping == iTarget,
                     "sound mappings being reloaded but don't match");
        return;
    }
    if (iNewIndex == TEVRA_INVALID_HANDLE)
        return;
    TakeIndex(iNewIndex, eNewSoundID);
    rxState.m_pxSoundProperties[iNewIndex].m_iLoadedSoundIndexMapping = iTarget;
    RecordAtResetPoint(eNewSoundID);
}

s32 Tevra_Sound_System::RegisterSound(s32 eSoundID)
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    if (!rxState.m_bInitialised || !TEVRA_VERIFY(eSoundID != TEVRA_SID_NO_SOUND, "sound ID 0 stands for no sound"))
        return TEVRA_INVALID_HANDLE;
    s32 iLoadedSoundIndex = TEVRA_INVALID_HANDLE;
    if (rxState.m_pxSoundIDTree->FindOrAdd(Key(eSoundID), true, iLoadedSoundIndex))
    {
        TEVRA_FAIL("sound already loaded");
        return TEVRA_INVALID_HANDLE;
    }
    if (iLoadedSoundIndex != TEVRA_INVALID_HANDLE)
        TakeIndex(iLoadedSoundIndex, eSoundID);
    return iLoadedSoundIndex;
}

bool Tevra_Sound_System::IsSoundLoaded(s32 eSoundID)
{
    return GetLoadedSoundIndex(eSoundID) >= 0;
}

s32 Tevra_Sound_System::GetLoadedSoundIndex(s32 eSoundID)
{
    if (!g_xSoundSystem.m_pxSoundIDTree)
        return TEVRA_INVALID_HANDLE;
    return g_xSoundSystem.m_pxSoundIDTree->FindHandle(Key(eSoundID));
}

Tevra_SoundProperties* Tevra_Sound_System::GetSoundProperties(s32 eSoundID)
{
    const s32 iLoadedSoundIndex = GetLoadedSoundIndex(eSoundID);
    return iLoadedSoundIndex >= 0 ? &g_xSoundSystem.m_pxSoundProperties[iLoadedSoundIndex] : nullptr;
}

s32 Tevra_Sound_System::GetSoundIDFromNameHash(u32 uNameHash)
{
    if (!g_xSoundSystem.m_pxNameTree || uNameHash == 0)
        return TEVRA_SID_NO_SOUND;
    const s32* piSoundID = g_xSoundSystem.m_pxNameTree->Find(uNameHash);
    return piSoundID ? *piSoundID : TEVRA_SID_NO_SOUND;
}

bool Tevra_Sound_System::LoadReplaceableSound(s32 eSoundID)
{
    const s32 iLoadedSoundIndex = GetLoadedSoundIndex(eSoundID);
    if (iLoadedSoundIndex < 0)
    {
        TEVRA_FAIL("sound not loaded");
        return false;
    }
    return Platform_LoadReplaceableSound(iLoadedSoundIndex);
}

bool Tevra_Sound_System::SwapReplaceableSound(s32 eExistingSoundID, s32 eNewSoundID)
{
    const s32 iExistingIndex = GetLoadedSoundIndex(eExistingSoundID);
    if (iExistingIndex < 0)
    {
        TEVRA_FAIL("existing sound not loaded");
        return false;
    }
    if (eExistingSoundID == eNewSoundID)
        return true;
    const s32 iNewIndex = GetLoadedSoundIndex(eNewSoundID);
    if (iNewIndex < 0)
    {
        TEVRA_FAIL("new sound not loaded");
        return false;
    }
    return Platform_SwapReplaceableSound(iExistingIndex, iNewIndex);
}

void Tevra_Sound_System::SetResetPoint()
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    if (!rxState.m_bInitialised)
        return;
    // Sounds recorded by an earlier reset point stay loaded and are no longer recorded.
    TEVRA_ASSERT((rxState.m_pxResetPoint == NULL), "Tevra_Sound_System::SetResetPoint() called more than once.");
    TEVRA_DELETE(rxState.m_pxResetPoint);
    rxState.m_pxResetPoint = TEVRA_NEW Tevra_HashTree<>(16, TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS);
    Platform_SetResetPoint();
}

void Tevra_Sound_System::ClearResetPoint()
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    if (!rxState.m_pxResetPoint)
        return;
    UnloadResetPointSounds();
    TEVRA_DELETE(rxState.m_pxResetPoint);
}

bool Tevra_Sound_System::HasResetPoint()
{
    return g_xSoundSystem.m_pxResetPoint != nullptr;
}
