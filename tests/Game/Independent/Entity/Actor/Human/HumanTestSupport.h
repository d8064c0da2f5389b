/*
 * Builds, for each test, a small running game world whose content is made in memory, saved to a
 * temporary file and read back through the real chunk loader. The fixture's SetUp starts the
 * systems, installs the hooks, writes the models, animations and table, then loads them; TearDown
 * undoes this largely in reverse. Sound and footstep requests reach free functions through the
 * hooks and end up in namespace-level recorders that a test can inspect or fill beforehand. The
 * static helpers build message payloads and addressed messages for tests to hand to client
 * entities.
 */
#pragma once
// Shared by the client human tests: the entity system and a single-player network, the real animation system with
// a writer-made character (the 34-bone figure with the markers "gun", "helmet", eye_l and eye_r, a helmet with its
// "glass" marker, a rifle model), the "human" animation table with one animation per primary type ("p<n>") and per
// secondary type ("s<n>"), and recorders for the sounds and footsteps the humans ask for.

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace HumanTestSupport
{
// Keeps only whether a position was given, not the position itself, so a test can tell positioned
// sounds from unpositioned ones but not where they were.
struct SoundPlayed
{
    s32 iSound;
    bool bPositioned;
    f32 fVolume;
};
inline std::vector<SoundPlayed> g_xSounds;
inline std::vector<s32> g_xFootstepMaterials; // what the surface answers, in turn (0 once they run out)
// Doubles as the count of footstep queries and as the read index into g_xFootstepMaterials, so
// resetting it mid-test also restarts the list of answers.
inline u32 g_uFootsteps = 0;

inline void RecordSound(s32 iSound, const Tevra_Vector_3* pxPosition, f32 fVolume, bool)
{
    g_xSounds.push_back({iSound, pxPosition != nullptr, fVolume});
}

// With g_xFootstepMaterials set to {4, 7}, three calls return 4, 7 and 0, and g_uFootsteps ends at
// 3. The arguments do not affect the answer.
inline s32 NextMaterial(const Tevra_Vector_3&, bool, f32, u32, bool, bool)
{
    const u32 u = g_uFootsteps++;
    return u < g_xFootstepMaterials.size() ? g_xFootstepMaterials[u] : 0;
}

inline bool IgnoreMessage(Tevra_Message*)
{
    return true;
}

// Sets both how many "p" animations are written and the table's primary dimension, so each primary
// row has an animation to point at.
constexpr u32 NUM_PRIMARY = 139;
constexpr u32 NUM_SECONDARY = 24;
// The skin constants index GLYNT_HUMAN_SKIN_NAMES, and only these two figures are written to the
// content file. A test that uses another skin must add its model.
constexpr s32 MILITIA_SKIN = 3;  // team 2, male
constexpr s32 RANGER_SKIN = 27;  // team 1, male

// The same string names the written animation and is hashed for the table entry, so both must come
// from here or the lookup will miss.
inline std::string PrimaryName(u32 uType)
{
    return std::string("p").append(std::to_string(uType));
}
inline std::string SecondaryName(u32 uType)
{
    return std::string("s").append(std::to_string(uType));
}
} // namespace HumanTestSupport

class ClientHumanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace HC = Tevra_HierarchyChunks;
        namespace AC = Tevra_AnimationChunks;
        using namespace HumanTestSupport;
        // These recorders are globals that outlive the fixture and TearDown leaves them alone, so
        // without this reset one test would see the sounds and footsteps of the one before.
        g_xSounds.clear();
        g_xFootstepMaterials.clear();
        g_uFootsteps = 0;
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_Project_AnimTable::Hooks xTableHooks;
        xTableHooks.pfnConvertState = &GLYNT_Project_AnimTable::ConvertState;
        Tevra_Project_AnimTable::SetHooks(xTableHooks);
        Tevra_Animation_System::Initialise();
        Tevra_ClassifiedList_System::Initialise();
        // A failed assertion here leaves SetUp early, yet googletest still runs TearDown, which is
        // why TearDown asks whether the network is up before stopping it.
        ASSERT_TRUE(Tevra_Network::Start(false, true, IgnoreMessage, IgnoreMessage, 1, 8, 1, nullptr));
        Tevra_Entity_System::Init();
        GLYNT_ClientHuman_Hooks xHooks;
        // The hooks are plain function pointers with no fixture to refer to, hence the recorders
        // write to globals.
        xHooks.pfnPlaySound = &RecordSound;
        xHooks.pfnFootstep = &NextMaterial;
        GLYNT_ClientHuman_Hooks::Set(xHooks);

        Tevra_ChunkWriter xWriter;
        const HC::Skin xFigure = MakeSkin(GLYNT_HUMAN_SKIN_NAMES[MILITIA_SKIN]);
        HC::WriteSkin(xWriter, xFigure);
        HC::WriteSectionBoxes(xWriter, xFigure.xName, HC::MakeSectionBoxes(xFigure));
        HC::WriteMarkerPoints(xWriter, xFigure.xName, FigureMarkers());
        const HC::Skin xRanger = MakeSkin(GLYNT_HUMAN_SKIN_NAMES[RANGER_SKIN]);
        HC::WriteSkin(xWriter, xRanger);
        HC::WriteSectionBoxes(xWriter, xRanger.xName, HC::MakeSectionBoxes(xRanger));
        HC::WriteMarkerPoints(xWriter, xRanger.xName, FigureMarkers());
        for (const auto& [pcName, iBones] : {std::pair{"ranger_helmet", 2}, {"ranger_helmet_glass", 1}, {"M16", 2},
                                             {"flag_blue_multi", 2}, {"flag_red_multi", 2}, {"flag_ball", 2}})
        {
            const HC::Skin xModel = HC::MakeChainSkin(pcName, iBones);
            HC::WriteSkin(xWriter, xModel);
            HC::WriteSectionBoxes(xWriter, pcName, HC::MakeSectionBoxes(xModel));
        }
        HC::WriteMarkerPoints(xWriter, "ranger_helmet", {{{0.0f, 0.0f, 0.1f}, Tevra_Matrix(), 1, "glass"}});
        // Every primary and secondary type has an animation of its own; the death animation fires the body-fall
        // trigger half-way and the walk sets a foot down.
        for (u32 u = 0; u < NUM_PRIMARY; ++u)
        {
            HC::Animation xAnimation = HC::MakeSwayAnimation(PrimaryName(u), xFigure, 2, 0.1f, 1.0f);
            if (u == 1)
                xAnimation.xTriggers = {{0x1, 0.2f, 0.3f}, {0x2, 0.7f, 0.8f}};
            HC::WriteAnimation(xWriter, xAnimation);
        }
        // Starts at 1 because TableEntry answers secondary type 0 with the primary animation, so
        // no "s0" is ever looked up.
        for (u32 u = 1; u < NUM_SECONDARY; ++u)
            HC::WriteAnimation(xWriter, HC::MakeSwayAnimation(SecondaryName(u), xFigure, 2, 0.1f, 1.0f));
        // The flag sways on a two-bone chain of its own, not on the human figure's skeleton.
        HC::WriteAnimation(xWriter,
                           HC::MakeSwayAnimation("flag_red_multi_anim", HC::MakeChainSkin("flag", 2), 3, 0.3f, 2.0f));
        // The default TableEntry yields only "p" and "s" names or the not-applicable hash, so the
        // table never selects this animation unless a test overrides an entry.
        HC::Animation xDeath = HC::MakeSwayAnimation("death_fall", xFigure, 2, 0.1f, 2.0f);
        xDeath.xTriggers = {{0x200, 0.5f, 0.6f}, {0x4, 0.4f, 0.45f}};
        HC::WriteAnimation(xWriter, xDeath);

        AC::ExportedAnimTable xTable;
        xTable.xTable = "human";
        xTable.uPages = NUM_GLYNT_WEAPON_STATES;
        xTable.uPrimaryStates = NUM_PRIMARY;
        xTable.uSecondaryStates = NUM_SECONDARY;
        // Entries are laid out with the secondary type changing fastest and the page slowest. Page
        // 2, primary 1, secondary 5 lands at (2 * 139 + 1) * 24 + 5 = 6701. TableEntry is virtual
        // and is called from SetUp, not a constructor, so a derived fixture's override takes
        // effect.
        for (u32 uPage = 0; uPage < xTable.uPages; ++uPage)
            for (u32 uPrimary = 0; uPrimary < NUM_PRIMARY; ++uPrimary)
                for (u32 uSecondary = 0; uSecondary < NUM_SECONDARY; ++uSecondary)
                    xTable.xEntries.push_back(TableEntry(uPage, uPrimary, uSecondary));
        AC::WriteExportedAnimTable(xWriter, xTable);
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "human.tvx";
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        // Confirms that the table written as "human" is found under the hash the animation rules
        // use; otherwise later tests would fail far from the cause.
        ASSERT_NE(Tevra_AnimTable_System::FindAnimTable(GLYNT_HumanAnimRules::HUMAN_TABLE_HASH), nullptr);
    }

    void TearDown() override
    {
        // Entities go first, while the network, animation and timer systems they were started on
        // top of are still running.
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        GLYNT_ClientHuman_Hooks::Set({});
        Tevra_Animation_System::Shutdown();
        Tevra_Project_AnimTable::SetHooks({});
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // The table's entry; a test may override it (the hash of "NA" marks a type not applicable in a row).
    virtual u32 TableEntry(u32 uPage, u32 uPrimary, u32 uSecondary)
    {
        (void)uPage;
        // Secondary type 0 falls back to the primary row: (0, 7, 0) gives "p7", (0, 7, 5) gives
        // "s5", and (2, 7, 5) gives the not-applicable hash.
        if (uSecondary == 0)
            return Tevra_HashName(HumanTestSupport::PrimaryName(uPrimary).c_str());
        if (uPage == 2 && uSecondary == 5)
            return GLYNT_HumanAnimRules::ANIMATION_NOT_APPLICABLE; // the throw has no animation with a lowered rifle
        return Tevra_HashName(HumanTestSupport::SecondaryName(uSecondary).c_str());
    }

    static Tevra_HierarchyChunks::Skin MakeSkin(const char* pcName)
    {
        return Tevra_HierarchyChunks::MakeFigureSkin(pcName);
    }

    static std::vector<Tevra_HierarchyChunks::MarkerPoint> FigureMarkers()
    {
        // The gun, ejection_point and muzzle markers share the value 28 and differ by offset, at
        // 0.1, 0.2 and 0.5 along the third axis.
        return {{{0.0f, 0.0f, 0.1f}, Tevra_Matrix(), 28, "gun"},
                {{0.0f, -0.1f, 0.0f}, Tevra_Matrix(), 7, "helmet"},
                {{0.03f, 0.0f, 0.08f}, Tevra_Matrix(), 6, "eye_l"},
                {{-0.03f, 0.0f, 0.08f}, Tevra_Matrix(), 6, "eye_r"},
                {{0.0f, 0.0f, 0.5f}, Tevra_Matrix(), 28, "muzzle"},
                {{0.0f, -0.1f, -0.18f}, Tevra_Matrix(), 4, "flag_blue_multi"},
                {{-0.04f, -0.04f, 0.2f}, Tevra_Matrix(), 28, "ejection_point"}};
    }

    // A message from the host to a client half.
    static Tevra_Message* MakeMessage(u16 uMessageId, Tevra_Guid uFrom, const std::vector<u8>& xData, f32 fTime,
                                      u16 uClassification = 0)
    {
        Tevra_Message* pxMessage =
            Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), uClassification);
        // An empty vector's data() may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (!xData.empty())
            std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        pxMessage->SetFrom(uFrom);
        // The test chooses the sent time, so it can present messages as older or newer without
        // waiting.
        pxMessage->SetSentTime(fTime);
        return pxMessage;
    }

    // The caller supplies the size the record's Write needs. The buffer starts zeroed, so bytes
    // the record leaves unwritten are 0.
    template <class Record> static std::vector<u8> Bytes(const Record& xRecord, u32 uSize)
    {
        std::vector<u8> xBytes(uSize);
        Tevra_RecordWriter xWriter(xBytes.data(), uSize);
        xRecord.Write(xWriter);
        return xBytes;
    }

    // Goes through the same writer as whole records, so a lone value gets the same byte layout.
    static std::vector<u8> Word(u32 uValue)
    {
        std::vector<u8> xBytes(4);
        Tevra_RecordWriter xWriter(xBytes.data(), 4);
        xWriter.WriteU32(uValue);
        return xBytes;
    }

    // Constructed before SetUp and destroyed after TearDown, so the folder outlasts every system
    // that may read from it, and each test gets its own.
    TempFolder m_xFolder;
};
