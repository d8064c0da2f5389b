#include "Independent/Sound/Tevra_MusicMessages.h"

#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

void Tevra_MusicPlayData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_fFadeTime);
    rxWriter.WriteU8(m_ucTrack);
    rxWriter.WriteU8(m_ucLoop);
    rxWriter.WriteU8(m_ucVolume);
    rxWriter.WriteU8(0);
}

bool Tevra_MusicPlayData::Read(Tevra_RecordReader& rxReader)
{
    m_fFadeTime = rxReader.ReadF32();
    m_ucTrack = rxReader.ReadU8();
    m_ucLoop = rxReader.ReadU8();
    m_ucVolume = rxReader.ReadU8();
    rxReader.Skip(1);
    return !rxReader.Failed() && rxReader.IsAtEnd() && std::isfinite(m_fFadeTime) && m_fFadeTime >= 0.0f;
}

void Tevra_MetaMusicTrackData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uNameHash);
    rxWriter.WriteU8(m_ucImmediate);
    rxWriter.WriteU8(0);
    rxWriter.WriteU8(0);
    rxWriter.WriteU8(0);
}

bool Tevra_MetaMusicTrackData::Read(Tevra_RecordReader& rxReader)
{
    m_uNameHash = rxReader.ReadU32();
    m_ucImmediate = rxReader.ReadU8();
    rxReader.Skip(3);
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void Tevra_MetaMusicDestinationData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_ucState);
    rxWriter.WriteU8(m_ucFlag);
}

bool Tevra_MetaMusicDestinationData::Read(Tevra_RecordReader& rxReader)
{
    m_ucState = rxReader.ReadU8();
    m_ucFlag = rxReader.ReadU8();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void Tevra_MetaMusicRestartData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_ucFlag);
}

bool Tevra_MetaMusicRestartData::Read(Tevra_RecordReader& rxReader)
{
    m_ucFlag = rxReader.ReadU8();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
