#pragma once
// Compressed chunk files: a whole plain chunk file coded with a canonical Huffman code over bytes, with codes of
// at most 11 bits so that one table lookup decodes each byte. (The fast path looks up 13 bits to decode up to
// three bytes at once and, given room, runs two lanes through the coded bytes; see DecodeTwoLanes.)
//
// Layout of a compressed file (all words little-endian):
//   offset 0    8 bytes    "TevraCmp"
//   offset 8    4 bytes    coded data size in bytes, a multiple of 4
//   offset 12   4 bytes    uncompressed size in bytes
//   offset 16   44 bytes   eleven counts: the number of codes of length 1, 2, ... 11
//   offset 60   256 bytes  the byte values by rising frequency (the last listed is the most frequent)
//   offset 316  the coded data, one bit string read from the lowest bit of the first word upward
// Bytes 8..315 are the package. The counts describe a complete prefix code over 257 symbols: codes are handed
// out by rising length, shortest first, to the symbol list taken from its end backwards; the 257th and last code
// is the end code. A code's first bit is the lowest bit it occupies; canonical codes count up with the code's last
// bit as the least significant.
//
// A reader decodes on the fly, from an open file or from memory, and never holds the decoded file whole.
// Everything it is handed is checked: a package that does not describe a complete code, a coded size that is not
// a multiple of 4 or passes the end of its source, and coded data that end early are reported on the debugger
// output and refused; being the file's fault, not the program's, none of them raises an assertion.

#include "Independent/Core/Tevra_Types.h"

class Tevra_HuffmanReader
{
public:
    static constexpr char MAGIC[] = "TevraCmp";
    static constexpr u32 MAGIC_BYTES = 8;
    static constexpr u32 MAX_CODE_LENGTH = 11;
    static constexpr u32 NUM_SYMBOLS = 257; // 256 byte values and the end code
    static constexpr u32 TABLE_ENTRIES = 1u << MAX_CODE_LENGTH;
    static constexpr u32 PACKAGE_BYTES = 308;
    static constexpr u32 FILE_HEADER_BYTES = MAGIC_BYTES + PACKAGE_BYTES; // magic and package: 316
    static constexpr u32 END_CODE_LENGTH = 255;                 // the table's mark for the end code
    static constexpr u32 INPUT_BUFFER_BYTES = 65536;            // coded bytes fetched from a file at once
    static constexpr u32 MULTI_TABLE_BITS = 13;                 // bits looked up at once by the fast path
    static constexpr u32 MULTI_TABLE_ENTRIES = 1u << MULTI_TABLE_BITS;
    static constexpr u32 MAX_CODES_PER_LOOKUP = 3;

    struct Package
    {
        u32 m_uCompressedDataSize = 0;
        u32 m_uUncompressedSize = 0;
        u32 m_auCodeCounts[MAX_CODE_LENGTH] = {}; // [L - 1]: codes of length L
        u8 m_aucSymbols[256] = {};

        // Reads the 308 stored bytes.
        void Parse(const u8* pucBytes);
        // Writes the 308 stored bytes.
        void Store(u8* pucBytes) const;
        // True when the counts form a complete code over 257 symbols and the coded size is a multiple of 4.
        bool IsValid() const;
    };

    // How a reader started on a file reads it: the file layer hands over the open file's reads, so that the
    // reader needs nothing of the files beneath it.
    struct FileSource
    {
        // Copies the next uNumBytes bytes of the file; false (and nothing read) when they pass its end.
        bool (*pfnRead)(s32 iFileHandle, void* pDestination, u32 uNumBytes) = nullptr;
        // The bytes from the file's read position to its end.
        u64 (*pfnGetBytesLeft)(s32 iFileHandle) = nullptr;
    };

    Tevra_HuffmanReader();
    ~Tevra_HuffmanReader();
    Tevra_HuffmanReader(const Tevra_HuffmanReader&) = delete;
    Tevra_HuffmanReader& operator=(const Tevra_HuffmanReader&) = delete;

    // Reads the package straight from the file's source at its read position (the engine file layer's position
    // does not count it), checks it against the file's size and builds the table. False on a bad package.
    bool StartOnFile(s32 iFileHandle, const FileSource& rxSource);
    // Starts on a compressed image held in memory: pBuffer points just past the magic, uBufferSize counts the
    // bytes from there.
    bool StartOnMemory(const void* pBuffer, u32 uBufferSize);

    // Decodes up to uNumBytes bytes; returns the count decoded. Fewer come back at the end code, at the
    // uncompressed size, or when the coded data end early (reported).
    u32 Read(void* pDestination, u32 uNumBytes);

    // Reading has ended: the reader forgets its source.
    void EndRead();

    bool IsStarted() const { return m_bStarted; }
    const Package& GetPackage() const { return m_xPackage; }
    u32 GetBytesDecoded() const { return m_uBytesDecoded; }

    // Builds the 2048-entry decoding table of a valid package. Entry: bits 0-7 the code length (255 for the end
    // code), bits 8-15 the symbol.
    static void BuildTable(const Package& rxPackage, u32* puTable);

    // Builds the fast path's table from the one BuildTable gives: entry bits 0-5 the bits used, bits 6-7 how
    // many codes (0 when the first is the end code), bits 8-31 their bytes, first code lowest.
    static void BuildMultiTable(const u32* puTable, u32* puMultiTable);

    // Decodes a whole compressed image (just past its magic, uCompressedBytes long) into the destination, which
    // must hold the uncompressed size. False when the image is malformed or decodes to fewer bytes.
    static bool Decompress(const void* pCompressed, u32 uCompressedBytes, void* pDestination, u32 uDestinationSize);
    // The same into a new block (tracked allocation, kind Allocate); null on failure. The caller frees it with
    // kind Deallocate.
    static void* DecompressAlloc(const void* pCompressed, u32 uCompressedBytes, u32* puUncompressedSize);

private:
    bool Start(const u8* pucPackage);
    bool FetchInput();
    void RefillSlow();
    // The fast path: decodes into pucOut from uDone on while room, coded bytes and codes allow; returns the new
    // count.
    u32 DecodeFast(u8* pucOut, u32 uDone, u32 uWanted);
    // The same with two lanes through the coded bytes at hand where there are enough of them and room enough.
    u32 DecodeTwoLanes(u8* pucOut, u32 uDone, u32 uWanted);

    u32* m_puTable;                 // one code per entry, as BuildTable gives it
    u32* m_puMultiTable;            // up to three codes per entry, as BuildMultiTable gives it
    u8* m_pucInputBuffer = nullptr; // coded bytes fetched from a file, made on the first start on one
    Package m_xPackage;
    const u8* m_pucInput = nullptr;    // next coded byte
    const u8* m_pucInputEnd = nullptr; // end of the coded bytes at hand
    s32 m_iFileHandle = -1;            // -1 when decoding from memory
    FileSource m_xFileSource;          // how the file is read
    u64 m_uBitBuffer = 0;
    u32 m_uBitCount = 0;
    u32 m_uBytesRead = 0;    // coded bytes fetched so far
    u32 m_uBytesDecoded = 0; // bytes delivered so far
    bool m_bStarted = false;
    bool m_bEnded = false; // the end code was met or the coded data ran out
};
