#pragma once
// Test support: the one picture comparison of every drawing test. A test draws a fixed scene at a small size,
// reads the back buffer (ReadBackBuffer) and compares it with a reference picture kept beside its tests
// (MatchesReference). Pictures are 8-bit RGBA PNG files, rows from the top.
//
// A picture matches when no more than a small share of its pixels differ from the reference by more than a few
// levels in some channel. When it does not, or when there is no reference yet, the new picture and a picture of
// the differences are written to <build>/pictures/ and the failure names them: look at the new picture before
// copying it over the reference.
//
// The difference picture: pixels beyond the tolerance red, pixels that differ within it yellow, equal pixels the
// reference's grey at a quarter of its brightness.

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct Picture
{
    unsigned uWidth = 0;
    unsigned uHeight = 0;
    std::vector<unsigned char> xRGBA; // uWidth x uHeight x 4 bytes, rows from the top
};

struct PictureTolerance
{
    unsigned uChannelLevels = 4; // a channel may differ by this much
    double fShareBeyond = 0.005; // the share of pixels that may differ by more
};

namespace PictureCompare
{
// The device's back buffer as it is now (the scene drawn, before the frame ends).
Picture ReadBackBuffer();

// The part of the picture uWidth x uHeight from (uLeft, uTop); empty when it does not lie wholly inside.
Picture Cut(const Picture& rxPicture, unsigned uLeft, unsigned uTop, unsigned uWidth, unsigned uHeight);

bool WritePNG(const std::string& xPath, const Picture& rxPicture);
// False with the reason in pxError for a file that is missing, damaged, or not 8-bit RGB or RGBA without
// interlacing.
bool ReadPNG(const std::string& xPath, Picture& rxPicture, std::string* pxError);

// xReference: a path under tests/ ("PC/Rendering/Pictures/quads.png").
::testing::AssertionResult MatchesReference(const Picture& rxPicture, const std::string& xReference,
                                            const PictureTolerance& rxTolerance = PictureTolerance());
// For a check that a picture missing a feature no longer matches: compares alike but writes nothing, so that the
// pictures of a real mismatch found before are kept.
bool DiffersFromReference(const Picture& rxPicture, const std::string& xReference,
                          const PictureTolerance& rxTolerance = PictureTolerance());
} // namespace PictureCompare
