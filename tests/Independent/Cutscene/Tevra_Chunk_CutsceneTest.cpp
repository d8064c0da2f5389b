// The cutscene chunks: every version written by the content writer reads back to the same record, and each
// kind of bad chunk is reported and refused while the chunks around it load.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_CutsceneChunks.h"

#include <gtest/gtest.h>

#include <functional>

namespace CC = Tevra_CutsceneChunks;
using Actor = Tevra_CutsceneActorRecord;
using Attachment = Tevra_CutsceneAttachmentRecord;
using Cutscene = Tevra_CutsceneRecord;

namespace
{
// Builds a track whose per-pivot arrays have the same length. Values vary with the pivot index, so
// pivots read in the wrong order would differ. Zero pivots gives empty arrays, which a refusal
// case uses.
Tevra_CutsceneTrackRecord TrackRecord(const char* pcName, u32 uPivots, bool bHolds)
{
    Tevra_CutsceneTrackRecord xTrack;
    xTrack.m_xName = pcName;
    for (u32 u = 0; u < uPivots; ++u)
    {
        xTrack.m_axPositions.push_back({static_cast<f32>(u), 2.0f, -1.0f});
        xTrack.m_afTimes.push_back(static_cast<f32>(u) * 1.5f);
        xTrack.m_auPivotFlags.push_back(u & 3);
        xTrack.m_axRotations.push_back({0.0f, 0.6f, 0.0f, 0.8f});
        // Without holds the array stays empty instead of being filled with zeros, and the reader
        // is expected to keep that difference.
        if (bHolds)
            xTrack.m_afHoldTimes.push_back(0.25f * static_cast<f32>(u));
    }
    xTrack.m_uTrackFlags = 0x45;
    return xTrack;
}

// A camera looking at a marker, a character wearing one attachment of each kind, a prop, and one event of each
// kind. With bCharacter false the character and its attachments are left out (old actor versions cannot hold
// one).
Cutscene Intro(bool bCharacter = true)
{
    Cutscene xCutscene;
    xCutscene.m_xName = "Intro";
    xCutscene.m_xFolderName = "Cutscenes\\Intro";
    xCutscene.m_xSoundTrackName = "Music\\intro.ogg";
    xCutscene.m_fDuration = 12.0f;
    xCutscene.m_uFlags = 0x205;
    xCutscene.m_uStaticMessageBlock = 0x1234;
    xCutscene.m_fVolume = 0.75f;
    xCutscene.m_fStartTime = 1.5f;
    xCutscene.m_auHeaderWords[0] = 7;
    // Gives each list eight empty entries, so index 7 is the last good one and 8 the first bad
    // one, which the refusal cases use.
    for (Tevra_CutsceneNameList& rxList : xCutscene.m_axNameLists)
        rxList.m_xNames.assign(8, std::string());
    xCutscene.m_axNameLists[Cutscene::SKIN_NAMES].m_xNames[0] = "soldier";
    xCutscene.m_axNameLists[Cutscene::SKIN_FILES].m_xNames[0] = "Characters\\soldier";
    // Replaces the eight entries with twelve for the animation names alone; the animation files
    // keep eight. Index 11 is now the last good one and 12 the first bad one.
    xCutscene.m_axNameLists[Cutscene::ANIMATION_NAMES].m_xNames.assign(12, std::string());
    xCutscene.m_axNameLists[Cutscene::ANIMATION_NAMES].m_xNames[11] = "walk";
    xCutscene.m_axNameLists[Cutscene::ANIMATION_NAMES].m_xNames[3] = "idle";

    Actor xCamera;
    xCamera.m_iType = Actor::CAMERA;
    xCamera.m_xName = "Camera";
    xCamera.m_uGUID = 40001;
    // Must match the marker's name below. The old-version test expects this same name to be worked
    // out from the marker when the chunk lacks it.
    xCamera.m_xTargetName = "Target";
    xCamera.m_fFieldOfView = 1.1f;
    xCamera.m_uNumberOfTracks = 2;
    // One track with hold times and one without, so both forms are written and read.
    xCamera.m_xTracks = {TrackRecord("fly", 4, true), TrackRecord("still", 1, false)};
    Actor xTarget;
    xTarget.m_iType = Actor::MARKER;
    xTarget.m_xName = "Target";
    xTarget.m_uLinkedEntityGUID = 77;
    xTarget.m_uFlags = 2;
    xTarget.m_uNumberOfTracks = 1;
    xTarget.m_xTracks = {TrackRecord("look", 2, false)};
    Actor xProp;
    xProp.m_iType = Actor::PROP;
    xProp.m_xName = "Crate";
    xProp.m_uShapeID = 0xABCD;
    xProp.m_uPropFlags = 0x10;
    // The order is relied on: camera 0, marker 1, prop 2. The character is appended afterwards as
    // 3, so the first three keep their indices when it is left out.
    xCutscene.m_xActors = {xCamera, xTarget, xProp};
    if (bCharacter)
    {
        Actor xFigure;
        xFigure.m_iType = Actor::CHARACTER;
        xFigure.m_xName = "Figure";
        xFigure.m_iSkinIndex = 0;
        xFigure.m_iAnimationIndex = 11;
        xFigure.m_uAnimationFlags = 0x40000001;
        xFigure.m_fTweenTime = 0.2f;
        xFigure.m_uRenderFlags = 0x1000000;
        xFigure.m_uTextureHash = 0x5151;
        xFigure.m_uNumberOfTracks = 1;
        xFigure.m_xTracks = {TrackRecord("walk", 3, true)};
        // Attachments go in by type, so the type is also the index into the vector. IDs run from
        // 100 in the same order; the events' attachment ID 103 is that of type 3.
        for (s32 iType = 0; iType < Attachment::NUMBER_OF_TYPES; ++iType)
        {
            Attachment xAttachment;
            xAttachment.m_iType = iType;
            xAttachment.m_xMarkerName = "hand";
            xAttachment.m_xName = "thing" + std::to_string(iType);
            xAttachment.m_uID = 100 + static_cast<u32>(iType);
            xAttachment.m_uFlags = 1;
            xAttachment.m_iSkinIndex = 0;
            xAttachment.m_iAnimationIndex = 3;
            xAttachment.m_uShapeID = 9;
            xAttachment.m_xLinkName = "Crate";
            xAttachment.m_uEntityGUID = 55;
            xAttachment.m_afColour[1] = 0.5f;
            xAttachment.m_fSize = 2.0f;
            xAttachment.m_uCoronaFlags = 3;
            xAttachment.m_iTexture = -1;
            xAttachment.m_uEffectTemplateID = 17;
            xFigure.m_xAttachments.push_back(xAttachment);
        }
        // The declared count is a field apart from the vector, which lets a refusal case make the
        // two disagree.
        xFigure.m_uNumberOfAttachments = static_cast<u32>(xFigure.m_xAttachments.size());
        xCutscene.m_xActors.push_back(xFigure);
    }
    xCutscene.m_uNumberOfActors = static_cast<u32>(xCutscene.m_xActors.size());

    // Events also go in by type, so m_xEvents[TCET_Fade] is the fade event. Fields are filled in
    // whatever the type.
    for (s32 iType = 0; iType < TCET_NumberOfTypes; ++iType)
    {
        Tevra_CutsceneEventRecord xEvent;
        xEvent.m_iType = iType;
        // Half a second per type gives each event its own time: the fade, type 10, triggers at
        // 5.0.
        xEvent.m_fTriggerTime = 0.5f * static_cast<f32>(iType);
        // Odd types name the marker in another case and must resolve to actor 1; even types name
        // nobody and must resolve to -1.
        xEvent.m_xTargetName = iType % 2 ? "target" : "Nobody";
        xEvent.m_uKept = 4;
        // Differs from "Camera" in case only, so it must resolve to actor 0.
        xEvent.m_xTriggerActorName = "CAMERA";
        xEvent.m_uTriggerMask = 0xF;
        xEvent.m_uFlags = 1;
        xEvent.m_uVariant = 2;
        xEvent.m_uAnimationFlags = 0x3;
        xEvent.m_fTween = 0.3f;
        xEvent.m_iAnimationIndex = 11;
        xEvent.m_fStartTime = 0.1f;
        xEvent.m_fEndTime = 0.9f;
        xEvent.m_fWeight = 0.5f;
        xEvent.m_fDuration = 2.0f;
        xEvent.m_fValue = 1.25f;
        xEvent.m_fSecondValue = 3.0f;
        xEvent.m_uMessageBlock = 0x77;
        xEvent.m_fLoopLength = 10.0f;
        xEvent.m_iLoopEventIndex = 1;
        xEvent.m_uAttachmentID = 103;
        xEvent.m_xStart = {1.0f, 2.0f, 3.0f};
        xEvent.m_xEnd = {4.0f, 5.0f, 6.0f};
        xEvent.m_uTextureKey = 8;
        // Each slot holds its own index, so a shifted or swapped parameter would change the bytes.
        for (u32 u = 0; u < 20; ++u)
            xEvent.m_afBeamParameters[u] = static_cast<f32>(u);
        xEvent.m_afColour[2] = 1.0f;
        xEvent.m_uFadeFlags = 1;
        xEvent.m_uSequence = 2;
        xEvent.m_uWhich = 1;
        xEvent.m_uTextHash = 0xFEED;
        xEvent.m_xName = "Crate";
        xCutscene.m_xEvents.push_back(xEvent);
    }
    xCutscene.m_uNumberOfEvents = static_cast<u32>(xCutscene.m_xEvents.size());
    return xCutscene;
}

// Tests write a record to a real file, load it through the registered readers and look the result
// up by name. Loaded cutscenes are shared state that lasts until Reset, so a test that loads the
// same name twice must reset in between, unless it wants the second refused.
class CutsceneChunkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Chunk_Cutscene::RegisterReaders(true);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order, after dropping the loaded cutscenes so that the next test
        // starts with none.
        Tevra_Chunk_Cutscene::Reset();
        Tevra_Chunk_Cutscene::RegisterReaders(false);
        Tevra_FileAccess::Shutdown();
    }

    void Load(Tevra_ChunkWriter& rxWriter)
    {
        // Ends the chunk stream, so a test must have written its last chunk before calling this.
        rxWriter.WriteEndMarker();
        // The counter gives each load in a test a file name of its own.
        const std::string xPath = m_xFolder / ("cutscene" + std::to_string(m_iFiles++) + ".tvx");
        // A failed assertion leaves only this function, not the calling test, so tests check what
        // was loaded afterwards.
        ASSERT_TRUE(rxWriter.SaveToFile(xPath));
        Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    void Load(const Cutscene& rxCutscene, const CC::Versions& rxVersions = {})
    {
        Tevra_ChunkWriter xWriter;
        CC::WriteCutscene(xWriter, rxCutscene, rxVersions);
        Load(xWriter);
    }

    // Null when no cutscene of that name is loaded. Tests call this again after a Reset instead of
    // keeping the old pointer.
    static const Cutscene* Find(const char* pcName) { return Tevra_Chunk_Cutscene::FindCutscene(Tevra_HashName(pcName)); }

    // The chunks a record makes at the given versions, without the magic.
    static std::vector<u8> Bytes(const Cutscene& rxCutscene, const CC::Versions& rxVersions)
    {
        Tevra_ChunkWriter xWriter(false);
        CC::WriteCutscene(xWriter, rxCutscene, rxVersions);
        return xWriter.GetData();
    }

    TempFolder m_xFolder;
    s32 m_iFiles = 0;
};
} // namespace

