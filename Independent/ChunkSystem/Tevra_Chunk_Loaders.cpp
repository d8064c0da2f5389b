#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_FileInfo.h"
#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/ChunkSystem/Tevra_ProgressBarBase.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include <cstring>

namespace
{
// True when the magic read (terminated after its 8 bytes) begins with the first uCount characters of the expected
// magic, in any case.
bool MagicIs(const char* pcMagic, const char* pcExpected, u32 uCount)
{
    char acExpected[TEVRA_CHUNK_MAGIC_BYTES + 1] = {};
    std::memcpy(acExpected, pcExpected, uCount);
    return Tevra_String::StartsWith(pcMagic, acExpected, true);
}

// Types the engine accepts and does not read.
bool AcceptedNotRead(Tevra_Chunk_Header&, s32)
{
    return false;
}

// The reader of each known type, by its place in TEVRA_CHUNK_TYPES. The table holds the container's own readers
// before any code runs, so that systems may register theirs while the program starts (the text readers do).
struct ReaderTable
{
    Tevra_Chunk_Reader apfnReaders[TEVRA_NUM_CHUNK_TYPES] = {};

    constexpr ReaderTable()
    {
        Set(TEVRA_CHUNK_PADD, &Tevra_Chunk_Loaders::ProcessPadding);
        Set(TEVRA_CHUNK_FNFO, &Tevra_Chunk_FileInfo::Process);
        Set(TEVRA_CHUNK_RSCF, &Tevra_Chunk_ResourceFile::Process);
        Set(TEVRA_CHUNK_RSFL, &Tevra_Chunk_ResourceFile::ProcessList);
        Set(Tevra_MakeChunkID("ENTT"), &AcceptedNotRead);
        Set(Tevra_MakeChunkID("MTNM"), &AcceptedNotRead);
    }

    static constexpr s32 IndexOf(u32 uType)
    {
        for (u32 u = 0; u < TEVRA_NUM_CHUNK_TYPES; ++u)
            if (TEVRA_CHUNK_TYPES[u].uType == uType)
                return static_cast<s32>(u);
        return -1;
    }

    constexpr void Set(u32 uType, Tevra_Chunk_Reader pfnReader) { apfnReaders[IndexOf(uType)] = pfnReader; }
};

constinit ReaderTable s_xReaders;
Tevra_Chunk_UnknownChunkHandler s_pfnUnknownChunkHandler = nullptr;
s32 s_iLoadDepth = -1;
bool s_bFileRefused = false;

Tevra_ProgressBarBase* s_pxLoadingBar = nullptr;
void (*s_pfnLoadingBarCallback)(f32) = nullptr;
void (*s_pfnBeginFrame)() = nullptr;
void (*s_pfnEndFrame)() = nullptr;
f32 s_fLoadingBarInitialValue = 0.0f;
f32 s_fLoadingBarEndValue = 0.0f;
f32 s_fLoadTotalSize = 0.0f;

void StepLoadingBar(s32 iFileHandle)
{
    if (s_pxLoadingBar && s_iLoadDepth == 0)
        Tevra_Chunk_Loaders::UpdateLoadingBarFromFile(iFileHandle);
}

// Dispatches one chunk whose type has been read; false when the stream cannot go on.
bool DispatchChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream, s32 iFileHandle)
{
    bool bHandled = false;
    const u32 uType = rxHeader.m_uType;
    const u32 uHeaderBytes = Tevra_GetChunkHeaderBytes(uType);
    if (uHeaderBytes)
    {
        if (!rxStream.GetNewChunkHeader(rxHeader, uHeaderBytes))
            return false;
        if (Tevra_Chunk_Reader pfnReader = Tevra_Chunk_Loaders::GetChunkReader(uType))
        {
            s_bFileRefused = false;
            bHandled = pfnReader(rxHeader, iFileHandle);
            if (s_bFileRefused)
            {
                s_bFileRefused = false;
                rxStream.Abandon();
                return false;
            }
        }
    }
    else if (s_pfnUnknownChunkHandler && s_pfnUnknownChunkHandler(rxHeader, rxStream))
    {
        bHandled = true;
        if (!TEVRA_VERIFY(rxStream.GetState() == Tevra_Chunk_Stream::STREAM_READ_HEADER,
                          "The chunk hook took a chunk without reading its header."))
        {
            rxStream.Abandon();
            return false;
        }
    }
    else
    {
        Tevra_InputRefusal::Report("ERROR: Unknown chunk type '%c%c%c%c'.", TEVRA_CHUNK_TYPE_CHARS(uType));
        // A hook that read the header and then declined leaves it read.
        if (rxStream.GetState() == Tevra_Chunk_Stream::STREAM_READ_ID &&
            !rxStream.GetNewChunkHeader(rxHeader, TEVRA_CHUNK_HEADER_BYTES))
            return false;
    }
    if (rxStream.GetState() != Tevra_Chunk_Stream::STREAM_READ_HEADER)
    {
        rxStream.Abandon();
        return false;
    }
    return rxStream.EndChunkRead(bHandled);
}
} // namespace

