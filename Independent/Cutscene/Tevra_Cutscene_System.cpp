/*
 * Keeps the loaded cutscenes by name hash, tracks which of them play, and passes skips, subtitles
 * and the letterbox on to those. Starts and stops are first noted in two pending sets; Update
 * builds newly read records, adds the pending starts to the playing set and then takes the pending
 * stops out. Storage owns the cutscenes and the other sets borrow its pointers, so a reset
 * finishes what plays before it deletes.
 */
#include "Independent/Cutscene/Tevra_Cutscene_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_Event.h"
#include "Independent/Cutscene/Tevra_CutsceneController.h"
#include "Independent/Cutscene/Tevra_FMVSubtitles.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Render.h"

#include <map>
#include <vector>

bool Tevra_Cutscene_System::s_bPlayingSoundTrack = false;
bool Tevra_Cutscene_System::s_bCameraCutscenePlaying = false;
s32 Tevra_Cutscene_System::s_iSubtitleFont = 0;

namespace
{
// The four sets; nothing depends on the order in which they are walked. Walks go over a copy of the keys, so a
// cutscene may start or finish (and so change the pending sets) while one is visited.
struct CutsceneSets
{
    std::map<u32, Tevra_Cutscene*> m_xStorage;
    std::map<u32, Tevra_Cutscene*> m_xPlaying;
    std::map<u32, Tevra_Cutscene*> m_xPendingStart;
    std::map<u32, Tevra_Cutscene*> m_xPendingStop;
    // Index of the next chunk record to build; refused records count too, so none is tried twice.
    u32 m_uRecordsBuilt = 0;
};
CutsceneSets s_xCutsceneSets;

// The pointers are borrowed: the walk survives changes to the set, but not the deletion of a
// cutscene it has yet to visit.
std::vector<Tevra_Cutscene*> CutsceneSetSnapshot(const std::map<u32, Tevra_Cutscene*>& rxSet)
{
    std::vector<Tevra_Cutscene*> xCutscenes;
    xCutscenes.reserve(rxSet.size());
    for (const auto& rxEntry : rxSet)
        xCutscenes.push_back(rxEntry.second);
    return xCutscenes;
}
} // namespace

void Tevra_Cutscene_System::Initialise()
{
    Tevra_Chunk_Cutscene::RegisterReaders(true);
    Tevra_FMVSubtitles::RegisterReader(true);
    Tevra_CutsceneController::RegisterEntityKind(true);
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_SKIPCUTSCENES, &HandleSkipMessage);
    s_bCameraCutscenePlaying = false;
    s_bPlayingSoundTrack = false;
}

void Tevra_Cutscene_System::Shutdown()
{
    Reset();
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_SKIPCUTSCENES, nullptr);
    Tevra_CutsceneController::RegisterEntityKind(false);
    Tevra_FMVSubtitles::RegisterReader(false);
    Tevra_Chunk_Cutscene::RegisterReaders(false);
}

void Tevra_Cutscene_System::StopAll()
{
    CutsceneSets& rxSets = s_xCutsceneSets;
    // Brings the playing set up to date as Update would, so that a cutscene started since the last
    // update is finished too and one already stopped is not visited.
    for (const auto& rxEntry : rxSets.m_xPendingStart)
        rxSets.m_xPlaying.emplace(rxEntry.first, rxEntry.second);
    for (const auto& rxEntry : rxSets.m_xPendingStop)
        rxSets.m_xPlaying.erase(rxEntry.first);
    for (Tevra_Cutscene* pxCutscene : CutsceneSetSnapshot(rxSets.m_xPlaying))
        pxCutscene->Finish();
    // Cleared after the Finish calls, so that stops noted by them do not reach the next Update.
    rxSets.m_xPlaying.clear();
    rxSets.m_xPendingStart.clear();
    rxSets.m_xPendingStop.clear();
}