// Written again, a cutscene read at any version gives the bytes it was read from: every field of that version
// made the way into the record and back.
TEST_F(CutsceneChunkTest, EveryVersionReadsBackToTheSameChunks)
{
    std::vector<std::pair<CC::Versions, bool>> xCases;
    // Each loop varies the version of one chunk kind and leaves the others at their defaults, so a
    // failure points to one reader.
    for (s32 i = 0; i <= TEVRA_CHUNK_CUTSCENE_VERSION; ++i)
        xCases.push_back({{.iCutscene = i}, true});
    // Actor chunks can hold a character from version 9 on; for older ones the record is built
    // without it.
    for (s32 i = 0; i <= TEVRA_CHUNK_ACTOR_VERSION; ++i)
        xCases.push_back({{.iActor = i}, i >= 9});
    for (s32 i = 0; i <= TEVRA_CHUNK_CUTSCENETRACK_VERSION; ++i)
        xCases.push_back({{.iTrack = i}, true});
    for (s32 i = 0; i <= TEVRA_CHUNK_CUTSCENEATTACHMENT_VERSION; ++i)
        xCases.push_back({{.iAttachment = i}, true});
    // Starts at 5 because older animation events carry names instead of a list index. They would
    // not come back as the same bytes, and have a test of their own below.
    for (s32 i = 5; i <= TEVRA_CHUNK_CUTSCENEEVENT_VERSION; ++i)
        xCases.push_back({{.iEvent = i}, true});
    for (const auto& [xVersions, bCharacter] : xCases)
    {
        SCOPED_TRACE(testing::Message() << "versions " << xVersions.iCutscene << " " << xVersions.iActor << " "
                                        << xVersions.iTrack << " " << xVersions.iAttachment << " " << xVersions.iEvent);
        // Each case loads a cutscene named "Intro"; without this the second would be refused as a
        // duplicate.
        Tevra_Chunk_Cutscene::Reset();
        const Cutscene xWritten = Intro(bCharacter);
        Load(xWritten, xVersions);
        const Cutscene* pxRead = Find("Intro");
        ASSERT_NE(pxRead, nullptr);
        // The sizes are checked first because a refused chunk would otherwise show only as a long
        // byte mismatch.
        ASSERT_EQ(pxRead->m_xActors.size(), xWritten.m_xActors.size());
        ASSERT_EQ(pxRead->m_xEvents.size(), xWritten.m_xEvents.size());
        // Both sides are written at the version that was read, so fields that version cannot hold
        // do not count as differences.
        EXPECT_EQ(Bytes(*pxRead, xVersions), Bytes(xWritten, xVersions));
    }
}

