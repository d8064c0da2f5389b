/*
 * Reads the back buffer into an RGBA picture, reads and writes PNG files, and compares a picture
 * with a stored reference. ReadPNG checks and joins the chunks, unpacks them and undoes the row
 * filters, and its result goes to CompareWithReference, which both public checks share.
 * MatchesReference lets a mismatch write files for a person to look at, while DiffersFromReference
 * only wants the verdict. Failed reads and cuts give an empty Picture, which the comparison
 * refuses.
 */
#include "Support/PictureCompare.h"

#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_PNGWriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <zlib.h>

// PNG as written and read here: the signature, IHDR (width, height, bit depth 8, colour type 6 or 2, no
// interlacing), the image in IDAT chunks (zlib; each row starts with its filter byte), IEND. Every chunk is a
// big-endian length, a four-letter type, the data and a CRC-32 of type and data.

namespace
{
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Bounds the memory a file's header can ask for: 4096 x 4096 is exactly the limit.
constexpr unsigned long MAX_PIXELS = 16u * 1024u * 1024u;

unsigned long GetBE32(const unsigned char* puc)
{
    // The bytes are widened before shifting, since a byte of 128 or more shifted by 24 would not
    // fit a signed int.
    return (static_cast<unsigned long>(puc[0]) << 24) | (static_cast<unsigned long>(puc[1]) << 16) |
           (static_cast<unsigned long>(puc[2]) << 8) | puc[3];
}

// Picks whichever of left (iA), above (iB) and upper left (iC) is nearest to iA + iB - iC. For 10,
// 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties must go
// to left, then above, as PNG prescribes, or rows would decode wrongly.
int Paeth(int iA, int iB, int iC)
{
    const int iP = iA + iB - iC;
    const int iPA = std::abs(iP - iA);
    const int iPB = std::abs(iP - iB);
    const int iPC = std::abs(iP - iC);
    if (iPA <= iPB && iPA <= iPC)
        return iA;
    return iPB <= iPC ? iB : iC;
}

// Returns false in every case, so a caller can store the reason and leave in one statement.
bool Fail(std::string* pxError, const std::string& xWhy)
{
    if (pxError)
        *pxError = xWhy;
    return false;
}

std::string OutputFolder()
{
    return std::string(GLYNT_TEST_BINARY_DIR) + "/pictures";
}
} // namespace

Picture PictureCompare::ReadBackBuffer()
{
    Picture xPicture;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return xPicture;
    xPicture.uWidth = pxDevice->GetBackBufferWidth();
    xPicture.uHeight = pxDevice->GetBackBufferHeight();
    xPicture.xRGBA.resize(static_cast<size_t>(xPicture.uWidth) * xPicture.uHeight * 4);
    // A fresh Picture is returned on failure, so the size already filled in never goes out with
    // pixels that were not read.
    if (!pxDevice->SetRenderTarget(0) ||
        !pxDevice->ReadPixels(0, 0, xPicture.uWidth, xPicture.uHeight, xPicture.xRGBA.data()))
        return Picture();
    return xPicture;
}

Picture PictureCompare::Cut(const Picture& rxPicture, unsigned uLeft, unsigned uTop, unsigned uWidth,
                            unsigned uHeight)
{
    Picture xPart;
    // An area that reaches past the picture gives an empty result and is not trimmed to fit.
    if (rxPicture.uWidth < uLeft + uWidth || rxPicture.uHeight < uTop + uHeight)
        return xPart;
    xPart.uWidth = uWidth;
    xPart.uHeight = uHeight;
    xPart.xRGBA.reserve(static_cast<std::size_t>(uWidth) * uHeight * 4);
    for (unsigned uY = uTop; uY < uTop + uHeight; ++uY)
    {
        // Four bytes per pixel: in a picture 10 wide, column 2 of row 3 starts at (30 + 2) * 4 =
        // 128.
        const auto xRow =
            rxPicture.xRGBA.begin() + (static_cast<std::ptrdiff_t>(uY) * rxPicture.uWidth + uLeft) * 4;
        xPart.xRGBA.insert(xPart.xRGBA.end(), xRow, xRow + static_cast<std::ptrdiff_t>(uWidth) * 4);
    }
    return xPart;
}