void Tevra_Cutscene_System::Reset()
{
    StopAll();
    CutsceneSets& rxSets = s_xCutsceneSets;
    std::map<u32, Tevra_Cutscene*> xStorage;
    // Storage is emptied before the first delete, so a lookup made during the deletes finds
    // nothing rather than a cutscene already gone.
    xStorage.swap(rxSets.m_xStorage);
    for (auto& rxEntry : xStorage)
        TEVRA_DELETE(rxEntry.second);
    // Finishing during the deletes may have left entries behind.
    rxSets.m_xPlaying.clear();
    rxSets.m_xPendingStart.clear();
    rxSets.m_xPendingStop.clear();
    // Goes back together with the chunk readers' records; left at 5, it would pass over the first
    // five records of the next level.
    rxSets.m_uRecordsBuilt = 0;
    Tevra_Chunk_Cutscene::Reset();
    Tevra_FMVSubtitles::Clear();
    s_bCameraCutscenePlaying = false;
    s_bPlayingSoundTrack = false;
}

u32 Tevra_Cutscene_System::BuildLoadedCutscenes()
{
    CutsceneSets& rxSets = s_xCutsceneSets;
    u32 uAdded = 0;
    while (rxSets.m_uRecordsBuilt < Tevra_Chunk_Cutscene::GetNumberOfCutscenes())
    {
        // The counter moves on before the checks. With three new records, the second under a taken
        // name, two are added and the counter rises by three.
        const Tevra_CutsceneRecord* pxRecord = Tevra_Chunk_Cutscene::GetCutscene(rxSets.m_uRecordsBuilt++);
        if (!pxRecord)
            continue;
        Tevra_Cutscene* pxCutscene = Tevra_Cutscene::CreateFromRecord(*pxRecord);
        if (!pxCutscene)
            continue;
        if (AddCutscene(pxCutscene))
            ++uAdded;
        else
        {
            Tevra_InputRefusal::Report("This cutscene already exists: '%s'", pxCutscene->GetName().c_str());
            TEVRA_DELETE(pxCutscene);
        }
    }
    return uAdded;
}

void Tevra_Cutscene_System::Update()
{
    BuildLoadedCutscenes();
    CutsceneSets& rxSets = s_xCutsceneSets;
    // A name is in at most one pending set, as the add and remove calls cancel each other, so the
    // two loops do not compete; emplace leaves a cutscene that already plays as it is.
    for (const auto& rxEntry : rxSets.m_xPendingStart)
        rxSets.m_xPlaying.emplace(rxEntry.first, rxEntry.second);
    rxSets.m_xPendingStart.clear();
    for (const auto& rxEntry : rxSets.m_xPendingStop)
        rxSets.m_xPlaying.erase(rxEntry.first);
    rxSets.m_xPendingStop.clear();
}

// Takes ownership only when it returns true; for null or a taken hash the pointer stays the
// caller's to delete.
bool Tevra_Cutscene_System::AddCutscene(Tevra_Cutscene* pxCutscene)
{
    if (!pxCutscene)
        return false;
    return s_xCutsceneSets.m_xStorage.emplace(pxCutscene->GetNameHash(), pxCutscene).second;
}

Tevra_Cutscene* Tevra_Cutscene_System::FindCutscene(u32 uNameHash)
{
    // Builds first, so a cutscene can be found once its record is read, without waiting for an
    // update.
    BuildLoadedCutscenes();
    const auto xFound = s_xCutsceneSets.m_xStorage.find(uNameHash);
    return xFound == s_xCutsceneSets.m_xStorage.end() ? nullptr : xFound->second;
}

Tevra_Cutscene* Tevra_Cutscene_System::FindCutsceneByName(const char* pcName)
{
    return pcName ? FindCutscene(Tevra_HashName(pcName)) : nullptr;
}

u32 Tevra_Cutscene_System::GetNumberOfCutscenes()
{
    return static_cast<u32>(s_xCutsceneSets.m_xStorage.size());
}

void Tevra_Cutscene_System::AddPlayingCutscene(Tevra_Cutscene* pxCutscene)
{
    CutsceneSets& rxSets = s_xCutsceneSets;
    // A start cancels a stop noted since the last update: the cutscene has not left the playing
    // set yet and simply stays there.
    if (rxSets.m_xPendingStop.erase(pxCutscene->GetNameHash()) == 0)
        rxSets.m_xPendingStart.emplace(pxCutscene->GetNameHash(), pxCutscene);
}