// The fields land where they belong, and what older versions lack takes its stated default.
TEST_F(CutsceneChunkTest, FieldsLandInTheirPlacesAndOldVersionsTakeDefaults)
{
    Load(Intro());
    const Cutscene* pxIntro = Find("Intro");
    ASSERT_NE(pxIntro, nullptr);
    EXPECT_EQ(pxIntro->m_xSoundTrackName, "Music\\intro.ogg");
    EXPECT_EQ(pxIntro->m_uStaticMessageBlock, 0x1234);
    EXPECT_EQ(pxIntro->m_axNameLists[Cutscene::ANIMATION_NAMES].GetCapacity(), 12u);
    EXPECT_EQ(pxIntro->m_axNameLists[Cutscene::ANIMATION_NAMES].GetName(11), "walk");
    // The character is the last actor added, after camera, marker and prop.
    const Actor& rxFigure = pxIntro->m_xActors[3];
    EXPECT_EQ(rxFigure.m_iAnimationIndex, 11);
    EXPECT_EQ(rxFigure.m_xAttachments[Attachment::ACTOR].m_xLinkName, "Crate");
    EXPECT_EQ(rxFigure.m_xAttachments[Attachment::EFFECT].m_uEffectTemplateID, 17u);
    EXPECT_TRUE(pxIntro->m_xActors[1].m_xTracks[0].m_afHoldTimes.empty()) << "no hold flag: no holds, not zeros";
    // One hold time per pivot, and the "fly" track has four.
    EXPECT_EQ(pxIntro->m_xActors[0].m_xTracks[0].m_afHoldTimes.size(), 4u);
    const Tevra_CutsceneEventRecord& rxFade = pxIntro->m_xEvents[TCET_Fade];
    EXPECT_EQ(rxFade.m_fTriggerTime, 5.0f);
    EXPECT_EQ(rxFade.m_afColour[2], 1.0f);
    // Actor names resolve without case; a name nobody has resolves to none.
    EXPECT_EQ(pxIntro->m_xEvents[1].m_iTargetActor, 1);
    EXPECT_EQ(pxIntro->m_xEvents[0].m_iTargetActor, -1);
    EXPECT_EQ(pxIntro->m_xEvents[0].m_iTriggerActor, 0);

    // Old actors: no GUID before 5; a camera before 12 looks at the first marker before it, or at "Camera Target".
    Tevra_Chunk_Cutscene::Reset();
    Cutscene xOld = Intro(false);
    // Puts the marker ahead of the camera, so a camera without a stored target finds one before
    // it. The camera is then actor 1.
    std::swap(xOld.m_xActors[0], xOld.m_xActors[1]);
    Load(xOld, {.iActor = 4});
    ASSERT_NE(Find("Intro"), nullptr);
    EXPECT_EQ(Find("Intro")->m_xActors[1].m_xTargetName, "Target");
    EXPECT_EQ(Find("Intro")->m_xActors[1].m_uGUID, TEVRA_CUTSCENE_NO_GUID);
    Tevra_Chunk_Cutscene::Reset();
    // In the usual order the camera comes first and has no marker before it, so it falls back to
    // the fixed name.
    Load(Intro(false), {.iActor = 11});
    EXPECT_EQ(Find("Intro")->m_xActors[0].m_xTargetName, "Camera Target");
}