bool PictureCompare::WritePNG(const std::string& xPath, const Picture& rxPicture)
{
    // The writer gets a bare pointer, so the buffer has to match the stated size first.
    if (rxPicture.xRGBA.size() != static_cast<size_t>(rxPicture.uWidth) * rxPicture.uHeight * 4)
        return false;
    return Tevra_PNGWriter::Write(xPath.c_str(), rxPicture.uWidth, rxPicture.uHeight, rxPicture.xRGBA.data());
}

bool PictureCompare::ReadPNG(const std::string& xPath, Picture& rxPicture, std::string* pxError)
{
    std::ifstream xIn(xPath, std::ios::binary);
    if (!xIn)
        return Fail(pxError, "cannot open " + xPath);
    const std::vector<unsigned char> xFile((std::istreambuf_iterator<char>(xIn)), std::istreambuf_iterator<char>());
    if (xFile.size() < 8 || !std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, xFile.begin()))
        return Fail(pxError, "not a PNG file");

    unsigned long uWidth = 0;
    unsigned long uHeight = 0;
    unsigned uChannels = 0;
    std::vector<unsigned char> xPacked;
    bool bEnded = false;
    size_t uAt = 8;
    while (!bEnded)
    {
        // 12 bytes are the smallest chunk: length, type and CRC around no data. uAt never passes
        // the end of the file, because the next check bounds each step, so the subtraction cannot
        // wrap.
        if (xFile.size() - uAt < 12)
            return Fail(pxError, "the file is cut short");
        const unsigned long uLength = GetBE32(&xFile[uAt]);
        // Compared with the bytes left over, so that a huge length is not added to anything before
        // it is known to fit.
        if (uLength > xFile.size() - uAt - 12)
            return Fail(pxError, "a chunk runs past the end of the file");
        const unsigned char* pucType = &xFile[uAt + 4];
        const unsigned char* pucData = &xFile[uAt + 8];
        // The CRC covers the type as well as the data, hence the start at pucType and the 4 extra
        // bytes.
        if (crc32(0, pucType, static_cast<uInt>(uLength + 4)) != GetBE32(pucData + uLength))
            return Fail(pxError, "a chunk's CRC is wrong");
        const std::string xType(reinterpret_cast<const char*>(pucType), 4);
        if (xType == "IHDR")
        {
            if (uLength != 13)
                return Fail(pxError, "the header has the wrong size");
            uWidth = GetBE32(pucData);
            uHeight = GetBE32(pucData + 4);
            const unsigned uDepth = pucData[8];
            const unsigned uColourType = pucData[9];
            if (uDepth != 8 || (uColourType != 2 && uColourType != 6) || pucData[10] != 0 || pucData[11] != 0 ||
                pucData[12] != 0)
                return Fail(pxError, "only 8-bit RGB or RGBA without interlacing is read");
            // Dividing the limit avoids a product that might overflow, and testing for zero first
            // keeps the division valid. At height 4096, width 4096 passes and 4097 does not.
            if (uWidth == 0 || uHeight == 0 || uWidth > MAX_PIXELS / uHeight)
                return Fail(pxError, "the picture's size is out of range");
            uChannels = uColourType == 6 ? 4 : 3;
        }
        else if (xType == "IDAT")
        {
            // The IDAT chunks together form one zlib stream that may be split at any byte, so they
            // are joined before unpacking.
            xPacked.insert(xPacked.end(), pucData, pucData + uLength);
        }
        else if (xType == "IEND")
        {
            bEnded = true;
        }
        // Chunks of other types are stepped over, though their length and CRC were checked like
        // the rest. Whatever follows IEND is not read.
        uAt += 12 + uLength;
    }
    if (uChannels == 0)
        return Fail(pxError, "there is no header");

    // Each unpacked row has one filter byte ahead of its pixels: 10 RGB pixels take 30 bytes here
    // and 31 in xRaw.
    const size_t uRowBytes = uWidth * uChannels;
    uLongf uRawBytes = static_cast<uLongf>((uRowBytes + 1) * uHeight);
    std::vector<unsigned char> xRaw(uRawBytes);
    // uncompress sets uRawBytes to the size it produced. A stream that ends early can still return
    // Z_OK, so the size is compared too.
    if (uncompress(xRaw.data(), &uRawBytes, xPacked.data(), static_cast<uLong>(xPacked.size())) != Z_OK ||
        uRawBytes != xRaw.size())
        return Fail(pxError, "the image data does not unpack to the picture's size");

    std::vector<unsigned char> xRows(uRowBytes * uHeight);
    for (size_t uRow = 0; uRow < uHeight; ++uRow)
    {
        const unsigned uFilter = xRaw[uRow * (uRowBytes + 1)];
        const unsigned char* pucIn = &xRaw[uRow * (uRowBytes + 1) + 1];
        unsigned char* pucOut = &xRows[uRow * uRowBytes];
        const unsigned char* pucUp = uRow > 0 ? pucOut - uRowBytes : nullptr;
        for (size_t u = 0; u < uRowBytes; ++u)
        {
            // Filters refer to decoded bytes, so the neighbours come from xRows, which is filled
            // left to right and top to bottom. The left neighbour is the same channel one pixel
            // back. Neighbours outside the picture count as 0.
            const int iA = u >= uChannels ? pucOut[u - uChannels] : 0;
            const int iB = pucUp ? pucUp[u] : 0;
            const int iC = (pucUp && u >= uChannels) ? pucUp[u - uChannels] : 0;
            int iPredicted = 0;
            switch (uFilter)
            {
            case 0:
                break;
            case 1:
                iPredicted = iA;
                break;
            case 2:
                iPredicted = iB;
                break;
            case 3:
                // The sum is taken as int, so it does not wrap at 256: 255 and 254 give 254.
                iPredicted = (iA + iB) / 2;
                break;
            case 4:
                iPredicted = Paeth(iA, iB, iC);
                break;
            default:
                return Fail(pxError, "a row has an unknown filter");
            }
            // PNG filters work modulo 256, and the cast does the wrapping: 200 + 100 = 300 is
            // stored as 44.
            pucOut[u] = static_cast<unsigned char>(pucIn[u] + iPredicted);
        }
    }

    // The caller's picture is touched only from here on, so a failed read leaves it as it was.
    rxPicture.uWidth = static_cast<unsigned>(uWidth);
    rxPicture.uHeight = static_cast<unsigned>(uHeight);
    rxPicture.xRGBA.resize(uWidth * uHeight * 4);
    for (size_t uPixel = 0; uPixel < uWidth * uHeight; ++uPixel)
    {
        for (unsigned uChannel = 0; uChannel < 3; ++uChannel)
            rxPicture.xRGBA[uPixel * 4 + uChannel] = xRows[uPixel * uChannels + uChannel];
        // RGB files have no alpha and are made opaque, so both kinds compare in the same RGBA
        // form.
        rxPicture.xRGBA[uPixel * 4 + 3] = uChannels == 4 ? xRows[uPixel * 4 + 3] : 255;
    }
    return true;
}

