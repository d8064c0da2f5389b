/*
 * Turns level records of several versions into one form in memory and writes only the newest.
 * Reading checks the version, takes the fixed fields, converts what older versions hold
 * differently, and then reads the wirings. Fields are filled as they are read, so after a false
 * result the record may be half changed and must not be used.
 */
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectRecord.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

bool Tevra_PhysicalObjectRecord::Read(Tevra_Chunk_Stream& rxStream)
{
    s32 iVersion = 0;
    rxStream >> iVersion;
    if (rxStream.HasFailed())
        return false;
    if (iVersion < TEVRA_PHYSICALOBJECT_RECORD_OLDEST_VERSION || iVersion > TEVRA_PHYSICALOBJECT_RECORD_VERSION)
    {
        Tevra_InputRefusal::Report("Unsupported chunk version: %i.", static_cast<int>(iVersion));
        Tevra_EntityRecord::Refuse(rxStream);
        return false;
    }
    u32 uDamageable = 0;
    u8 ucPadding = 0;
    s32 iEvents = 0;
    // One read serves each accepted version because the older orientation also takes four words;
    // the angles sit in the quaternion until they are converted below.
    rxStream >> m_xPosition >> m_xOrientation >> m_fHealth >> m_uShapeID >> m_uSkinID >> m_uAnimID >> m_uAnimValue >>
        m_uAnimFlags >> m_iExtentsKind >> uDamageable >> m_uObjectFlags >> m_fAnimTime >> m_sTextureAnimSpeed >>
        m_ucTextureAnimSequence >> ucPadding;
    // The skip has to happen before the count is read, or the first extra word would be taken for
    // the number of wirings.
    if (iVersion == 11 && !rxStream.HasFailed() &&
        rxStream.Skip(TEVRA_PHYSICALOBJECT_RECORD_V11_EXTRA_BYTES) != TEVRA_PHYSICALOBJECT_RECORD_V11_EXTRA_BYTES)
    {
        Tevra_EntityRecord::Refuse(rxStream);
        return false;
    }
    rxStream >> iEvents;
    if (iVersion <= 10)
    {
        // Euler angles in the first three words of the quaternion's place.
        Tevra_Matrix xMatrix;
        Tevra_Euler_3(m_xOrientation.x, m_xOrientation.y, m_xOrientation.z).ToMatrix(xMatrix);
        m_xOrientation.FromMatrix(xMatrix);
    }
    // Version 10 has Euler angles but already the wide flags, hence the different limit from the
    // test above. For example, 0x1234 becomes 0x120034.
    if (iVersion < 10)
        m_uObjectFlags = WidenObjectFlags(m_uObjectFlags);
    m_bDamageable = (uDamageable & 1u) != 0;
    // The count comes from the data, so it is checked before it sizes the vector: cast to u32, -1
    // would ask for 4294967295 wirings.
    if (!Tevra_EntityRecord::CheckCount(rxStream, iEvents, TEVRA_PHYSICALOBJECT_EVENT_BYTES, "event wiring"))
        return false;
    m_xEvents.resize(static_cast<u32>(iEvents));
    for (Tevra_PhysicalObjectEventWiring& rxWiring : m_xEvents)
        rxStream >> rxWiring.m_uEvent >> rxWiring.m_uBlock;
    return !Tevra_EntityRecord::IsRefused(rxStream);
}

// The order must match Read. The casts fix the width of each streamed value, which keeps the
// record at 80 bytes plus 4 for each wiring, so 92 with three.
void Tevra_PhysicalObjectRecord::Write(Tevra_Chunk_Stream& rxStream) const
{
    rxStream << TEVRA_PHYSICALOBJECT_RECORD_VERSION << m_xPosition << m_xOrientation << m_fHealth << m_uShapeID
             << m_uSkinID << m_uAnimID << m_uAnimValue << m_uAnimFlags << m_iExtentsKind
             << static_cast<u32>(m_bDamageable ? 1u : 0u) << m_uObjectFlags << m_fAnimTime << m_sTextureAnimSpeed
             << m_ucTextureAnimSequence << static_cast<u8>(0) << static_cast<s32>(m_xEvents.size());
    for (const Tevra_PhysicalObjectEventWiring& rxWiring : m_xEvents)
        rxStream << rxWiring.m_uEvent << rxWiring.m_uBlock;
}