bool Tevra_Chunk_Loaders::LoadFile(const char* pcPath)
{
    return LoadFileEx(pcPath, 0);
}

bool Tevra_Chunk_Loaders::LoadFileEx(const char* pcPath, u32 uFlags)
{
    if (s_pxLoadingBar && s_iLoadDepth == -1)
        s_fLoadingBarInitialValue = s_pxLoadingBar->GetProgress();
    ++s_iLoadDepth;
    const s32 iFileHandle = Tevra_FileAccess::Open(pcPath, uFlags);
    if (iFileHandle == TEVRA_INVALID_HANDLE)
    {
        --s_iLoadDepth;
        return false;
    }
    const bool bLoaded = LoadFromHandle(iFileHandle);
    Tevra_FileAccess::Close(iFileHandle, uFlags);
    --s_iLoadDepth;
    return bLoaded;
}

bool Tevra_Chunk_Loaders::LoadOpenFile(s32 iFileHandle)
{
    if (s_pxLoadingBar && s_iLoadDepth == -1)
        s_fLoadingBarInitialValue = s_pxLoadingBar->GetProgress();
    ++s_iLoadDepth;
    const bool bLoaded = LoadFromHandle(iFileHandle);
    --s_iLoadDepth;
    return bLoaded;
}

bool Tevra_Chunk_Loaders::LoadFromHandle(s32 iFileHandle)
{
    if (!TEVRA_VERIFY(iFileHandle != TEVRA_INVALID_HANDLE, "No file to load."))
        return false;
    char acMagic[TEVRA_CHUNK_MAGIC_BYTES + 1] = {};
    if (!Tevra_FileAccess::Read(iFileHandle, acMagic, TEVRA_CHUNK_MAGIC_BYTES))
        return false;
    if (!MagicIs(acMagic, TEVRA_CHUNK_MAGIC, TEVRA_CHUNK_MAGIC_COMPARED_BYTES))
    {
        Tevra_InputRefusal::Report("\"%s\" isn't an Tevra file.", Tevra_FileAccess::GetFileName(iFileHandle));
        return false;
    }
    if (MagicIs(acMagic, TEVRA_CHUNK_COMPRESSED_MAGIC, TEVRA_CHUNK_MAGIC_BYTES))
    {
        // From here on every read is decoded and the position counts decoded bytes, so chunk positions agree
        // with those of the plain file. The inner magic is decoded straight from the decoder, uncounted.
        Tevra_HuffmanReader* pxDecoder = Tevra_FileAccess::SetCompressed(iFileHandle);
        if (!pxDecoder)
            return false;
        char acInner[TEVRA_CHUNK_MAGIC_BYTES + 1] = {};
        if (pxDecoder->Read(acInner, TEVRA_CHUNK_MAGIC_BYTES) != TEVRA_CHUNK_MAGIC_BYTES ||
            !MagicIs(acInner, TEVRA_CHUNK_MAGIC, TEVRA_CHUNK_MAGIC_COMPARED_BYTES))
        {
            Tevra_InputRefusal::Report("\"%s\" isn't an Tevra file.", Tevra_FileAccess::GetFileName(iFileHandle));
            return false;
        }
    }

    bool bLoaded;
    {
        Tevra_Chunk_FileReader xStream(iFileHandle);
        Tevra_Chunk_Header xHeader;
        while (xStream.GetNewChunkID(xHeader))
        {
            if (!DispatchChunk(xHeader, xStream, iFileHandle))
                break;
            StepLoadingBar(iFileHandle);
        }
        bLoaded = xStream.GetState() == Tevra_Chunk_Stream::STREAM_END;
        if (!bLoaded)
            xStream.Abandon();
    }
    StepLoadingBar(iFileHandle);
    return bLoaded;
}

