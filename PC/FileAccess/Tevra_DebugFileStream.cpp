/*
 * Reads and writes one file through a plain POSIX descriptor, with its name resolved by
 * Tevra_PlatformPath so that either separator and any case can reach it. Open sets the descriptor,
 * the open type and m_bIsOpen together; Read and Write then ask for their own direction, while the
 * seeking calls need only an open file. Failures come back as false or as a short or zero count.
 * Close clears the state, after which the same object can be opened again.
 */
#include "Independent/FileAccess/Tevra_DebugFileStream.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Tevra_DebugFileStream::~Tevra_DebugFileStream()
{
    if (m_bIsOpen)
        Close();
}

bool Tevra_DebugFileStream::Open(const char* pcPath, u32 uType)
{
    if (m_bIsOpen)
    {
        TEVRA_ASSERT_FORMATTED(!m_bIsOpen, ("Cannot open \"%s\" - \"%s\" is already open.", pcPath ? pcPath : "",
                                            m_xFileName.GetTextOrEmpty()));
        return false;
    }
    // The name is stored before the open is tried, so it remains after a failure and Open(uType)
    // can try the same file again.
    m_xFileName = pcPath;
    return Open(uType);
}

bool Tevra_DebugFileStream::Open(u32 uType)
{
    if (m_bIsOpen)
    {
        TEVRA_ASSERT_FORMATTED(!m_bIsOpen, ("\"%s\" has already been opened.", m_xFileName.GetTextOrEmpty()));
        return false;
    }
    if (uType != OPEN_READ && uType != OPEN_WRITE)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Unexpected \"Tevra_DebugFileStream\" open type specified for \"%s\".",
                                       m_xFileName.GetTextOrEmpty()));
        return false;
    }
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    if (!m_xFileName.GetText() || !Tevra_PlatformPath::Resolve(m_xFileName.GetText(), acPath, sizeof(acPath)))
        return false;
    if (uType == OPEN_READ)
    {
        m_iDescriptor = open(acPath, O_RDONLY | O_CLOEXEC);
        if (m_iDescriptor >= 0)
            posix_fadvise(m_iDescriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    else
    {
        // An existing file is emptied at once. A missing file is created, but a missing folder is
        // not, so the open then fails.
        m_iDescriptor = open(acPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    m_uOpenType = uType;
    // Zero is a valid descriptor, so the test is for negative values. The type above is recorded
    // even on failure; m_bIsOpen is what decides.
    m_bIsOpen = m_iDescriptor >= 0;
    return m_bIsOpen;
}

u32 Tevra_DebugFileStream::Read(u32 uNumBytes, void* pDestination)
{
    if (!IsOpenForReading())
        return 0;
    // One read may deliver less than was asked, so the loop gathers the pieces: with 70 bytes left
    // and 100 wanted, reads of 60, 10 and 0 give 70. A short count means the end of the file or an
    // error.
    u32 uDone = 0;
    while (uDone < uNumBytes)
    {
        const ssize_t iRead = read(m_iDescriptor, static_cast<u8*>(pDestination) + uDone, uNumBytes - uDone);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        uDone += static_cast<u32>(iRead);
    }
    return uDone;
}

s32 Tevra_DebugFileStream::Skip(s32 iDistance)
{
    if (!m_bIsOpen || lseek(m_iDescriptor, iDistance, SEEK_CUR) < 0)
        return 0;
    return iDistance;
}

u32 Tevra_DebugFileStream::Write(u32 uNumBytes, const void* pSource)
{
    if (!IsOpenForWriting())
        return 0;
    u32 uDone = 0;
    while (uDone < uNumBytes)
    {
        const ssize_t iWritten = write(m_iDescriptor, static_cast<const u8*>(pSource) + uDone, uNumBytes - uDone);
        if (iWritten < 0 && errno == EINTR)
            continue;
        // Stopping on zero as well as on an error keeps a write that makes no progress from
        // looping forever.
        if (iWritten <= 0)
            break;
        uDone += static_cast<u32>(iWritten);
    }
    return uDone;
}

u32 Tevra_DebugFileStream::Tell()
{
    if (!TEVRA_VERIFY(m_bIsOpen, "Cannot get the current position of a file which is not open."))
        return 0;
    const off_t iPosition = lseek(m_iDescriptor, 0, SEEK_CUR);
    return iPosition < 0 ? 0 : static_cast<u32>(iPosition);
}

u32 Tevra_DebugFileStream::GetSize()
{
    if (!TEVRA_VERIFY(m_bIsOpen, "Cannot get the size of a file which is not open."))
        return 0;
    // The size is found by seeking to the end, so the position is saved first and put back;
    // otherwise the next Read or Write would continue from the end.
    const off_t iPosition = lseek(m_iDescriptor, 0, SEEK_CUR);
    const off_t iEnd = lseek(m_iDescriptor, 0, SEEK_END);
    if (iPosition >= 0)
        lseek(m_iDescriptor, iPosition, SEEK_SET);
    return iEnd < 0 ? 0 : static_cast<u32>(iEnd);
}

bool Tevra_DebugFileStream::Close()
{
    if (!m_bIsOpen)
        return false;
    const bool bClosed = close(m_iDescriptor) == 0;
    // Cleared even when close reports an error, so that the destructor cannot close a descriptor
    // number the system may have given to another file.
    m_iDescriptor = -1;
    m_bIsOpen = false;
    return bClosed;
}

bool Tevra_DebugFileStream::SetCurrentPosition(u32 uPosition)
{
    return m_bIsOpen && lseek(m_iDescriptor, static_cast<off_t>(uPosition), SEEK_SET) >= 0;
}
