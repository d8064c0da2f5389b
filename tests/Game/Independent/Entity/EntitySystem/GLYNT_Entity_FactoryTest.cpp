// The game's factory of level-file entities and its chunk hook: a level file of entity records and game chunks is
// loaded through the real chunk loader on a single-player host, and what exists afterwards is checked.

#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_RequiredTannoySounds.h"
#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_Factory.h"
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ServerEntity_Door.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_DamageVolume.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DebugObject.h"
#include "tools/ContentWriter/GLYNT_HazardRecords.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Loads small level files through the real chunk loader and checks what the factory and the chunk
// hook make of them. The fixture brings up the engine systems for a local host, installs the
// server-entity factory and the handler for chunks the engine does not know, and points the data
// root at a temporary folder. Each test hands Load a function that writes chunks, then looks at
// entities, damage factors, sound flags and captured messages. Those tables are static, so a
// second Load within a test starts from what the first one left. The message handler accepts
// whatever it is given.
bool Handler(Tevra_Message*)
{
    return true;
}

// The fixture resets the weapon factors and the required sounds both before and after each test,
// because they are static and would otherwise carry one test's values into the next.
class GameFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_PlatformPath::SetDataRoot(m_xData.Path().c_str());
        Tevra_ClassifiedList_System::Initialise();
        // The same arguments start the local games in the entity system tests: not external, and
        // hosting. The ASSERT leaves SetUp on failure, in which case gtest skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(Tevra_Network::Start(false, true, Handler, Handler, 1, 8, 1, nullptr));
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
        Tevra_Chunk_Entity::RegisterChunkReaders();
        // The weap and rqts chunks belong to the game, so they reach their readers through this
        // handler. It must be in place before the first Load.
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GLYNT_Chunk_ProcessProjectChunk);
        // Just the server-entity hook is filled in; the other members of the set keep their
        // defaults.
        Tevra_Project_Chunk_Entity::Hooks xFactory;
        xFactory.pfnCreateServerEntity = &GLYNT_Entity_Factory::CreateServerEntity;
        Tevra_Project_Chunk_Entity::SetHooks(xFactory);
        GLYNT_Damage_System::ResetWeaponDamageFactors();
        GLYNT_Chunk_RequiredTannoySounds::Reset();
    }

    void TearDown() override
    {
        // The hooks and readers go first, so that nothing installed by this fixture outlives the
        // systems it works on.
        Tevra_Project_Chunk_Entity::SetHooks({});
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(nullptr);
        Tevra_Chunk_Entity::UnregisterChunkReaders();
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        // The temporary folder is a member and is destroyed after TearDown, so the root must stop
        // naming it here.
        Tevra_PlatformPath::SetDataRoot(nullptr);
        Tevra_FileAccess::Shutdown();
        GLYNT_Damage_System::ResetWeaponDamageFactors();
        GLYNT_Chunk_RequiredTannoySounds::Reset();
    }

    // Runs the caller's writer, closes the chunk stream with its end marker and saves it as
    // Level.pc in the data root, where the loader finds it by its bare name. Each call overwrites
    // the last file. The save is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value. The result is the loader's own: it stays true when single records are
    // refused.
    bool Load(const std::function<void(Tevra_ChunkWriter&)>& xWrite)
    {
        Tevra_ChunkWriter xWriter;
        xWrite(xWriter);
        xWriter.WriteEndMarker();
        EXPECT_TRUE(xWriter.SaveToFile(m_xData / "Level.pc"));
        return Tevra_Chunk_Loaders::LoadFile("Level.pc");
    }

    TempFolder m_xData;
};

// A box from -1 to 1 on each axis with a damage of 5, the other fields left at the writer's
// defaults. It stands for a well-formed record of the game's own volume.
std::vector<u8> DamageVolumeRecord()
{
    GLYNT_HazardRecords::DamageVolume xVolume;
    xVolume.xEngine.xBox = Tevra_BoundingBox(-1, 1, -1, 1, -1, 1);
    xVolume.xEngine.fDamage = 5.0f;
    return GLYNT_HazardRecords::Write(xVolume);
}
} // namespace

