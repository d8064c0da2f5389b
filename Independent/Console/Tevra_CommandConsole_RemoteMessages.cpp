/*
 * Converts the remote console's records to message bytes and back. The sender takes the message
 * size from GetSize, or from SIZE for a challenge, before Write fills it, so a change to a layout
 * has to reach the size, Write and Read together.
 */
#include "Independent/Console/Tevra_CommandConsole_RemoteMessages.h"

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Console/Tevra_CommandConsole_Text.h"

// The message header repeats these sizes as its own numbers; if either side changes alone, the
// build stops here.
static_assert(Tevra_CommandConsole_RemoteCommand::TEXT_CAPACITY == TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE);
static_assert(Tevra_CommandConsole_RemoteReply::TEXT_CAPACITY == TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE);
static_assert(Tevra_CommandConsole_RemoteCommand::DIGEST_BYTES == Tevra_CommandConsole_Remote::DIGEST_BYTES);

namespace
{
// The bytes of a text and its terminator, the text cut to the capacity.
u32 TextSize(const char16_t* pwcText, u32 uCapacity)
{
    // One place is kept for the terminator: "quit" takes (4 + 1) * 2 = 10 bytes, and a full 127
    // characters take 256.
    return (Tevra_CommandConsole_Text::BoundedLength(pwcText, uCapacity - 1) + 1) * 2;
}
} // namespace

void Tevra_CommandConsole_RemoteChallenge::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uChallenge);
}

bool Tevra_CommandConsole_RemoteChallenge::Read(Tevra_RecordReader& rxReader)
{
    m_uChallenge = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

u32 Tevra_CommandConsole_RemoteCommand::GetSize() const
{
    // For "quit" this is 16 + 10 = 26 bytes.
    return DIGEST_BYTES + TextSize(m_awcCommand, TEXT_CAPACITY);
}

void Tevra_CommandConsole_RemoteCommand::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteBytes(m_auDigest, DIGEST_BYTES);
    rxWriter.WriteWideText(m_awcCommand, TEXT_CAPACITY);
}

bool Tevra_CommandConsole_RemoteCommand::Read(Tevra_RecordReader& rxReader)
{
    rxReader.ReadBytes(m_auDigest, DIGEST_BYTES);
    rxReader.ReadWideText(m_awcCommand, TEXT_CAPACITY);
    // Nothing may follow the command's terminator.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void Tevra_CommandConsole_RemoteReply::SetText(const char16_t* pwcText)
{
    // A null text becomes an empty line.
    const u32 uLength = pwcText ? Tevra_CommandConsole_Text::BoundedLength(pwcText, TEXT_CAPACITY - 1) : 0;
    // Clears the rest of the buffer too, so no earlier text remains and the member-wise comparison
    // depends on the text alone.
    for (u32 u = 0; u < TEXT_CAPACITY; ++u)
        m_awcText[u] = u < uLength ? pwcText[u] : 0;
}

u32 Tevra_CommandConsole_RemoteReply::GetSize() const
{
    return TextSize(m_awcText, TEXT_CAPACITY);
}

void Tevra_CommandConsole_RemoteReply::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteWideText(m_awcText, TEXT_CAPACITY);
}

bool Tevra_CommandConsole_RemoteReply::Read(Tevra_RecordReader& rxReader)
{
    rxReader.ReadWideText(m_awcText, TEXT_CAPACITY);
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