// Animation events before version 5 name their animation and file: both go into the first empty entries of their
// lists, which must be the same entry; before version 3 there is no file name, so the two cannot agree.
TEST_F(CutsceneChunkTest, OldAnimationEventsAddTheirNamesToTheLists)
{
    Cutscene xCutscene = Intro(false);
    xCutscene.m_xEvents.clear();
    // Set by hand because the event chunks are written one by one below. It must cover all three,
    // or the third would be refused for the count instead of its names.
    xCutscene.m_uNumberOfEvents = 3;
    Tevra_CutsceneEventRecord xEvent;
    Tevra_ChunkWriter xWriter;
    CC::WriteCutsceneChunk(xWriter, xCutscene, TEVRA_CHUNK_CUTSCENE_VERSION);
    CC::WriteEventChunk(xWriter, xEvent, 3, "run", "run.anm");
    CC::WriteEventChunk(xWriter, xEvent, 4, "jump", "jump.anm");
    // No file name can be given at this version, so only the animation name has an entry to go to.
    CC::WriteEventChunk(xWriter, xEvent, 2, "fall");
    InputRefusalCapture xRefusals;
    Load(xWriter);
    const Cutscene* pxRead = Find("Intro");
    ASSERT_NE(pxRead, nullptr);
    // Three events are declared and two kept: the refused one leaves no empty record behind.
    ASSERT_EQ(pxRead->m_xEvents.size(), 2u);
    // Entries 3 and 11 of the animation names are taken: "run" and "jump" fill 0 and 1 of both lists.
    EXPECT_EQ(pxRead->m_xEvents[0].m_iAnimationIndex, 0);
    EXPECT_EQ(pxRead->m_xEvents[1].m_iAnimationIndex, 1);
    EXPECT_EQ(pxRead->m_axNameLists[Cutscene::ANIMATION_NAMES].GetName(1), "jump");
    EXPECT_EQ(pxRead->m_axNameLists[Cutscene::ANIMATION_FILES].GetName(1), "jump.anm");
    EXPECT_TRUE(xRefusals.HasMessage("different indices"));
}

