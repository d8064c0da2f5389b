#pragma once
// The cutscenes of the cutscene fuzz targets' level: "Intro" (3 s, a camera looking at a marker, letterboxed) and
// "Ambient" (looping 2 s, a marker), added to the running cutscene system.

#include "FuzzSupport.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"

#include <memory>

namespace FuzzSupport
{
// An actor of a kind on a track from a to b over 0..2 s.
inline void AddCutsceneFuzzActor(Tevra_Cutscene* pxCutscene, s32 iType, const char* pcName, const Tevra_Vector_3& xA,
                                 const Tevra_Vector_3& xB)
{
    Tevra_CutsceneActorRecord xActor;
    xActor.m_iType = iType;
    xActor.m_xName = pcName;
    xActor.m_xTargetName = iType == Tevra_Cutscene_Actor::CAMERA ? "look" : "";
    Tevra_Cutscene_Actor* pxActor = Tevra_Cutscene_Actor::Create(iType, pxCutscene);
    pxActor->ReadRecord(xActor);
    Tevra_CutsceneTrackRecord xTrack;
    xTrack.m_axPositions = {xA, xB};
    xTrack.m_afTimes = {0.0f, 2.0f};
    xTrack.m_auPivotFlags = {0, 0};
    xTrack.m_axRotations.assign(2, Tevra_Quat());
    auto pxTrack = std::make_unique<Tevra_Cutscene_Track>();
    if (pxTrack->SetFromRecord(xTrack))
        pxActor->AddTrack(std::move(pxTrack));
    pxCutscene->AddActor(pxActor);
}

// Adds both; returns the intro.
inline Tevra_Cutscene* AddFuzzCutscenes()
{
    Tevra_Cutscene* pxIntro = TEVRA_NEW Tevra_Cutscene("Intro");
    pxIntro->SetDuration(3.0f);
    pxIntro->SetFlags(Tevra_Cutscene::FLAG_CONTROLS_CAMERA);
    AddCutsceneFuzzActor(pxIntro, Tevra_Cutscene_Actor::CAMERA, "camera", {6.0f, -2.9f, -19.4f}, {4.0f, -2.4f, -12.0f});
    AddCutsceneFuzzActor(pxIntro, Tevra_Cutscene_Actor::MARKER, "look", {0.0f, -1.2f, 0.0f}, {1.0f, -1.0f, 2.7f});
    Tevra_Cutscene* pxAmbient = TEVRA_NEW Tevra_Cutscene("Ambient");
    pxAmbient->SetDuration(2.0f);
    pxAmbient->SetFlags(Tevra_Cutscene::FLAG_LOOP);
    AddCutsceneFuzzActor(pxAmbient, Tevra_Cutscene_Actor::MARKER, "marker", {0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
    Check(Tevra_Cutscene_System::AddCutscene(pxIntro) && Tevra_Cutscene_System::AddCutscene(pxAmbient));
    return pxIntro;
}
} // namespace FuzzSupport
