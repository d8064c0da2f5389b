/*
 * Turns a pane of glass into loose triangles and hands them to a shard effect that moves and draws
 * them. The glass entity's hook fills in a pane description and picks one of two entries, a hit at
 * a point or a blast from the middle, and both end in Smash. Smash sizes a grid, bends and jitters
 * its points in pane fractions, then builds two shards a cell with world positions, velocities and
 * start delays. Shards come from the shard system first and the effect last, so a failure on
 * either side has to return the shards already taken. The shard system must be initialised
 * beforehand, or no effect is given.
 */
#include "Independent/SpecialFX/Tevra_SFX_GlassSmash.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/SpecialFX/Tevra_Shard_System.h"

#include <cmath>

namespace
{
// 2 x columns x rows <= 50 with at least 3 a side: no side has more than 8 cells.
constexpr s32 MAX_GRID_CELLS = 8;
constexpr f32 SMASH_SPEED = 12.5f;

f32 SmashRandom()
{
    return Tevra_Random::ToUnitFloat(Tevra_Random::Next());
}

// For a random value r from 0 to 1 this is 1.25 - 0.5 r, so speeds vary by a quarter either way.
f32 SmashFactor()
{
    return 1.0f - (0.5f * SmashRandom() - 0.25f);
}

f32 HeldToPane(f32 fValue)
{
    // The negated test catches NaN as well as negatives: NaN becomes the middle, 0.5, while
    // negatives, minus infinity included, become 0.
    if (!(fValue >= 0.0f))
        return std::isnan(fValue) ? 0.5f : 0.0f;
    return fValue > 1.0f ? 1.0f : fValue;
}

// Works on its own copy, so the caller's vector keeps its length.
Tevra_Vector_3 Normalised(Tevra_Vector_3 xVector)
{
    xVector.Normalise();
    return xVector;
}

// The epicentre's edge: a vertex whose squared distance from the hit is below this flies along the shot.
constexpr f32 EPICENTRE_SQUARED = (5.0f - 0.25f) / 222.222f;

// A shot: round the hit the glass flies along the shot, further out it is nudged out of the pane's face.
Tevra_Vector_3 PointVelocity(f32 fX, f32 fY, f32 fHitX, f32 fHitY, const Tevra_Vector_3& xImpact, f32 fStrength)
{
    // Distances are in fractions of the pane, not metres, so on an oblong pane the epicentre is an
    // ellipse.
    const f32 fDx = fX - fHitX, fDy = fY - fHitY;
    const f32 fDistanceSquared = fDx * fDx + fDy * fDy;
    const f32 fEpicentre = 5.0f - 222.222f * fDistanceSquared;
    const f32 fFactor = SmashFactor();
    // Same boundary as EPICENTRE_SQUARED, a distance of about 0.146. At the hit itself the speed
    // is 5 x 12.5 = 62.5 times strength and random factor; at the edge it has dropped to 0.25 x
    // 12.5 = 3.125.
    if (fEpicentre > 0.25f)
        return Normalised(xImpact) * (fEpicentre * fStrength * SMASH_SPEED * fFactor);
    // Falls to nothing at distance 0.5 and would turn negative beyond it, hence the clamp. At
    // distance 0.2 it gives 0.357 - 0.143 = 0.214, or about 2.7 after SMASH_SPEED.
    f32 fSpeed = fFactor * (0.357f - 0.714f * std::sqrt(fDistanceSquared));
    if (fSpeed < 0.0f)
        fSpeed = 0.0f;
    const f32 fOut = fSpeed * fStrength * SMASH_SPEED;
    // The nudge follows the side the shot is heading for; a shot exactly in the plane of the pane
    // counts as the negative side.
    return Tevra_Vector_3(0.0f, 0.0f, xImpact.z > 0.0f ? fOut : -fOut);
}

// A blast: out of one face, hardest in the middle, nothing at the corners.
Tevra_Vector_3 CentreVelocity(f32 fX, f32 fY, f32 fSide, f32 fStrength)
{
    const f32 fDx = fX - 0.5f, fDy = fY - 0.5f;
    // The bracket is 1 in the middle, 0.5 halfway along an edge and 0 at a corner.
    const f32 fSpeed = (2.0f * fX * (1.0f - fX) + 2.0f * fY * (1.0f - fY)) * fStrength * SMASH_SPEED * SmashFactor();
    // The third component runs from 2.25 at (0, 0) down to 0.25 at (1, 1) before fSide is applied,
    // so the vector cannot have zero length and its side is decided by fSide alone.
    return Normalised(Tevra_Vector_3(fDx, fDy, (1.25f - fDx - fDy) * fSide)) * fSpeed;
}

// Bridges the glass entity's hook to the two public smashes. For a whole pane fU and fV are
// ignored and the direction counts only for the face it points to.
void GlassSmashEffect(const Tevra_ClientEntity_Glass& rxGlass, f32 fStrength, f32 fU, f32 fV,
                      const Tevra_Vector_3& xDirection, bool bWholePane)
{
    Tevra_SFX_Pane xPane;
    const Tevra_GlassPane& rxGlassPane = rxGlass.GetPane();
    xPane.m_fWidth = rxGlassPane.m_fWidth;
    xPane.m_fHeight = rxGlassPane.m_fHeight;
    xPane.m_xOrientation = rxGlassPane.m_xOrientation;
    xPane.m_xOrigin = rxGlassPane.m_xOrigin;
    // Indices 0 and 3 are taken as the two ends of the texture range; Smash interpolates in a
    // straight line between them.
    xPane.m_fFirstU = rxGlass.GetU(0);
    xPane.m_fLastU = rxGlass.GetU(3);
    xPane.m_fFirstV = rxGlass.GetV(0);
    xPane.m_fLastV = rxGlass.GetV(3);
    xPane.m_uColour = rxGlass.GetColour();
    xPane.m_iTexture = rxGlass.GetTexture();
    if (bWholePane)
    {
        const Tevra_Vector_3 xNormal = rxGlassPane.GetAxis(2);
        // A direction within the pane's plane gives 0 and goes to the normal's side, the same tie
        // rule as fSide in Smash.
        const f32 fFacing = xNormal.x * xDirection.x + xNormal.y * xDirection.y + xNormal.z * xDirection.z;
        Tevra_SFX_GlassSmash::SmashFromCentre(xPane, fStrength, fFacing >= 0.0f);
    }
    else
        Tevra_SFX_GlassSmash::SmashAtPoint(xPane, fStrength, fU, fV, xDirection);
}
} // namespace