// Each bad chunk is reported and refused, and nothing of it is kept; the chunks before it stay, and what follows
// loads where it still has a cutscene and actor to belong to.
TEST_F(CutsceneChunkTest, BadChunksAreReportedAndRefused)
{
    // Each row damages one thing in a fresh "Intro" and gives the expected report and what is
    // left. Bad indices are the first past the end: 12 for twelve animation names, 8 for eight
    // skins, 19 for events 0 to 18. Bad types work the same way: 4 for actors, 6 for attachments,
    // 19 for events.
    const struct
    {
        const char* pcWhat;
        // Runs on the record before it is written, so the damage reaches the reader through a real
        // file.
        std::function<void(Cutscene&)> pfnBreak;
        const char* pcReport;
        // False only for the soundtrack rows: the name sits in the cutscene chunk itself, so
        // refusing it leaves the actors and events nothing to belong to.
        bool bCutsceneLoads;
        // A refused actor drops the count to 3. A refused track or attachment leaves its actor in
        // place, so those rows keep 4. With two declared, the third and fourth actors are refused
        // and 2 stay.
        u32 uActors; // of the 4
        // One refused event leaves 18, and a declared count of 5 leaves the first five. Refusing
        // an actor does not cost any events: they still number 19.
        u32 uEvents; // of the 19
    } axCases[] = {
        {"a soundtrack leaving its folder", [](Cutscene& rx) { rx.m_xSoundTrackName = "Music\\..\\..\\secret"; },
         "leaves its folder", false, 0, 0},
        {"an absolute soundtrack", [](Cutscene& rx) { rx.m_xSoundTrackName = "/etc/passwd"; }, "leaves its folder", false, 0, 0},
        {"a character's animation past its list", [](Cutscene& rx) { rx.m_xActors[3].m_iAnimationIndex = 12; },
         "past its name list", true, 3, 19},
        {"an attachment's skin past its list", [](Cutscene& rx) { rx.m_xActors[3].m_xAttachments[0].m_iSkinIndex = 8; },
         "past its name list", true, 4, 19},
        {"an event's animation past its list", [](Cutscene& rx) { rx.m_xEvents[3].m_iAnimationIndex = 12; },
         "past the animation names", true, 4, 18},
        {"a loop back past the events", [](Cutscene& rx) { rx.m_xEvents[TCET_LoopBack].m_iLoopEventIndex = 19; },
         "loop goes back", true, 4, 18},
        {"more actors than declared", [](Cutscene& rx) { rx.m_uNumberOfActors = 2; }, "beyond the cutscene's actor count",
         true, 2, 19},
        {"more events than declared", [](Cutscene& rx) { rx.m_uNumberOfEvents = 5; }, "beyond the cutscene's event count",
         true, 4, 5},
        {"more tracks than declared", [](Cutscene& rx) { rx.m_xActors[0].m_uNumberOfTracks = 1; }, "beyond the actor's track count",
         true, 4, 19},
        {"more attachments than declared", [](Cutscene& rx) { rx.m_xActors[3].m_uNumberOfAttachments = 5; }, "next attachment",
         true, 4, 19},
        {"an unknown actor type", [](Cutscene& rx) { rx.m_xActors[2].m_iType = 4; }, "unknown actor type", true, 3, 19},
        {"an unknown attachment type", [](Cutscene& rx) { rx.m_xActors[3].m_xAttachments[5].m_iType = 6; },
         "unknown attachment type", true, 4, 19},
        {"an unknown event type", [](Cutscene& rx) { rx.m_xEvents[18].m_iType = 19; }, "unknown event type", true, 4, 18},
        {"an attachment on a prop", [](Cutscene& rx) { std::swap(rx.m_xActors[2].m_xAttachments, rx.m_xActors[3].m_xAttachments); rx.m_xActors[2].m_uNumberOfAttachments = 6; },
         "needs a character", true, 4, 19},
        {"a track of no pivots", [](Cutscene& rx) { rx.m_xActors[0].m_xTracks[1] = TrackRecord("empty", 0, false); },
         "needs a pivot", true, 4, 19},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        // The rows share one cutscene name, so what the last row loaded must go first.
        Tevra_Chunk_Cutscene::Reset();
        Cutscene xCutscene = Intro();
        rxCase.pfnBreak(xCutscene);
        // A new capture for each row, declared before the load whose reports it has to hold.
        InputRefusalCapture xRefusals;
        Load(xCutscene);
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << xRefusals.Last();
        const Cutscene* pxRead = Find("Intro");
        ASSERT_EQ(pxRead != nullptr, rxCase.bCutsceneLoads);
        // The row ends here, since there is no record to look into. The count of 0 shows that no
        // half-read cutscene was kept under some other name.
        if (!pxRead)
        {
            EXPECT_EQ(Tevra_Chunk_Cutscene::GetNumberOfCutscenes(), 0u);
            continue;
        }
        EXPECT_EQ(pxRead->m_xActors.size(), rxCase.uActors);
        EXPECT_EQ(pxRead->m_xEvents.size(), rxCase.uEvents);
        // Fewer tracks than declared is fine, more is not: the row with an empty track keeps 1 of
        // 2, and the row declaring one track keeps 1 of 1.
        EXPECT_LE(pxRead->m_xActors[0].m_xTracks.size(), pxRead->m_xActors[0].m_uNumberOfTracks);
    }
}

