#include "Independent/Entity/Triggers/Tevra_LookAtMessages.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Network/Tevra_Message.h"

#include <cstring>

namespace
{
// A byte field followed by its padding up to the next 4-byte boundary.
void WriteFlag(Tevra_Chunk_Stream& rxStream, bool bValue)
{
    rxStream << static_cast<u8>(bValue ? 1 : 0);
    rxStream.WritePadding(3, 0);
}

bool ReadFlag(Tevra_Chunk_Stream& rxStream)
{
    u8 uValue = 0;
    rxStream >> uValue;
    rxStream.Skip(3);
    return uValue != 0;
}

// Whether the message holds exactly the expected bytes.
bool HasSize(const Tevra_Message& xMessage, u32 uBytes)
{
    return xMessage.GetDataSize() == uBytes && xMessage.GetConstData() != nullptr;
}
} // namespace

void Tevra_LookAtSetupMessage::Write(u8 (&raucData)[DATA_BYTES]) const
{
    std::memset(raucData, 0, sizeof(raucData));
    Tevra_Chunk_MemoryStream xStream(DATA_BYTES, static_cast<void*>(raucData));
    WriteFlag(xStream, m_bActive);
    xStream << m_fMaxDistance << m_fMinDistance;
    WriteFlag(xStream, m_bUseScreenArea);
    xStream << m_fValueA << m_fValueB;
    WriteFlag(xStream, m_bLineOfSight);
    xStream << m_fFacingCosine;
    WriteFlag(xStream, m_bZoomScaling);
    xStream << m_iWho << m_xPosition << m_xFacingDirection;
}

bool Tevra_LookAtSetupMessage::Read(const Tevra_Message& xMessage)
{
    if (!HasSize(xMessage, DATA_BYTES))
        return false;
    Tevra_Chunk_MemoryStream xStream(DATA_BYTES, xMessage.GetConstData());
    m_bActive = ReadFlag(xStream);
    xStream >> m_fMaxDistance >> m_fMinDistance;
    m_bUseScreenArea = ReadFlag(xStream);
    xStream >> m_fValueA >> m_fValueB;
    m_bLineOfSight = ReadFlag(xStream);
    xStream >> m_fFacingCosine;
    m_bZoomScaling = ReadFlag(xStream);
    xStream >> m_iWho >> m_xPosition >> m_xFacingDirection;
    return !xStream.HasFailed();
}

void Tevra_LookAtCountChangeMessage::Write(u8 (&raucData)[DATA_BYTES]) const
{
    Tevra_Chunk_MemoryStream xStream(DATA_BYTES, static_cast<void*>(raucData));
    xStream << m_iOldCount << m_iNewCount;
}

bool Tevra_LookAtCountChangeMessage::Read(const Tevra_Message& xMessage)
{
    if (!HasSize(xMessage, DATA_BYTES))
        return false;
    Tevra_Chunk_MemoryStream xStream(DATA_BYTES, xMessage.GetConstData());
    xStream >> m_iOldCount >> m_iNewCount;
    return !xStream.HasFailed();
}