// Lowers the density by a quarter until the triangles fit MAX_SHARDS. A 4 x 4 pane tries 8 x 8
// (128 triangles), 6 x 6 (72), then 4 x 4 (32) and stops. The loop ends because both sides bottom
// out at MIN_CELLS, and 2 x 3 x 3 = 18 fits. On false the outputs are left untouched.
bool Tevra_SFX_GlassSmash::ComputeGrid(f32 fWidth, f32 fHeight, s32& riColumns, s32& riRows)
{
    if (!(fWidth > 0.0f) || !(fHeight > 0.0f) || !std::isfinite(fWidth) || !std::isfinite(fHeight))
        return false;
    f32 fDensity = CELLS_PER_METRE;
    for (;;)
    {
        const f32 fColumns = std::floor(fWidth * fDensity), fRows = std::floor(fHeight * fDensity);
        // The limit of 1000 is applied before the cast, so a huge pane cannot overflow the integer
        // or the product tested below.
        riColumns = fColumns < MIN_CELLS ? MIN_CELLS : (fColumns > 1000.0f ? 1000 : static_cast<s32>(fColumns));
        riRows = fRows < MIN_CELLS ? MIN_CELLS : (fRows > 1000.0f ? 1000 : static_cast<s32>(fRows));
        if (2 * riColumns * riRows <= MAX_SHARDS)
            return true;
        fDensity *= 0.75f;
    }
}

s32 Tevra_SFX_GlassSmash::SmashAtPoint(const Tevra_SFX_Pane& rxPane, f32 fStrength, f32 fHitX, f32 fHitY,
                                       const Tevra_Vector_3& xImpactDirection)
{
    return Smash(rxPane, fStrength, HeldToPane(fHitX), HeldToPane(fHitY), xImpactDirection, false);
}

