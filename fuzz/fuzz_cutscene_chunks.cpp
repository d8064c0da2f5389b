// Cutscene chunks: any bytes, loaded as a chunk file whose CUTS, CTAC, CTTR, CTAT, CTEV and SUBT chunks become
// cutscene records and the movie subtitles. A malformed chunk must be refused without a crash, a read past its
// body, a hang or a leak; whatever was kept must keep within the counts its headers declared, and every index
// kept must name an entry of its list, and every track kept can be followed over time.
//
// Seeds (fuzz/corpus/cutscene_chunks): files the content writer made: a cutscene of every actor, attachment and
// event kind at the newest versions, the same at old versions, and a subtitle table.
//
// The cutscenes kept are then built and played: started, run on in steps small and large, sent back in time,
// skipped and finished, whatever their actors, tracks and events say.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Independent/Cutscene/Tevra_FMVSubtitles.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include <cstdlib>

namespace
{
void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

void CheckCutscene(const Tevra_CutsceneRecord& rxCutscene)
{
    const Tevra_CutsceneNameList& rxSkins = rxCutscene.m_axNameLists[Tevra_CutsceneRecord::SKIN_NAMES];
    const Tevra_CutsceneNameList& rxAnimations = rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES];
    Check(rxCutscene.m_xActors.size() <= rxCutscene.m_uNumberOfActors);
    Check(rxCutscene.m_xEvents.size() <= rxCutscene.m_uNumberOfEvents);
    Check(!rxCutscene.HasSoundTrack() || Tevra_Chunk_Cutscene::IsSoundTrackNameInsideFolder(rxCutscene.m_xSoundTrackName));
    for (const Tevra_CutsceneActorRecord& rxActor : rxCutscene.m_xActors)
    {
        Check(rxActor.m_xTracks.size() <= rxActor.m_uNumberOfTracks);
        Check(rxActor.m_xAttachments.size() <= rxActor.m_uNumberOfAttachments);
        Check(rxSkins.IsValidIndex(rxActor.m_iSkinIndex) && rxAnimations.IsValidIndex(rxActor.m_iAnimationIndex));
        for (const Tevra_CutsceneTrackRecord& rxTrack : rxActor.m_xTracks)
        {
            Check(!rxTrack.m_axPositions.empty() && rxTrack.m_afTimes.size() == rxTrack.m_axPositions.size() &&
                  rxTrack.m_axRotations.size() == rxTrack.m_axPositions.size() &&
                  (rxTrack.m_afHoldTimes.empty() || rxTrack.m_afHoldTimes.size() == rxTrack.m_axPositions.size()));
            // Whatever the file's times, flags and points, following the track must not fail.
            Tevra_Cutscene_Track xTrack;
            Check(xTrack.SetFromRecord(rxTrack));
            for (f32 fTime : {-1.0f, rxTrack.m_afTimes[0], 0.5f, xTrack.GetEndTime(), xTrack.GetEndTime() + 3.7f})
            {
                Tevra_Vector_3 xPosition;
                Tevra_Matrix xOrientation;
                xTrack.GetPosition(fTime, xPosition, &xTrack);
                xTrack.GetOrientation(fTime, xOrientation);
                xTrack.GetSpeed(fTime);
            }
        }
        for (const Tevra_CutsceneAttachmentRecord& rxAttachment : rxActor.m_xAttachments)
            Check(rxSkins.IsValidIndex(rxAttachment.m_iSkinIndex) &&
                  rxAnimations.IsValidIndex(rxAttachment.m_iAnimationIndex));
    }
    for (const Tevra_CutsceneEventRecord& rxEvent : rxCutscene.m_xEvents)
    {
        Check(rxAnimations.IsValidIndex(rxEvent.m_iAnimationIndex));
        Check(rxEvent.m_iTargetActor < static_cast<s32>(rxCutscene.m_xActors.size()));
        Check(rxEvent.m_iType != TCET_LoopBack ||
              static_cast<u32>(rxEvent.m_iLoopEventIndex) < rxCutscene.m_uNumberOfEvents);
    }
}
// Plays a built cutscene through the operations its owner calls.
bool PlayCutscene(u32 /*uKey*/, Tevra_Cutscene* pxCutscene, void* /*pUser*/)
{
    pxCutscene->Start();
    for (f32 fStep : {0.0f, 0.1f, 0.5f, 3.0f, 40.0f})
        if (pxCutscene->IsPlaying())
            pxCutscene->Update(fStep);
    if (pxCutscene->IsPlaying())
        pxCutscene->AdvanceToTime(0.25f);
    if (pxCutscene->IsPlaying())
        pxCutscene->Skip();
    pxCutscene->Finish();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_Cutscene::RegisterReaders(true);
    Tevra_FMVSubtitles::RegisterReader(true);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    for (u32 u = 0; u < Tevra_Chunk_Cutscene::GetNumberOfCutscenes(); ++u)
        CheckCutscene(*Tevra_Chunk_Cutscene::GetCutscene(u));
    Tevra_Cutscene_System::BuildLoadedCutscenes();
    Tevra_Cutscene_System::CallCallbackForEach(&PlayCutscene, nullptr);
    // The system's reset forgets the records as well.
    Tevra_Cutscene_System::Reset();
    f32 fFade = 0.0f;
    for (u32 u = 0; u < Tevra_FMVSubtitles::GetNumberOfEntries(); ++u)
        Tevra_FMVSubtitles::FindEntry(Tevra_FMVSubtitles::GetEntry(u).m_fStart, fFade);
    Tevra_Chunk_Cutscene::Reset();
    Tevra_FMVSubtitles::Clear();
    return 0;
}
