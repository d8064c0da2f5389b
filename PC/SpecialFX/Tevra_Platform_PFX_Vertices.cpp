/*
 * Turns a run of particles into coloured, textured quads on the CPU, a batch at a time. BuildBatch
 * takes a particle through position, colour and fades, size, trail, angle, axes, corners and
 * texture frame, in that order, and one that fails a test on the way leaves no gap in the output.
 * The particle's seed feeds its life, size, turn and mirroring, so these stay consistent for as
 * long as the seed does, without being stored. BuildIndices lays out indices for the same corner
 * order, and GetCurrentView supplies the camera that BuildBatch works against.
 */
#include "PC/SpecialFX/Tevra_Platform_PFX_Vertices.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"

#include <bit>
#include <cmath>

namespace
{
using Tevra_Maths::TWO_PI;
constexpr f32 DEGREES_TO_RADIANS = 0.0174532925f;

u32 ChannelByte(f32 fValue)
{
    // The negated test sends NaN to 0 along with zero and negatives; casting NaN or a large
    // negative to an unsigned integer would be undefined.
    if (!(fValue > 0.0f))
        return 0;
    if (fValue >= 1.0f)
        return 255;
    // The cast drops the fraction: 0.5 gives 127.5 and so 127.
    return static_cast<u32>(fValue * 255.0f);
}

// The factor a fade gives at distance d between its full and zero distances; 0 for a fade without a width.
f32 FadeFactor(f32 fDistance, f32 fFull, f32 fZero)
{
    // The sign of the width lets one formula serve both fades. Near, full at 10 and zero at 2:
    // distance 6 gives 4 / 8 = 0.5. Far, full at 100 and zero at 200: distance 150 gives -50 /
    // -100 = 0.5. Past the zero distance the result is negative, not clamped; BuildBatch's alpha
    // test relies on that to drop the particle.
    const f32 fWidth = fFull - fZero;
    return fWidth != 0.0f ? (fDistance - fZero) / fWidth : 0.0f;
}

bool WithinLimit(const Tevra_Vector_3& xPoint)
{
    // The comparisons are strict and all must hold, so a NaN coordinate fails as surely as one
    // that is too large, and exactly 6000 is already outside.
    constexpr f32 LIMIT = Tevra_Platform_PFX_Vertices::POSITION_LIMIT;
    return xPoint.x < LIMIT && xPoint.x > -LIMIT && xPoint.y < LIMIT && xPoint.y > -LIMIT && xPoint.z < LIMIT &&
           xPoint.z > -LIMIT;
}

Tevra_Vector_3 Column(const Tevra_Matrix& xMatrix, u32 uColumn)
{
    // The nine values are stored row by row, so a column steps by three: column 1 is m[1], m[4],
    // m[7].
    return {xMatrix.m[uColumn], xMatrix.m[3 + uColumn], xMatrix.m[6 + uColumn]};
}

Tevra_Vector_3 Row(const Tevra_Matrix& xMatrix, u32 uRow)
{
    return {xMatrix.m[3 * uRow], xMatrix.m[3 * uRow + 1], xMatrix.m[3 * uRow + 2]};
}

void SetVertex(Tevra_PFX_Vertex& rxVertex, const Tevra_Vector_3& xCorner, u32 uColour, f32 fU0, f32 fV0, f32 fU1,
               f32 fV1, f32 fWeight)
{
    rxVertex.m_fX = xCorner.x;
    rxVertex.m_fY = xCorner.y;
    rxVertex.m_fZ = xCorner.z;
    rxVertex.m_uColour = uColour;
    rxVertex.m_fU0 = fU0;
    rxVertex.m_fV0 = fV0;
    rxVertex.m_fU1 = fU1;
    rxVertex.m_fV1 = fV1;
    rxVertex.m_fCrossfade = fWeight;
}

// The corner (left u, top v ... ) texture coordinates of a frame, mirrored as the variant says.
struct FrameCorners
{
    f32 afU[4];
    f32 afV[4];
};

// Mirroring swaps the frame's opposite edges and leaves the corner order alone, so the quad's
// shape and winding do not change. The arrays follow BuildBatch's corners: 0 and 1 share the top
// v, 1 and 2 the right u.
FrameCorners CornersOf(const Tevra_PFX_TextureFrame& rxFrame, bool bMirrorU, bool bMirrorV)
{
    const f32 fLeft = bMirrorU ? rxFrame.m_fRightU : rxFrame.m_fLeftU;
    const f32 fRight = bMirrorU ? rxFrame.m_fLeftU : rxFrame.m_fRightU;
    const f32 fTop = bMirrorV ? rxFrame.m_fBottomV : rxFrame.m_fTopV;
    const f32 fBottom = bMirrorV ? rxFrame.m_fTopV : rxFrame.m_fBottomV;
    return {{fLeft, fRight, fRight, fLeft}, {fTop, fTop, fBottom, fBottom}};
}
} // namespace