s32 Tevra_SFX_GlassSmash::SmashFromCentre(const Tevra_SFX_Pane& rxPane, f32 fStrength, bool bSide)
{
    const Tevra_Vector_3 xNormal(rxPane.m_xOrientation.Get(0, 2), rxPane.m_xOrientation.Get(1, 2),
                                 rxPane.m_xOrientation.Get(2, 2));
    // The direction is plus or minus the normal, from which Smash gets bSide back as the sign
    // fSide.
    return Smash(rxPane, fStrength, 0.5f, 0.5f, bSide ? xNormal : xNormal * -1.0f, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_SFX_GlassSmash::Smash
//   Grid lines lean towards the hit, inner points are jittered within 45% of the way to their neighbours, and each
//   cell is cut along one diagonal or the other at random.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_SFX_GlassSmash::Smash(const Tevra_SFX_Pane& rxPane, f32 fStrength, f32 fHitX, f32 fHitY,
                                const Tevra_Vector_3& xImpactDirection, bool bCentreMode)
{
    s32 iColumns = 0, iRows = 0;
    // A strength that is not finite would spread into every velocity, so it is refused before any
    // shard is taken.
    if (!ComputeGrid(rxPane.m_fWidth, rxPane.m_fHeight, iColumns, iRows) || !std::isfinite(fStrength))
        return 0;

    f32 afLinesX[MAX_GRID_CELLS + 1], afLinesY[MAX_GRID_CELLS + 1];
    for (s32 i = 0; i <= iColumns; ++i)
    {
        // The first and last lines stay at exactly 0 and 1, so the shards still cover the pane to
        // its border.
        afLinesX[i] = static_cast<f32>(i) / static_cast<f32>(iColumns);
        if (i > 0 && i < iColumns)
        {
            // With 4 columns and a hit at 0.5, the line at 0.25 moves by 0.75 x 0.25 x 0.5 = 0.094
            // to 0.344. The pull is weak enough that lines keep their order.
            const f32 fC = fHitX - afLinesX[i];
            afLinesX[i] += (1.0f - std::fabs(fC)) * fC * 0.5f;
        }
    }
    for (s32 k = 0; k <= iRows; ++k)
    {
        afLinesY[k] = static_cast<f32>(k) / static_cast<f32>(iRows);
        if (k > 0 && k < iRows)
        {
            const f32 fC = fHitY - afLinesY[k];
            afLinesY[k] += (1.0f - std::fabs(fC)) * fC * 0.5f;
        }
    }

    // Points are worked out once and shared by the cells around them, so neighbouring shards meet
    // without gaps before they fly.
    f32 afPointX[MAX_GRID_CELLS + 1][MAX_GRID_CELLS + 1], afPointY[MAX_GRID_CELLS + 1][MAX_GRID_CELLS + 1];
    for (s32 i = 0; i <= iColumns; ++i)
        for (s32 k = 0; k <= iRows; ++k)
        {
            f32 fX = afLinesX[i], fY = afLinesY[k];
            if (i > 0 && i < iColumns)
            {
                // Two neighbours can each use up at most 45% of the gap between them, so a tenth
                // of it remains and they cannot swap places. Points on the border slide along it,
                // and the four corners stay put.
                const f32 fMin = 0.45f * (afLinesX[i - 1] - afLinesX[i]), fMax = 0.45f * (afLinesX[i + 1] - afLinesX[i]);
                fX += fMin + (fMax - fMin) * SmashRandom();
            }
            if (k > 0 && k < iRows)
            {
                const f32 fMin = 0.45f * (afLinesY[k - 1] - afLinesY[k]), fMax = 0.45f * (afLinesY[k + 1] - afLinesY[k]);
                fY += fMin + (fMax - fMin) * SmashRandom();
            }
            afPointX[i][k] = HeldToPane(fX);
            afPointY[i][k] = HeldToPane(fY);
        }

    // The impact direction in pane space, for a shot.
    const Tevra_Vector_3 xImpact = rxPane.m_xOrientation.TransformTransposed(xImpactDirection);
    const f32 fSide = xImpactDirection.x * rxPane.m_xOrientation.Get(0, 2) +
                                  xImpactDirection.y * rxPane.m_xOrientation.Get(1, 2) +
                                  xImpactDirection.z * rxPane.m_xOrientation.Get(2, 2) >=
                              0.0f
                          ? 1.0f
                          : -1.0f;

    // No bounds check is needed when filling this: ComputeGrid has already held 2 x columns x rows
    // to MAX_SHARDS.
    Tevra_Shard* apxShards[MAX_SHARDS];
    s32 iShards = 0;
    bool bFailed = false;
    for (s32 i = 0; i < iColumns && !bFailed; ++i)
        for (s32 k = 0; k < iRows && !bFailed; ++k)
        {
            // Corners A (i, k), B (i, k+1), C (i+1, k), D (i+1, k+1).
            const s32 aiCornerI[4] = {i, i, i + 1, i + 1}, aiCornerK[4] = {k, k + 1, k, k + 1};
            // The first cut runs along B-C, the second along A-D. All four triangles list their
            // corners in the same turning direction; keep that when editing the table.
            static constexpr s32 s_aiCuts[2][2][3] = {{{0, 2, 1}, {2, 3, 1}}, {{0, 3, 1}, {0, 2, 3}}};
            const u32 uCut = Tevra_Random::Next() & 1u;
            for (const auto& raiTriangle : s_aiCuts[uCut])
            {
                Tevra_Shard* pxShard = Tevra_Shard_System::AllocateShard();
                if (!TEVRA_VERIFY(pxShard, "Failed to allocate shard, this shouldn't happen because shards use "
                                           "resizing mempools"))
                {
                    // The flag stops both outer loops as well, and the shards made so far are
                    // returned below.
                    bFailed = true;
                    break;
                }
                apxShards[iShards++] = pxShard;
                pxShard->m_fLife = SHARD_LIFE;
                pxShard->m_fDelay = 0.0f;
                // Zero means no outside vertex yet. It cannot be a real distance, since outside
                // vertices are at least 0.146 away.
                f32 fNearestOutside = 0.0f;
                bool bAnyInside = false;
                for (u32 uVertex = 0; uVertex < 3; ++uVertex)
                {
                    const s32 iCorner = raiTriangle[uVertex];
                    const f32 fX = afPointX[aiCornerI[iCorner]][aiCornerK[iCorner]];
                    const f32 fY = afPointY[aiCornerI[iCorner]][aiCornerK[iCorner]];
                    pxShard->m_afU[uVertex] = rxPane.m_fFirstU + (rxPane.m_fLastU - rxPane.m_fFirstU) * fX;
                    pxShard->m_afV[uVertex] = rxPane.m_fFirstV + (rxPane.m_fLastV - rxPane.m_fFirstV) * fY;
                    pxShard->m_axPositions[uVertex] =
                        rxPane.m_xOrigin +
                        rxPane.m_xOrientation.Transform(Tevra_Vector_3(fX * rxPane.m_fWidth, fY * rxPane.m_fHeight, 0.0f));
                    // Each vertex draws its own random factor, so a shard's corners differ in
                    // speed and shards that shared a point part company.
                    const Tevra_Vector_3 xVelocity = bCentreMode
                                                         ? CentreVelocity(fX, fY, fSide, fStrength)
                                                         : PointVelocity(fX, fY, fHitX, fHitY, xImpact, fStrength);
                    pxShard->m_axVelocities[uVertex] = rxPane.m_xOrientation.Transform(xVelocity);
                    const f32 fDx = fX - fHitX, fDy = fY - fHitY;
                    const f32 fDistanceSquared = fDx * fDx + fDy * fDy;
                    if (fDistanceSquared < EPICENTRE_SQUARED)
                        bAnyInside = true;
                    else
                    {
                        const f32 fDistance = std::sqrt(fDistanceSquared);
                        if (fNearestOutside == 0.0f || fDistance < fNearestOutside)
                            fNearestOutside = fDistance;
                    }
                }
                // The distance is used directly as seconds: a nearest vertex at 0.4 starts the
                // shard after 0.35 to 0.45 s. A shard touching the epicentre, and any shard of a
                // blast, starts at once.
                if (!bCentreMode && !bAnyInside && fNearestOutside != 0.0f)
                    pxShard->m_fDelay = fNearestOutside + (SmashRandom() * 0.1f - 0.05f);
                // Has to follow the vertex loop, because it measures the positions just written.
                pxShard->ComputeRestLengths();
            }
        }

    Tevra_Shard_Effect* pxEffect = bFailed ? nullptr : Tevra_Shard_System::CreateEffect();
    if (!pxEffect)
    {
        // Nothing to show them: the shards go back at once.
        for (s32 i = 0; i < iShards; ++i)
            Tevra_Shard_System::FreeShard(apxShards[i]);
        return 0;
    }
    // From here the effect owns the shards. Flags must not include the ready-to-be-destroyed bit,
    // or the effect would end before it is seen.
    pxEffect->Create(apxShards, iShards, FADE_TIME, 0, rxPane.m_uColour, rxPane.m_iTexture);
    return iShards;
}

void Tevra_SFX_GlassSmash::InstallGlassHook()
{
    // Reads the current hooks and changes one, so hooks set by others survive.
    Tevra_ClientEntity_Glass::Hooks xHooks = Tevra_ClientEntity_Glass::GetHooks();
    xHooks.pfnSmashEffect = &GlassSmashEffect;
    Tevra_ClientEntity_Glass::SetHooks(xHooks);
}

void Tevra_SFX_GlassSmash::RemoveGlassHook()
{
    Tevra_ClientEntity_Glass::Hooks xHooks = Tevra_ClientEntity_Glass::GetHooks();
    xHooks.pfnSmashEffect = nullptr;
    Tevra_ClientEntity_Glass::SetHooks(xHooks);
}