// Eight records go into one file: 100001, 100002, 100006 and 100008 must become entities, the
// other four must not. Load still has to return true, which shows that one bad record does not
// stop the records after it.
TEST_F(GameFactoryTest, LevelRecordsBecomeTheClassesOfTheirSlotsAndTheRestAreDeclined)
{
    GLYNT_LevelObjectRecords::Door xBadDoor;
    xBadDoor.iVersion = 9;
    AssertCapture xNoExtentsHandler; // the doors' collision shapes have no maker here
    // Captures must exist before Load runs, since the refusals are reported while the file is
    // being read.
    InputRefusalCapture xCapture;
    EXPECT_TRUE(Load([&](Tevra_ChunkWriter& rxWriter) {
        Tevra_EntityChunks::WriteEntity(rxWriter, 100001, TevraEntityClass_Door,
                                        GLYNT_LevelObjectRecords::Write(GLYNT_LevelObjectRecords::Door()));
        Tevra_EntityChunks::WriteEntity(rxWriter, 100002, TevraEntityClass_DamageVolume, DamageVolumeRecord());
        Tevra_EntityChunks::WriteEntity(rxWriter, 100003, TevraEntityClass_Door, GLYNT_LevelObjectRecords::Write(xBadDoor));
        // No class uses 0x8015: it falls to the engine, which does not know it either. An NPC's record cut short
        // is refused by its class.
        Tevra_EntityChunks::WriteEntity(rxWriter, 100004, 0x8015, {0, 0, 0, 0});
        // Four bytes are too few for an NPC record, so the class is found and its reader does the
        // refusing. That is a different path from the unknown classification just before.
        Tevra_EntityChunks::WriteEntity(rxWriter, 100005, GLYNTEntityClass_NPC, {0, 0, 0, 0});
        // The level designers' kinds, which the engine declines: a debug object of another version is refused.
        Tevra_LogicRecords::DebugObject xDebug;
        xDebug.xText = "Lift called";
        Tevra_EntityChunks::WriteEntity(rxWriter, 100006, TevraEntityClass_DebugObject, Tevra_LogicRecords::Write(xDebug));
        // The same record is written again with nothing but its version changed, so the version
        // alone explains why 100007 is refused and 100006 is built.
        xDebug.uVersion = 1;
        Tevra_EntityChunks::WriteEntity(rxWriter, 100007, TevraEntityClass_DebugObject, Tevra_LogicRecords::Write(xDebug));
        Tevra_LogicRecords::MessageSniffer xSniffer;
        xSniffer.uWatchedGuid = 100006;
        Tevra_EntityChunks::WriteEntity(rxWriter, 100008, TevraEntityClass_MessageSniffer,
                                        Tevra_LogicRecords::Write(xSniffer));
    }));
    Tevra_Entity_System::Update();

    // A dynamic_cast of a null pointer gives null, so this one check fails both when the entity is
    // absent and when it is of another class. The classification is the engine's, yet the object
    // has to be the game's class.
    EXPECT_NE(dynamic_cast<GLYNT_ServerEntity_Door*>(Tevra_Entity_System::FindServerEntity(100001)), nullptr);
    EXPECT_NE(dynamic_cast<GLYNT_ServerEntity_DamageVolume*>(Tevra_Entity_System::FindServerEntity(100002)), nullptr);
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100003), nullptr);
    // A refused door gives two messages: the reason, with the version number, and the general
    // refusal, with the type and GUID.
    EXPECT_TRUE(xCapture.HasMessage("(version 9)"));
    EXPECT_TRUE(xCapture.HasMessage("Bad record for entity type " + std::to_string(TevraEntityClass_Door) +
                                    " (Guid 100003) - refused"));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100004), nullptr);
    // Classifications are printed in decimal: 0x8015 is 32768 + 21 = 32789.
    EXPECT_TRUE(xCapture.HasMessage("Unknown entity type (classification 32789"));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100005), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Bad record for entity type 32768 (Guid 100005) - refused"));
    const auto* pxDebug = dynamic_cast<Tevra_ServerEntity_DebugObject*>(Tevra_Entity_System::FindServerEntity(100006));
    // Stops the test here if the entity is missing, because the next line dereferences the
    // pointer.
    ASSERT_NE(pxDebug, nullptr);
    EXPECT_STREQ(pxDebug->GetText(), "Lift called");
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100007), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Bad record for entity type 29 (Guid 100007) - refused"));
    const auto* pxSniffer =
        dynamic_cast<Tevra_ServerEntity_MessageSniffer*>(Tevra_Entity_System::FindServerEntity(100008));
    ASSERT_NE(pxSniffer, nullptr);
    EXPECT_EQ(pxSniffer->GetWatchedGuid(), 100006u);

    // The NPC class has a slot although its record above was refused, while 0x8015 has none. This
    // separates a bad record from an unknown class.
    ASSERT_NE(GLYNT_Entity_Factory::FindSlot(GLYNTEntityClass_NPC), nullptr);
    EXPECT_STREQ(GLYNT_Entity_Factory::FindSlot(GLYNTEntityClass_NPC)->pcClass, "GLYNT_ServerEntity_NPC");
    EXPECT_EQ(GLYNT_Entity_Factory::FindSlot(0x8015), nullptr);
}