// A second cutscene of a loaded name is refused with everything after it; a name list may not ask for more
// entries than its chunk could name nor name one past its end, and a count that does not fit its chunk refuses it.
TEST_F(CutsceneChunkTest, DuplicatesWideListsAndOversizedCountsAreRefused)
{
    Load(Intro());
    // Created after the first load, so the reports below come from the second.
    InputRefusalCapture xRefusals;
    Cutscene xSecond = Intro();
    // Marks the second record, so the duration check below tells which of the two was kept.
    xSecond.m_fDuration = 99.0f;
    Load(xSecond);
    EXPECT_TRUE(xRefusals.HasMessage("This cutscene already exists"));
    // The second file's actors and events must not attach themselves to the cutscene already
    // loaded.
    EXPECT_TRUE(xRefusals.HasMessage("no cutscene to belong to"));
    EXPECT_EQ(Tevra_Chunk_Cutscene::GetNumberOfCutscenes(), 1u);
    EXPECT_EQ(Find("Intro")->m_fDuration, 12.0f);

    // Highest index 0x7FFFFFFF: the list would outgrow the chunk many times over.
    Tevra_Chunk_Cutscene::Reset();
    Cutscene xWide = Intro();
    xWide.m_xName = "Wide";
    Tevra_ChunkWriter xWriter;
    // The writer already holds the magic at this point, so offsets into the chunk start here and
    // not at 0.
    const std::size_t uStart = xWriter.GetSize();
    CC::WriteCutsceneChunk(xWriter, xWide, TEVRA_CHUNK_CUTSCENE_VERSION);
    // The first list's highest index follows the header, name, type, ignored word, folder, soundtrack, duration
    // and the list's count.
    const std::size_t uHighest = uStart + TEVRA_CHUNK_CUTS_HEADER_BYTES + 8 + 4 + 4 + 16 + 16 + 4 + 4;
    // The sum above rests on string lengths: text plus terminator, padded to a multiple of four.
    // "Wide" takes 8 bytes, and the folder and soundtrack, 15 characters each, take 16. Changing
    // one of these names, or a field before the list, moves the place to patch.
    xWriter.PatchU32(uHighest, 0x7FFFFFFF);
    Load(xWriter);
    EXPECT_TRUE(xRefusals.HasMessage("wider than its chunk"));
    EXPECT_EQ(Find("Wide"), nullptr);

    // The same list's one entry ("soldier" at 0) moved to index 8 of its 8.
    Tevra_ChunkWriter xPast;
    // The same record gives the same layout, so the offset found above still holds for this
    // writer.
    CC::WriteCutsceneChunk(xPast, xWide, TEVRA_CHUNK_CUTSCENE_VERSION);
    // The first entry's own index lies four bytes after the list's highest index. That one is left
    // at 7, so the list is of good size and only the entry is wrong.
    xPast.PatchU32(uHighest + 4, 8);
    Load(xPast);
    EXPECT_TRUE(xRefusals.HasMessage("entry lies past its list"));
    EXPECT_EQ(Find("Wide"), nullptr);

    Tevra_Chunk_Cutscene::Reset();
    // Cut down to a camera without events or written tracks, so the track chunk added by hand
    // comes right after the actor it belongs to. The camera still declares two tracks, so the
    // chunk is not refused for the track count.
    Cutscene xHuge = Intro(false);
    xHuge.m_xEvents.clear();
    xHuge.m_uNumberOfEvents = 0;
    xHuge.m_xActors.resize(1);
    xHuge.m_uNumberOfActors = 1;
    xHuge.m_xActors[0].m_xTracks.clear();
    Tevra_ChunkWriter xHugeWriter;
    CC::WriteCutscene(xHugeWriter, xHuge);
    // Declares 0x10000000 = 268435456 pivots, but the chunk holds no more than a name. The count
    // has to be checked against the chunk's size.
    xHugeWriter.BeginChunk(TEVRA_CHUNK_CTTR, TEVRA_CHUNK_CUTSCENETRACK_VERSION, 0, {0x10000000u});
    xHugeWriter.WriteString("huge");
    xHugeWriter.EndChunk();
    Load(xHugeWriter);
    EXPECT_TRUE(xRefusals.HasMessage("pivot count (268435456) does not fit"));
    ASSERT_NE(Find("Intro"), nullptr);
    // Only the track is refused; the cutscene and its camera stay.
    EXPECT_TRUE(Find("Intro")->m_xActors[0].m_xTracks.empty());
}

// Needs no fixture: the check works on the name alone, without files or registered readers.
TEST(CutsceneSoundTrackNameTest, OnlyNamesInsideTheFolderPass)
{
    // Both slashes count as separators. ".." is refused only as a whole part of the path, at the
    // start, in the middle or at the end, so "a/b..c/d" passes. A leading separator or a drive
    // letter is refused as well, since such a name does not start from the folder.
    const struct
    {
        const char* pcName;
        bool bInside;
    } axCases[] = {
        {"intro.ogg", true},         {"Music\\intro.ogg", true},  {"a/b..c/d", true},        {"..", false},
        {"../intro.ogg", false},     {"Music\\..\\x", false},     {"a/b/..", false},         {"/intro.ogg", false},
        {"\\intro.ogg", false},      {"C:intro.ogg", false},
    };
    for (const auto& rxCase : axCases)
        EXPECT_EQ(Tevra_Chunk_Cutscene::IsSoundTrackNameInsideFolder(rxCase.pcName), rxCase.bInside) << rxCase.pcName;
}