namespace
{
// The comparison of both checks; bWrite: a mismatch writes the new picture and the differences.
::testing::AssertionResult CompareWithReference(const Picture& rxPicture, const std::string& xReference,
                                                const PictureTolerance& rxTolerance, bool bWrite)
{
    // With bWrite false the && stops before the writer is called, so no file is touched.
    const auto WritePNG = [bWrite](const std::string& xPath, const Picture& rxWritten) {
        return bWrite && PictureCompare::WritePNG(xPath, rxWritten);
    };
    if (rxPicture.uWidth == 0 || rxPicture.xRGBA.empty())
        return ::testing::AssertionFailure() << "there is no picture to compare";
    const std::string xReferencePath = std::string(GLYNT_TEST_SOURCE_DIR) + "/tests/" + xReference;
    // Only the file name without folder and extension is kept, so references of the same name in
    // different folders share their output files.
    const std::string xName = std::filesystem::path(xReference).stem().string();
    const std::string xNewPath = OutputFolder() + "/" + xName + ".png";
    const std::string xDifferencePath = OutputFolder() + "/" + xName + "-difference.png";

    Picture xExpected;
    std::string xError;
    if (!PictureCompare::ReadPNG(xReferencePath, xExpected, &xError))
    {
        WritePNG(xNewPath, rxPicture);
        return ::testing::AssertionFailure() << "no usable reference " << xReferencePath << " (" << xError
                                             << "); the new picture is " << xNewPath
                                             << ": look at it before storing it as the reference";
    }
    // The loop below uses one index for both pictures, which holds only when their sizes agree.
    if (xExpected.uWidth != rxPicture.uWidth || xExpected.uHeight != rxPicture.uHeight)
    {
        WritePNG(xNewPath, rxPicture);
        return ::testing::AssertionFailure() << "the picture is " << rxPicture.uWidth << " x " << rxPicture.uHeight
                                             << ", the reference " << xExpected.uWidth << " x " << xExpected.uHeight
                                             << "; the new picture is " << xNewPath;
    }

    // Starts as a copy of the reference, which is where the grey of unchanged pixels comes from.
    Picture xDifference = xExpected;
    size_t uBeyond = 0;
    unsigned uWorst = 0;
    const size_t uPixels = static_cast<size_t>(rxPicture.uWidth) * rxPicture.uHeight;
    for (size_t uPixel = 0; uPixel < uPixels; ++uPixel)
    {
        unsigned uLargest = 0;
        for (unsigned uChannel = 0; uChannel < 4; ++uChannel)
        {
            const int iDelta = static_cast<int>(rxPicture.xRGBA[uPixel * 4 + uChannel]) -
                               static_cast<int>(xExpected.xRGBA[uPixel * 4 + uChannel]);
            const unsigned uDelta = static_cast<unsigned>(std::abs(iDelta));
            // A pixel is judged by its worst channel, alpha included, and counts once however many
            // channels differ.
            uLargest = uDelta > uLargest ? uDelta : uLargest;
        }
        uWorst = uLargest > uWorst ? uLargest : uWorst;
        unsigned char* pucOut = &xDifference.xRGBA[uPixel * 4];
        // The tolerance itself still passes. With uChannelLevels at 2, a difference of 2 is
        // painted yellow and not counted, while 3 is painted red and counted.
        if (uLargest > rxTolerance.uChannelLevels)
        {
            ++uBeyond;
            pucOut[0] = 255;
            pucOut[1] = 0;
            pucOut[2] = 0;
        }
        else if (uLargest > 0)
        {
            pucOut[0] = 255;
            pucOut[1] = 255;
            pucOut[2] = 0;
        }
        else
        {
            // The weights add up to 256, so they keep the range; the further division by 4 darkens
            // the picture to let red and yellow stand out. White becomes 63.
            const unsigned char ucGrey =
                static_cast<unsigned char>((pucOut[0] * 77u + pucOut[1] * 150u + pucOut[2] * 29u) / 256u / 4u);
            pucOut[0] = pucOut[1] = pucOut[2] = ucGrey;
        }
        pucOut[3] = 255;
    }
    const double fShare = static_cast<double>(uBeyond) / static_cast<double>(uPixels);
    // The share is inclusive too: at 0.01, a picture of 10000 pixels may have 100 beyond the
    // tolerance.
    if (fShare <= rxTolerance.fShareBeyond)
        return ::testing::AssertionSuccess();
    WritePNG(xNewPath, rxPicture);
    WritePNG(xDifferencePath, xDifference);
    return ::testing::AssertionFailure() << uBeyond << " of " << uPixels << " pixels differ from " << xReferencePath
                                         << " by more than " << rxTolerance.uChannelLevels << " levels (at most "
                                         << uWorst << "); the new picture is " << xNewPath << ", the differences "
                                         << xDifferencePath;
}
} // namespace

::testing::AssertionResult PictureCompare::MatchesReference(const Picture& rxPicture, const std::string& xReference,
                                                            const PictureTolerance& rxTolerance)
{
    return CompareWithReference(rxPicture, xReference, rxTolerance, true);
}

// Any failure of the comparison counts as a difference, so this is also true for an empty picture,
// an unreadable reference or another size.
bool PictureCompare::DiffersFromReference(const Picture& rxPicture, const std::string& xReference,
                                          const PictureTolerance& rxTolerance)
{
    return !CompareWithReference(rxPicture, xReference, rxTolerance, false);
}