TEST_F(GameFactoryTest, WeaponDamageTableIsTakenOnlyWhenItHoldsEveryWeapon)
{
    std::vector<std::array<f32, 3>> xRecords(GLYNT_NUM_REAL_WEAPONS, {1.0f, 1.0f, 1.0f});
    // Three different factors for one weapon, so that a swapped column would show. All are exact
    // in binary, which is why EXPECT_EQ is enough below.
    xRecords[5] = {2.0f, 0.5f, 0.25f};
    EXPECT_TRUE(Load([&](Tevra_ChunkWriter& rxWriter) { GLYNT_ContentChunks::WriteWeaponDamageTable(rxWriter, xRecords); }));
    EXPECT_EQ(GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(5), 0), 2.0f);
    EXPECT_EQ(GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(5), 2), 0.25f);

    // One record short, or one too many: reported, the table as it was, nothing read past the chunk.
    for (size_t uCount : {GLYNT_NUM_REAL_WEAPONS - 1u, GLYNT_NUM_REAL_WEAPONS + 1u})
    {
        // The message gives the full table as 49 records, so the loop tries 48 and 50.
        InputRefusalCapture xCapture;
        std::vector<std::array<f32, 3>> xOther(uCount, {9.0f, 9.0f, 9.0f});
        EXPECT_TRUE(Load([&](Tevra_ChunkWriter& rxWriter) { GLYNT_ContentChunks::WriteWeaponDamageTable(rxWriter, xOther); }));
        EXPECT_TRUE(xCapture.HasMessage("weap chunk does not hold 49 records"));
        // The offered records are all 9, so a partial copy would show in weapon 0 or weapon 5.
        // Both keep the values of the first load.
        EXPECT_EQ(GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(5), 0), 2.0f);
        EXPECT_EQ(GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(0), 1), 1.0f);
    }
}

TEST_F(GameFactoryTest, RequiredSoundsFillTheFlagTablesAndOtherVersionsAreSkipped)
{
    // 999 is the highest ID the tables take, as the report on 1000 further down shows. 7 goes into
    // the scripted list alone, which proves that the two lists fill separate tables.
    EXPECT_TRUE(Load([](Tevra_ChunkWriter& rxWriter) { GLYNT_ContentChunks::WriteRequiredSounds(rxWriter, {3, 999}, {7}); }));
    EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::AreLoaded());
    EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(3));
    EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(999));
    EXPECT_FALSE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(7));
    EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::IsScriptedSoundRequired(7));

    // Version 2 is skipped quietly and changes nothing.
    {
        AssertCapture xCapture;
        EXPECT_TRUE(Load([](Tevra_ChunkWriter& rxWriter) { GLYNT_ContentChunks::WriteRequiredSounds(rxWriter, {4}, {}, 2); }));
        EXPECT_EQ(xCapture.Count(), 0u);
        EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(3));
        EXPECT_FALSE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(4));
    }

    // An ID outside the tables is reported and passed over; the others are taken.
    {
        InputRefusalCapture xCapture;
        // 1000 is the first ID past the end. 0xFFFFFFFF would be -1 if it were compared as a
        // signed number, and so would pass a plain "less than 1000" test.
        EXPECT_TRUE(Load([](Tevra_ChunkWriter& rxWriter) { GLYNT_ContentChunks::WriteRequiredSounds(rxWriter, {1000, 12}, {0xFFFFFFFFu}); }));
        EXPECT_TRUE(xCapture.HasMessage("sound ID of 1000 or more"));
        EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(12));
        // A list that is taken replaces the earlier one: 3 came from the first load and is gone,
        // whereas the skipped version 2 chunk had left it in place.
        EXPECT_FALSE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(3));
        EXPECT_FALSE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(1000));
    }

    // A count that runs past the chunk is refused before anything is read past it.
    {
        InputRefusalCapture xCapture;
        Tevra_ChunkWriter xWriter;
        // The chunk's start is noted before it is written, so that the count can be patched by its
        // offset inside the chunk. Load offers no way to do this, hence the separate writer.
        const std::size_t uChunk = xWriter.GetSize();
        GLYNT_ContentChunks::WriteRequiredSounds(xWriter, {1, 2}, {});
        // Claims 60000 IDs where two were written.
        xWriter.PatchU32(uChunk + 16, 60000);
        xWriter.WriteEndMarker();
        ASSERT_TRUE(xWriter.SaveToFile(m_xData / "Level.pc"));
        Tevra_Chunk_Loaders::LoadFile("Level.pc");
        EXPECT_TRUE(xCapture.HasMessage("rqts sound list runs past the end of its chunk"));
        EXPECT_FALSE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(1));
        // 12 is left from the load before, so the refusal came before the old flags were cleared.
        EXPECT_TRUE(GLYNT_Chunk_RequiredTannoySounds::IsTannoySoundRequired(12));
    }
}