void Tevra_Cutscene_System::RemovePlayingCutscene(Tevra_Cutscene* pxCutscene)
{
    CutsceneSets& rxSets = s_xCutsceneSets;
    if (rxSets.m_xPendingStart.erase(pxCutscene->GetNameHash()) == 0)
        rxSets.m_xPendingStop.emplace(pxCutscene->GetNameHash(), pxCutscene);
}

bool Tevra_Cutscene_System::IsInPlayingSet(const Tevra_Cutscene* pxCutscene)
{
    return pxCutscene && s_xCutsceneSets.m_xPlaying.count(pxCutscene->GetNameHash()) != 0;
}

u32 Tevra_Cutscene_System::GetNumberOfPlayingCutscenes()
{
    return static_cast<u32>(s_xCutsceneSets.m_xPlaying.size());
}

void Tevra_Cutscene_System::SkipPlayingCutscenes()
{
    // IsPlaying is asked for each one because a finished cutscene stays in the set until Update;
    // one still waiting to start is not skipped.
    for (Tevra_Cutscene* pxCutscene : CutsceneSetSnapshot(s_xCutsceneSets.m_xPlaying))
        if (pxCutscene->HasCameraActors() && pxCutscene->IsPlaying())
            pxCutscene->Skip();
}

bool Tevra_Cutscene_System::HandleSkipMessage(Tevra_Message* /*pxMessage*/)
{
    SkipPlayingCutscenes();
    return true;
}

void Tevra_Cutscene_System::SetCameraCutscenePlaying(bool bOn)
{
    s_bCameraCutscenePlaying = bOn;
    Tevra_Render::SetCutsceneView(bOn);
}

bool Tevra_Cutscene_System::IsCutsceneControllingCamera()
{
    // A cleared flag settles the answer without a walk; a set one still needs a playing cutscene
    // that claims the camera.
    if (!s_bCameraCutscenePlaying)
        return false;
    for (const auto& rxEntry : s_xCutsceneSets.m_xPlaying)
        if (rxEntry.second->ControlsCamera())
            return true;
    return false;
}

void Tevra_Cutscene_System::DrawSubtitles()
{
    if (!s_bCameraCutscenePlaying)
        return;
    for (Tevra_Cutscene* pxCutscene : CutsceneSetSnapshot(s_xCutsceneSets.m_xPlaying))
        pxCutscene->DrawCurrentSubtitle();
}

void Tevra_Cutscene_System::RenderFinalPass()
{
    // Bars first, so that the subtitles are drawn over them.
    if (IsCutsceneControllingCamera())
        Tevra_Cutscene_Event::DrawLetterbox();
    DrawSubtitles();
}

Tevra_Cutscene_Actor* Tevra_Cutscene_System::FindActorByGuid(u32 uGuid)
{
    // Searches the stored cutscenes whether or not they play; the first match in ascending order
    // of name hash wins.
    for (const auto& rxEntry : s_xCutsceneSets.m_xStorage)
        for (u32 u = 0; u < rxEntry.second->GetNumberOfActors(); ++u)
            if (rxEntry.second->GetActor(u)->GetGuid() == uGuid)
                return rxEntry.second->GetActor(u);
    return nullptr;
}

void Tevra_Cutscene_System::CallCallbackForEach(Callback pfnCallback)
{
    if (!TEVRA_VERIFY(pfnCallback, "No cutscene callback function set"))
        return;
    // Walks a copy of the map, so the callback may add cutscenes; those added are not visited.
    for (const auto& rxEntry : std::map<u32, Tevra_Cutscene*>(s_xCutsceneSets.m_xStorage))
        pfnCallback(rxEntry.first, rxEntry.second);
}

void Tevra_Cutscene_System::CallCallbackForEach(CallbackWithData pfnCallback, void* pUser)
{
    if (!TEVRA_VERIFY(pfnCallback, "No cutscene callback function set"))
        return;
    for (const auto& rxEntry : std::map<u32, Tevra_Cutscene*>(s_xCutsceneSets.m_xStorage))
        if (!pfnCallback(rxEntry.first, rxEntry.second, pUser))
            return;
}