Tevra_Platform_PFX_Vertices::View Tevra_Platform_PFX_Vertices::GetCurrentView()
{
    // Reads whichever camera is current at the time of the call, so a view has to be taken again
    // after the current camera changes.
    View xView;
    xView.m_xPosition = Tevra_Camera::GetCurrent().m_xPosition;
    xView.m_xRight = Tevra_Camera::GetRightVector(false);
    xView.m_xUp = Tevra_Camera::GetUpVector();
    xView.m_fGameTimeScale = Tevra_Timers::GetGameTimeScale();
    return xView;
}

void Tevra_Platform_PFX_Vertices::BuildIndices(u16* puIndices)
{
    // Particle 1 gets 4, 5, 6, 4, 6, 7. The highest index of a batch is 16 * 4 - 1 = 63, well
    // within a u16.
    static constexpr u16 s_auQuad[INDICES_PER_PARTICLE] = {0, 1, 2, 0, 2, 3};
    for (u32 uParticle = 0; uParticle < BATCH_PARTICLES; ++uParticle)
        for (u32 u = 0; u < INDICES_PER_PARTICLE; ++u)
            puIndices[uParticle * INDICES_PER_PARTICLE + u] =
                static_cast<u16>(uParticle * VERTICES_PER_PARTICLE + s_auQuad[u]);
}

u32 Tevra_Platform_PFX_Vertices::PackColour(const Tevra_Vector_4& rxColour)
{
    return ChannelByte(rxColour.w) << 24 | ChannelByte(rxColour.x) << 16 | ChannelByte(rxColour.y) << 8 |
           ChannelByte(rxColour.z);
}

