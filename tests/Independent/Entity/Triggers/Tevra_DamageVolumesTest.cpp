#include "../LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

namespace
{
using namespace Tevra_LogicRecords;
using DamageVolumesTest = LogicTest;

// The game's kind of multi damage volume: each damage pass tests one box, as the game tests what is inside.
class BoxDamageVolume : public Tevra_ServerEntity_MultiDamageVolume
{
public:
    BoxDamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
        : Tevra_Entity_Server(uGuid, TevraEntityClass_MultiDamageVolume),
          Tevra_ServerEntity_MultiDamageVolume(uGuid, rxRecord)
    {
    }
    void ApplyDamage() override
    {
        ++m_uPasses;
        m_uHits += IntersectsBox(m_xVictim) ? 1u : 0u;
    }
    Tevra_BoundingBox m_xVictim;
    u32 m_uPasses = 0;
    u32 m_uHits = 0;
};

template <class T> T* Make(Tevra_Guid uGuid, const Record& xRecord, bool* pbRefused = nullptr)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
    T* pxEntity = TEVRA_NEW T(uGuid, xStream);
    if (pbRefused)
        *pbRefused = Tevra_EntityRecord::IsRefused(xStream);
    return pxEntity;
}
} // namespace

// The single kind: made from a GUID alone its box is empty and holds nothing; ACTIVATE and DEACTIVATE change only
// its enabled flag; DESTRUCT destroys it. Its record: flag C only from version 3; another version is reported.
TEST_F(DamageVolumesTest, SingleVolumesFollowActivation)
{
    Tevra_ServerEntity_DamageVolume* pxEmpty = TEVRA_NEW Tevra_ServerEntity_DamageVolume(100001);
    EXPECT_FALSE(pxEmpty->Contains(Tevra_Vector_3()));
    EXPECT_GT(pxEmpty->GetBox().MinX, pxEmpty->GetBox().MaxX);

    DamageVolume xRecord;
    xRecord.xBox = Tevra_BoundingBox(0, 1, 0, 1, 0, 1);
    xRecord.fDamage = 25.0f;
    xRecord.uFlags = 7;
    xRecord.uListBits = 3;
    xRecord.iExtra = -4;
    Tevra_ServerEntity_DamageVolume* pxVolume = Make<Tevra_ServerEntity_DamageVolume>(100002, Write(xRecord));
    EXPECT_TRUE(pxVolume->IsEnabled() && pxVolume->GetFlagA() && pxVolume->GetFlagC());
    EXPECT_TRUE(pxVolume->Contains(Tevra_Vector_3(1.0f, 0.0f, 0.5f)));
    Send(100002, TEVRA_MSG_DEACTIVATE);
    EXPECT_FALSE(pxVolume->IsEnabled());
    EXPECT_TRUE(pxVolume->GetFlagA() && pxVolume->GetFlagC());
    Send(100002, TEVRA_MSG_ACTIVATE);
    EXPECT_TRUE(pxVolume->IsEnabled());
    EXPECT_EQ(Tevra_ServerEntity_DamageVolume::Find(100002), pxVolume);
    EXPECT_EQ(Save(pxVolume).size(), 24u + 44u);
    EXPECT_TRUE(SavedBodyRebuilds(pxVolume, 100102));
    Send(100002, TEVRA_MSG_DESTRUCT);
    EXPECT_TRUE(pxVolume->IsDestroyPending());

    xRecord.iVersion = 2;
    Tevra_ServerEntity_DamageVolume* pxOld = Make<Tevra_ServerEntity_DamageVolume>(100003, Write(xRecord));
    EXPECT_FALSE(pxOld->GetFlagC());
    EXPECT_EQ(pxOld->GetExtra(), -4);
    xRecord.iVersion = 4;
    InputRefusalCapture xCapture;
    Make<Tevra_ServerEntity_DamageVolume>(100004, Write(xRecord));
    EXPECT_TRUE(xCapture.HasMessage("Unsupported chunk version."));
}