bool Tevra_Chunk_Loaders::RegisterChunkReader(u32 uType, Tevra_Chunk_Reader pfnReader)
{
    const s32 iIndex = ReaderTable::IndexOf(uType);
    if (!TEVRA_VERIFY(iIndex >= 0, "Chunk type is not one the engine knows."))
        return false;
    s_xReaders.apfnReaders[iIndex] = pfnReader;
    return true;
}

Tevra_Chunk_Reader Tevra_Chunk_Loaders::GetChunkReader(u32 uType)
{
    const s32 iIndex = ReaderTable::IndexOf(uType);
    return iIndex >= 0 ? s_xReaders.apfnReaders[iIndex] : nullptr;
}

void Tevra_Chunk_Loaders::SetUnknownChunkHandler(Tevra_Chunk_UnknownChunkHandler pfnHandler)
{
    s_pfnUnknownChunkHandler = pfnHandler;
}

void Tevra_Chunk_Loaders::EnableLoadingBar(Tevra_ProgressBarBase* pxBar, f32 fEndValue, void (*pfnCallback)(f32))
{
    if (!pxBar)
        return;
    s_fLoadingBarInitialValue = pxBar->GetProgress();
    TEVRA_ASSERT(s_fLoadingBarInitialValue >= 0.0f && s_fLoadingBarInitialValue <= 1.0f, "invalid initial value");
    TEVRA_ASSERT(fEndValue >= 0.0f && fEndValue <= 1.0f, "invalid end value");
    s_pxLoadingBar = pxBar;
    s_fLoadingBarEndValue = fEndValue;
    s_pfnLoadingBarCallback = pfnCallback;
}

void Tevra_Chunk_Loaders::DisableLoadingBar()
{
    s_pxLoadingBar = nullptr;
    s_pfnLoadingBarCallback = nullptr;
}

void Tevra_Chunk_Loaders::SetLoadingBarFrameHooks(void (*pfnBeginFrame)(), void (*pfnEndFrame)())
{
    s_pfnBeginFrame = pfnBeginFrame;
    s_pfnEndFrame = pfnEndFrame;
}

void Tevra_Chunk_Loaders::SetLoadTotalSize(u32 uTotalSize)
{
    s_fLoadTotalSize = static_cast<f32>(uTotalSize);
}

void Tevra_Chunk_Loaders::UpdateLoadingBar(u32 uPosition)
{
    if (!s_pxLoadingBar || s_fLoadTotalSize <= 0.0f)
        return;
    f32 fProgress = s_fLoadingBarInitialValue + static_cast<f32>(uPosition) / s_fLoadTotalSize *
                                                    (s_fLoadingBarEndValue - s_fLoadingBarInitialValue);
    TEVRA_ASSERT(fProgress >= 0.0f && fProgress <= 1.0f, "invalid progress");
    fProgress = fProgress < 0.0f ? 0.0f : (fProgress > 1.0f ? 1.0f : fProgress);
    if (!s_pxLoadingBar->SetProgress(fProgress))
        return;
    if (s_pfnBeginFrame)
        s_pfnBeginFrame();
    if (s_pfnLoadingBarCallback)
        s_pfnLoadingBarCallback(fProgress);
    s_pxLoadingBar->Draw();
    if (s_pfnEndFrame)
        s_pfnEndFrame();
}

void Tevra_Chunk_Loaders::UpdateLoadingBarFromFile(s32 iFileHandle)
{
    UpdateLoadingBar(Tevra_FileAccess::GetPosition(iFileHandle));
}

s32 Tevra_Chunk_Loaders::GetLoadDepth()
{
    return s_iLoadDepth;
}

void Tevra_Chunk_Loaders::RefuseFile()
{
    s_bFileRefused = true;
}

bool Tevra_Chunk_Loaders::ProcessPadding(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const u32 uBody = rxHeader.GetBodyBytes();
    return uBody == 0 || Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(uBody));
}