u32 Tevra_Platform_PFX_Vertices::GetCaptureSize(u32 uBackBufferWidth)
{
    // A width of 1920 gives 1024, and 1024 stays 1024.
    return uBackBufferWidth ? std::bit_floor(uBackBufferWidth) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX_Vertices::BuildBatch
//   Each quad's corners run (-a -b), (+a -b), (+a +b), (-a +b) about the particle, so axis a runs along u and axis
//   b along v of its frame. A stretched quad reaches from behind the start of its trail to beyond the particle:
//   the axis nearer the motion runs along it, the other across.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Platform_PFX_Vertices::BuildBatch(const Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles,
                                            u32 uCount, const Tevra_PFX_ParticleTemplate& rxTemplate,
                                            const Tevra_Vector_4& rxColour, const View& rxView,
                                            Tevra_PFX_Vertex* pxVertices)
{
    using PT = Tevra_PFX_ParticleTemplate;
    const u32 uFlags = rxTemplate.m_uFlags;
    const u32 uEffectFlags = rxEffect.GetFlags();
    const bool bStretched = uFlags & PT::FLAG_VELOCITY_STRETCHED;
    // Blending needs two frames; a flagged template with fewer takes the single-frame path below,
    // with weight 1.
    const bool bCrossfade = (uFlags & PT::FLAG_CROSSFADE) && rxTemplate.m_uNumTextureFrames >= 2;
    const Tevra_Matrix* pxOrientation = rxEffect.GetOrientation();
    const f32 fSizeScale = (uFlags & PT::FLAG_SIZE_SCALED) ? rxEffect.GetSizeScale() : 1.0f;

    u32 uKept = 0;
    // The limit is on quads kept, not particles read, so skipped particles do not use up room in
    // the batch. The return value likewise counts quads and does not tell how far the input was
    // read.
    for (u32 uParticle = 0; uParticle < uCount && uKept < BATCH_PARTICLES; ++uParticle)
    {
        const Tevra_PFX_Particle& rxParticle = pxParticles[uParticle];
        const f32 fAge = rxParticle.m_fAge;
        const f32 fSeed = rxParticle.m_fSeed;

        Tevra_Vector_3 xPosition = rxParticle.m_xPosition;
        // Such an effect holds its positions as offsets from the camera; adding the camera here
        // lets the distance, trail and corner steps below all work in one space.
        if (uEffectFlags & Tevra_PFX_Effect::FLAG_CAMERA_RELATIVE)
            xPosition += rxView.m_xPosition;

        Tevra_Vector_4 xColour = rxTemplate.m_xColourGraph.EvaluateColour(fAge);
        if (uFlags & PT::FLAG_LIT)
        {
            // Light scales red, green and blue only; alpha stays with the colour graph and the
            // fades.
            xColour.x *= rxColour.x;
            xColour.y *= rxColour.y;
            xColour.z *= rxColour.z;
        }
        const f32 fDistance = (xPosition - rxView.m_xPosition).Magnitude();
        if ((uFlags & PT::FLAG_NEAR_FADE) && fDistance < rxTemplate.m_fNearFadeFullDistance)
            xColour.w *= FadeFactor(fDistance, rxTemplate.m_fNearFadeFullDistance, rxTemplate.m_fNearFadeZeroDistance);
        if ((uFlags & PT::FLAG_FAR_FADE) && fDistance > rxTemplate.m_fFarFadeFullDistance)
            xColour.w *= FadeFactor(fDistance, rxTemplate.m_fFarFadeFullDistance, rxTemplate.m_fFarFadeZeroDistance);
        // Catches a graph alpha of zero, a negative factor from beyond a fade's zero distance, and
        // NaN. It stands before the size, angle and corner work so that an invisible particle
        // costs little.
        if (!(xColour.w > 0.0f))
            continue;

        // The seed decides how much of the variation is taken off: variation 0.5 and seed 0.4
        // leave 1 - 0.2 = 0.8 of the graph's size.
        f32 fSize = (1.0f - rxTemplate.m_xSizeVariationGraph.EvaluateFloat(fAge) * fSeed) *
                    rxTemplate.m_xSizeGraph.EvaluateFloat(fAge) * fSizeScale;

        // Age is a fraction of the particle's life, so the product is the time lived. A trail
        // cannot reach back before birth: life 2 at age 0.25 has lived 0.5, and a maximum trail
        // time of 0.2 cuts that to 0.2. At velocity 10 the trail then starts 2 units behind.
        const f32 fLife = rxTemplate.GetParticleLife(fSeed) * fAge;
        const f32 fTrailTime = fLife < rxTemplate.m_fMaxTrailTime ? fLife : rxTemplate.m_fMaxTrailTime;
        const Tevra_Vector_3 xTrailStart = xPosition - rxParticle.m_xVelocity * fTrailTime;

        f32 fAngle = 0.0f;
        if (uFlags & PT::FLAG_FIXED_ROTATION)
        {
            fAngle = rxTemplate.m_fFixedAngle * DEGREES_TO_RADIANS;
            const u32 uSteps = rxTemplate.m_uAngleSteps;
            // The seed picks one of the evenly spaced turns: 4 steps and seed 0.6 give floor(2.4)
            // = 2, half a turn on top of the fixed angle. Below two steps there is nothing to
            // pick, and zero would divide by zero.
            if (uSteps >= 2)
                fAngle += std::floor(static_cast<f32>(uSteps) * fSeed) * TWO_PI / static_cast<f32>(uSteps);
        }
        else if ((uFlags & PT::FLAG_TUMBLE) || !bStretched)
        {
            // With game time stopped the angle is held at 0; a fresh random one at each draw would
            // keep the particles spinning on a frozen picture.
            if (uFlags & PT::FLAG_RANDOM_ROTATION_EVERY_FRAME)
                fAngle = rxView.m_fGameTimeScale == 0.0f ? 0.0f : TWO_PI * Tevra_Random::GetFloat();
            else
                fAngle = (rxTemplate.m_xRotationGraph.EvaluateFloat(fAge) + fSeed) * TWO_PI;
            // The lowest bit of the seed's bit pattern splits the particles into two directions
            // almost independently of the seed's size, which already sets the starting angle.
            if ((uFlags & PT::FLAG_REVERSE_HALF) && (std::bit_cast<u32>(fSeed) & 1))
                fAngle = -fAngle;
        }

        // The first match wins: tumbling, then the planes in the order YZ, XZ, XY, then facing the
        // camera. A plane flag on an effect without an orientation falls through to the camera's
        // axes.
        Tevra_Vector_3 xA;
        Tevra_Vector_3 xB;
        if (uFlags & PT::FLAG_TUMBLE)
        {
            Tevra_Matrix xTumble;
            Tevra_Euler_3(fAngle, fAngle, 0.0f).ToMatrix(xTumble);
            xA = Row(xTumble, 0);
            xB = Row(xTumble, 1);
        }
        else if (pxOrientation && (uFlags & PT::FLAG_PLANE_YZ))
        {
            xA = Column(*pxOrientation, 1);
            xB = Column(*pxOrientation, 2);
        }
        else if (pxOrientation && (uFlags & PT::FLAG_PLANE_XZ))
        {
            xA = Column(*pxOrientation, 0);
            xB = Column(*pxOrientation, 2);
        }
        else if (pxOrientation && (uFlags & PT::FLAG_PLANE_XY))
        {
            xA = Column(*pxOrientation, 0);
            xB = Column(*pxOrientation, 1);
        }
        else
        {
            xA = rxView.m_xRight;
            xB = rxView.m_xUp;
        }
        // The axes are half extents, since the corners lie one axis either side of the centre:
        // with unit axes, size 2 makes a quad 4 units across.
        xA *= fSize;
        xB *= fSize;

        // The trail start matters to stretched quads alone, so others are not dropped for it.
        // Nothing has been written yet, so skipping here leaves the batch intact.
        if (!Tevra_InputRefusal::Verify(WithinLimit(xPosition), "position problem") ||
            (bStretched && !Tevra_InputRefusal::Verify(WithinLimit(xTrailStart), "prev position problem")))
            continue;

        Tevra_Vector_3 axCorners[4];
        if (bStretched)
        {
            Tevra_Vector_3 xMotion = xPosition - xTrailStart;
            // Caps the extra reach at each end to 0.1 units; a shorter motion is kept as it is,
            // which also keeps a zero vector away from Normalise.
            if (xMotion.MagnitudeSquared() > 0.01f)
            {
                xMotion.Normalise();
                xMotion *= 0.1f;
            }
            const f32 fDotA = xA.DotProduct(xMotion);
            const f32 fDotB = xB.DotProduct(xMotion);
            // On a tie, as for a particle at rest where both products are 0, axis a is taken, so
            // the choice is always defined.
            const bool bAlongA = std::fabs(fDotA) >= std::fabs(fDotB);
            Tevra_Vector_3 xAlong = bAlongA ? xA : xB;
            const Tevra_Vector_3 xAcross = bAlongA ? xB : xA;
            // Makes the chosen axis point forwards; otherwise adding it at the front and taking it
            // off at the back would shorten the quad instead of lengthening it.
            if ((bAlongA ? fDotA : fDotB) < 0.0f)
                xAlong *= -1.0f;
            const Tevra_Vector_3 xBack = xTrailStart - xMotion - xAlong;
            const Tevra_Vector_3 xFront = xPosition + xMotion + xAlong;
            // Corners 0 and 1 form the rear edge and 2 and 3 the front, so the frame's v runs
            // along the trail whichever axis was chosen.
            axCorners[0] = xBack - xAcross;
            axCorners[1] = xBack + xAcross;
            axCorners[2] = xFront + xAcross;
            axCorners[3] = xFront - xAcross;
        }
        else
        {
            if (fAngle != 0.0f)
            {
                // Both turned axes are worked out from the old pair before either is replaced. A
                // quarter turn takes a to b and b to -a.
                const f32 fCos = std::cos(fAngle);
                const f32 fSin = std::sin(fAngle);
                const Tevra_Vector_3 xTurnedA = xA * fCos + xB * fSin;
                const Tevra_Vector_3 xTurnedB = xB * fCos - xA * fSin;
                xA = xTurnedA;
                xB = xTurnedB;
            }
            axCorners[0] = xPosition - xA - xB;
            axCorners[1] = xPosition + xA - xB;
            axCorners[2] = xPosition + xA + xB;
            axCorners[3] = xPosition - xA + xB;
        }

        bool bMirrorU = false;
        bool bMirrorV = false;
        if (uFlags & PT::FLAG_MIRROR_VARIANTS)
        {
            // Seed 0.6 gives 2, mirrored both ways; 0 is plain, 1 flips v and 3 flips u. The mask
            // brings a seed of exactly 1 back to 0.
            const u32 uVariant = static_cast<u32>(4.0f * fSeed) & 3;
            bMirrorU = uVariant == 2 || uVariant == 3;
            bMirrorV = uVariant == 1 || uVariant == 2;
        }
        f32 fWeight = 1.0f;
        FrameCorners xFirst;
        FrameCorners xSecond = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
        if (bCrossfade)
        {
            const Tevra_PFX_TextureFrame* pxFirst = nullptr;
            const Tevra_PFX_TextureFrame* pxSecond = nullptr;
            rxTemplate.GetCrossfadeFrames(fAge, pxFirst, pxSecond, fWeight);
            xFirst = CornersOf(*pxFirst, bMirrorU, bMirrorV);
            xSecond = CornersOf(*pxSecond, bMirrorU, bMirrorV);
        }
        else
        {
            xFirst = CornersOf(rxTemplate.GetTextureFrame(fAge), bMirrorU, bMirrorV);
        }

        const u32 uColour = PackColour(xColour);
        // Placed by the count of kept quads, not by the particle's index, so the quads stay
        // contiguous and match BuildIndices from the start.
        Tevra_PFX_Vertex* pxQuad = pxVertices + uKept * VERTICES_PER_PARTICLE;
        for (u32 uCorner = 0; uCorner < VERTICES_PER_PARTICLE; ++uCorner)
            SetVertex(pxQuad[uCorner], axCorners[uCorner], uColour, xFirst.afU[uCorner], xFirst.afV[uCorner],
                      xSecond.afU[uCorner], xSecond.afV[uCorner], fWeight);
        ++uKept;
    }
    return uKept;
}