// The multi kind hurts while active. Made solid, it stops after the first test that finds nothing until it is
// deactivated and activated again; a box that touches a volume only after growing by 0.01 counts in solid mode and
// not otherwise. Without instant death solid mode is reported each update.
TEST_F(DamageVolumesTest, SolidMultiVolumesStopAfterAnEmptyTest)
{
    MultiDamageVolume xRecord;
    xRecord.uFlags = Tevra_ServerEntity_MultiDamageVolume::FLAG_USES_DYNAMICS_WHEN_ACTIVE |
                     Tevra_ServerEntity_MultiDamageVolume::FLAG_INSTANT_DEATH;
    xRecord.xVolumes = {{Tevra_BoundingBox(0, 1, 0, 1, 0, 1), Tevra_Quat()},
                        {Tevra_BoundingBox(5, 6, 0, 1, 0, 1), Tevra_Quat()}};
    BoxDamageVolume* pxSolid = Make<BoxDamageVolume>(100001, Write(xRecord));
    pxSolid->m_xVictim = Tevra_BoundingBox(1.005f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f); // 5 mm off the first volume
    Frame();
    Frame();
    EXPECT_EQ(pxSolid->m_uHits, 2u);
    pxSolid->m_xVictim = Tevra_BoundingBox(3, 4, 0, 1, 0, 1);
    Frame();
    pxSolid->m_xVictim = Tevra_BoundingBox(5.5f, 6.5f, 0, 1, 0, 1);
    Frame();
    EXPECT_EQ(pxSolid->m_uPasses, 3u);
    EXPECT_EQ(pxSolid->m_uHits, 2u);
    Send(100001, TEVRA_MSG_DEACTIVATE);
    Frame();
    Send(100001, TEVRA_MSG_ACTIVATE);
    Frame();
    EXPECT_EQ(pxSolid->m_uPasses, 4u);
    EXPECT_EQ(pxSolid->m_uHits, 3u);
    EXPECT_TRUE(SavedBodyRebuilds(pxSolid, 100101));

    xRecord.uFlags = 0;
    BoxDamageVolume* pxPlain = Make<BoxDamageVolume>(100002, Write(xRecord));
    pxPlain->m_xVictim = Tevra_BoundingBox(1.005f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    Frame();
    EXPECT_EQ(pxPlain->m_uHits, 0u);

    // A record that blocks without killing outright is reported when it is read and taken as killing outright:
    // its frames assert nothing.
    xRecord.uFlags = Tevra_ServerEntity_MultiDamageVolume::FLAG_USES_DYNAMICS_WHEN_ACTIVE;
    InputRefusalCapture xRefusals;
    Make<BoxDamageVolume>(100003, Write(xRecord));
    EXPECT_TRUE(xRefusals.HasMessage("Instant death must be on if dynamics are on"));
    AssertCapture xCapture;
    Frame();
    EXPECT_EQ(xCapture.Count(), 0u);
}

// A multi record of a newer version is reported and read by the version-0 layout (not left with no volumes); a
// volume count that is not positive or does not fit refuses the record.
TEST_F(DamageVolumesTest, MultiRecordsAreCheckedAgainstTheirCounts)
{
    MultiDamageVolume xRecord;
    xRecord.iVersion = 1;
    xRecord.fDamage = 5.0f;
    xRecord.xVolumes = {{Tevra_BoundingBox(0, 1, 0, 1, 0, 1), Tevra_Quat()}};
    {
        InputRefusalCapture xCapture;
        bool bRefused = true;
        BoxDamageVolume* pxNewer = Make<BoxDamageVolume>(100001, Write(xRecord), &bRefused);
        EXPECT_TRUE(xCapture.HasMessage("incompatible chunk version number"));
        EXPECT_FALSE(bRefused);
        ASSERT_EQ(pxNewer->GetNumberOfVolumes(), 1u);
        EXPECT_EQ(pxNewer->GetDamage(), 5.0f);
        EXPECT_TRUE(pxNewer->IntersectsBox(Tevra_BoundingBox(0.5f, 2, 0, 1, 0, 1)));
    }
    for (const s64 iCount : {s64(0), s64(2), s64(0x80000000)})
    {
        xRecord.iVersion = 0;
        xRecord.iCount = iCount;
        AssertCapture xCapture;
        bool bRefused = false;
        Make<BoxDamageVolume>(static_cast<Tevra_Guid>(100010 + iCount % 100), Write(xRecord), &bRefused);
        EXPECT_TRUE(bRefused) << iCount;
    }
}
