#include "tools/ContentWriter/GLYNT_CharacterContent.h"

#include "Independent/Core/Tevra_Maths.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_FlagBayModels.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"

#include <cmath>

namespace HC = Tevra_HierarchyChunks;

namespace
{
using Tevra_Maths::TWO_PI;
constexpr u32 RUN_KEYS = 9;
// The human skeleton's bones that the figure's boxes and animations name (Tevra_HierarchyChunks::MakeFigureSkin).
// The weapon bone and the points of the head (8..14) carry no box of their own.
constexpr s32 WEAPON_BONE = 25;
constexpr s32 FIRST_HEAD_POINT_BONE = 8;
constexpr s32 LAST_HEAD_POINT_BONE = 14;
constexpr s32 LEFT_WRIST_BONE = 18;
constexpr s32 LEFT_FINGERS_BONE = 19;
constexpr s32 RIGHT_WRIST_BONE = 23;
constexpr s32 RIGHT_FINGERS_BONE = 24;
constexpr s32 LEFT_THIGH_BONE = 26;
constexpr s32 RIGHT_THIGH_BONE = 30;
// The thumbs, drawn from the wrists and moved by them.
const Tevra_Vector_3 LEFT_THUMB(0.02f, -0.03f, 0.03f);
const Tevra_Vector_3 RIGHT_THUMB(-0.02f, -0.03f, 0.03f);
constexpr f32 HAND_THICKNESS = 0.03f;
const Tevra_BoundingBox ROOT_SECTION_BOX(-0.1f, 0.1f, 0.85f, 1.05f, -0.1f, 0.1f);
// The held rifle about its grip (x right, y down, z forward): the barrel's line above the hand, its end 0.4 m
// ahead of it. The figure's weapon bone puts the grip 0.22 m ahead of the body's middle, so the muzzle is
// about 0.6 m ahead of the eye's line and 0.13 m to the right of it, 0.4 m below the eye.
const Tevra_Vector_3 RIFLE_MUZZLE(0.0f, -0.09f, 0.4f);
const Tevra_Vector_3 RIFLE_EJECTION_PORT(0.03f, -0.09f, 0.0f);
// A slanting bone's box is drawn in this many pieces.
constexpr u32 SLANTED_PIECES = 4;

// Each bone's rest position in the skin's space (rotations are all identity at rest).
std::vector<Tevra_Vector_3> RestPositions(const HC::Skin& rxSkin)
{
    std::vector<Tevra_Vector_3> xPositions(rxSkin.xBones.size());
    for (std::size_t u = 0; u < rxSkin.xBones.size(); ++u)
    {
        const s32 iParent = rxSkin.xBones[u].iParent;
        xPositions[u] = rxSkin.xBones[u].xPosition + (iParent >= 0 ? xPositions[static_cast<u32>(iParent)] : Tevra_Vector_3());
    }
    return xPositions;
}

// The half thickness of the box along a bone: the head and torso broad, the limbs narrow, the hands narrower.
f32 Thickness(s32 iBone)
{
    if (iBone >= 2 && iBone <= 5)
        return 0.14f;
    if (iBone == 6 || iBone == 7)
        return 0.1f;
    if (iBone >= LEFT_THIGH_BONE)
        return 0.07f;
    if (iBone == LEFT_FINGERS_BONE || iBone == RIGHT_FINGERS_BONE)
        return HAND_THICKNESS;
    return 0.05f;
}

void AddBox(std::vector<Tevra_PlatformRenderCharacter::Vertex>& rxVertices, std::vector<u16>& rxIndices,
            const Tevra_Vector_3& xMin, const Tevra_Vector_3& xMax, u32 uBone)
{
    struct Face
    {
        Tevra_Vector_3 xNormal;
        Tevra_Vector_3 axCorners[4]; // in strip order: a, b, d, c
    };
    const f32 x0 = xMin.x, x1 = xMax.x, y0 = xMin.y, y1 = xMax.y, z0 = xMin.z, z1 = xMax.z;
    const Face axFaces[6] = {
        {{1, 0, 0}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}}},
        {{-1, 0, 0}, {{x0, y0, z1}, {x0, y1, z1}, {x0, y0, z0}, {x0, y1, z0}}},
        {{0, 1, 0}, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z0}, {x1, y1, z1}}},
        {{0, -1, 0}, {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z1}, {x1, y0, z0}}},
        {{0, 0, 1}, {{x1, y0, z1}, {x1, y1, z1}, {x0, y0, z1}, {x0, y1, z1}}},
        {{0, 0, -1}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}, {x1, y1, z0}}},
    };
    static const f32 s_afU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const f32 s_afV[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (const Face& rxFace : axFaces)
    {
        const u16 uFirst = static_cast<u16>(rxVertices.size());
        for (u32 u = 0; u < 4; ++u)
        {
            Tevra_PlatformRenderCharacter::Vertex xVertex = {};
            xVertex.afPosition[0] = rxFace.axCorners[u].x;
            xVertex.afPosition[1] = rxFace.axCorners[u].y;
            xVertex.afPosition[2] = rxFace.axCorners[u].z;
            xVertex.afNormal[0] = rxFace.xNormal.x;
            xVertex.afNormal[1] = rxFace.xNormal.y;
            xVertex.afNormal[2] = rxFace.xNormal.z;
            xVertex.afTexCoord[0] = s_afU[u];
            xVertex.afTexCoord[1] = s_afV[u];
            xVertex.afBoneIndex[0] = static_cast<f32>(uBone * 3);
            xVertex.afBoneWeight[0] = 1.0f;
            rxVertices.push_back(xVertex);
        }
        // Faces are joined by degenerate triangles; each starts on an even place so that it keeps its winding.
        if (!rxIndices.empty())
        {
            rxIndices.push_back(rxIndices.back());
            rxIndices.push_back(uFirst);
        }
        for (u16 u = 0; u < 4; ++u)
            rxIndices.push_back(static_cast<u16>(uFirst + u));
    }
}

Tevra_Quat AxisAngle(f32 fAngle, const Tevra_Vector_3& xAxis)
{
    Tevra_Quat xRotation;
    xRotation.FromAxisAngle(fAngle, xAxis);
    return xRotation;
}

// Every bone holding its rest place, except those the function turns at each key's time (0..1). A turn of the root
// is about the model's origin (a figure's feet), so the root's own place turns with it.
template <class Turn> HC::Animation Posed(const std::string& xName, const HC::Skin& rxSkin, u32 uKeys, f32 fLength, Turn fnTurn)
{
    HC::Animation xAnimation;
    xAnimation.xName = xName;
    xAnimation.fLength = fLength;
    for (std::size_t b = 0; b < rxSkin.xBones.size(); ++b)
    {
        HC::Track xTrack;
        xTrack.bSinglePosition = b != 0;
        for (u32 k = 0; k < uKeys; ++k)
        {
            HC::Key xKey;
            xKey.fTime = uKeys > 1 ? static_cast<f32>(k) / static_cast<f32>(uKeys - 1) : 0.0f;
            xKey.xRotation = fnTurn(static_cast<s32>(b), xKey.fTime);
            xKey.xPosition = b == 0 ? xKey.xRotation.Rotate(rxSkin.xBones[b].xPosition) : rxSkin.xBones[b].xPosition;
            xTrack.xKeys.push_back(xKey);
        }
        xAnimation.xTracks.push_back(xTrack);
    }
    return xAnimation;
}

using HC::Marker;

std::vector<HC::MarkerPoint> Markers()
{
    // The muzzle first and the ejection point third: the weapon's attachment places 0 and 2. "gun" is where the
    // held rifle's grip goes, so its muzzle and ejection port are where the rifle's own are.
    std::vector<HC::MarkerPoint> xMarkers = {
        Marker("muzzle", WEAPON_BONE, RIFLE_MUZZLE),
        Marker("gun", WEAPON_BONE, {0.0f, 0.0f, 0.0f}),
        Marker("ejection_point", WEAPON_BONE, RIFLE_EJECTION_PORT),
        Marker("weapon_right_hand", RIGHT_WRIST_BONE, {0.0f, 0.0f, 0.0f}),
        Marker("weapon_left_hand", LEFT_WRIST_BONE, {0.0f, 0.0f, 0.0f}),
        Marker("back_holster", 4, {0.0f, 0.0f, -0.15f}),
        Marker("flag_blue_multi", 4, {0.0f, -0.1f, -0.18f}),
        Marker("flag_red_multi", 4, {0.0f, -0.1f, -0.18f}),
        Marker("flag_ball", 4, {0.0f, -0.1f, -0.18f}),
        Marker("helmet", 7, {0.0f, 0.0f, 0.0f}),
        Marker("bomb_carry", 4, {0.0f, 0.0f, -0.2f}),
        Marker("glass", 6, {0.0f, -0.08f, 0.1f}),
        Marker("eye_l", 6, {-0.035f, -0.08f, 0.09f}),
        Marker("eye_r", 6, {0.035f, -0.08f, 0.09f}),
    };
    return xMarkers;
}

// The flags (a pole with its cloth on a second bone at the pole's top) and the ball (a box at the foot of the same
// two bones, so the flags' waving plays on it too), in the skin's space with y down.
HC::Skin ItemSkin(const std::string& xName, f32 fPole = GLYNT_CharacterContent::FLAG_POLE_LENGTH)
{
    HC::Skin xSkin;
    xSkin.xName = xName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(2);
    xSkin.xBones[1].iParent = 0;
    xSkin.xBones[1].xPosition = Tevra_Vector_3(0.0f, -fPole, 0.0f);
    return xSkin;
}

// A flag's pole and cloth (the cloth scaled with the pole), or the ball.
Tevra_PCResourceChunks::Character ItemFigure(const std::string& xName, bool bBall,
                                             f32 fPole = GLYNT_CharacterContent::FLAG_POLE_LENGTH)
{
    std::vector<Tevra_PlatformRenderCharacter::Vertex> xVertices;
    std::vector<u16> xIndices;
    const f32 fScale = fPole / GLYNT_CharacterContent::FLAG_POLE_LENGTH;
    if (bBall)
        AddBox(xVertices, xIndices, {-0.15f, -0.3f, -0.15f}, {0.15f, 0.0f, 0.15f}, 0);
    else
    {
        AddBox(xVertices, xIndices, {-0.02f * fScale, -fPole, -0.02f * fScale}, {0.02f * fScale, 0.0f, 0.02f * fScale}, 0);
        AddBox(xVertices, xIndices, {0.02f * fScale, -fPole, -0.01f}, {0.55f * fScale, -fPole + 0.35f * fScale, 0.01f}, 1);
    }
    Tevra_PCResourceChunks::Character xFigure;
    xFigure.xName = xName;
    const u8* pucBytes = reinterpret_cast<const u8*>(xVertices.data());
    xFigure.xVertices.assign(pucBytes, pucBytes + xVertices.size() * sizeof(xVertices[0]));
    Tevra_PCResourceChunks::CharacterStrip xStrip;
    xStrip.uVertices = static_cast<u32>(xVertices.size());
    xStrip.uTriangles = static_cast<u32>(xIndices.size() - 2);
    xStrip.iMaterial = 0;
    xStrip.xIndices = xIndices;
    xFigure.xStrips.push_back(xStrip);
    return xFigure;
}
} // namespace

void GLYNT_CharacterContent::WriteCarriedItems(Tevra_ChunkWriter& rxWriter)
{
    for (const char* pcName : {FLAG_BLUE_SKIN, FLAG_RED_SKIN, BALL_SKIN})
    {
        const HC::Skin xSkin = ItemSkin(pcName);
        HC::WriteSkin(rxWriter, xSkin);
        HC::WriteSectionBoxes(rxWriter, pcName, HC::MakeSectionBoxes(xSkin));
        Tevra_PCResourceChunks::WritePCResource(
            rxWriter, 1, pcName,
            Tevra_PCResourceChunks::MakeCharacterData(ItemFigure(pcName, pcName == std::string(BALL_SKIN)), 2), 2);
    }
    // The cloth swings a quarter turn each way about the pole once every two seconds.
    const auto fnWave = [](s32 iBone, f32 fTime) {
        return iBone == 1 ? AxisAngle(0.4f * std::sin(TWO_PI * fTime), Tevra_Vector_3(0.0f, 1.0f, 0.0f)) : Tevra_Quat();
    };
    HC::WriteAnimation(rxWriter, Posed(FLAG_ANIMATION, ItemSkin("flag"), 9, 2.0f, fnWave));
    // The flag bays' flags: the same pole and cloth, standing taller, and their rest (the same waving, slower).
    for (const char* pcName : {GLYNT_FlagBayModels::SKIN_NEUTRAL, GLYNT_FlagBayModels::SKIN_BLUE, GLYNT_FlagBayModels::SKIN_RED})
    {
        const HC::Skin xSkin = ItemSkin(pcName, BAY_FLAG_POLE_LENGTH);
        HC::WriteSkin(rxWriter, xSkin);
        HC::WriteSectionBoxes(rxWriter, pcName, HC::MakeSectionBoxes(xSkin));
        Tevra_PCResourceChunks::WritePCResource(
            rxWriter, 1, pcName,
            Tevra_PCResourceChunks::MakeCharacterData(ItemFigure(pcName, false, BAY_FLAG_POLE_LENGTH), 2), 2);
    }
    HC::WriteAnimation(rxWriter, Posed(GLYNT_FlagBayModels::ANIMATION, ItemSkin("flag", BAY_FLAG_POLE_LENGTH), 9, 3.0f,
                                       fnWave));
}

GLYNT_CharacterContent::Box GLYNT_CharacterContent::Around(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB,
                                                           f32 fThickness, u32 uBone)
{
    return {Tevra_Vector_3(std::fmin(xA.x, xB.x) - fThickness, std::fmin(xA.y, xB.y) - fThickness,
                           std::fmin(xA.z, xB.z) - fThickness),
            Tevra_Vector_3(std::fmax(xA.x, xB.x) + fThickness, std::fmax(xA.y, xB.y) + fThickness,
                           std::fmax(xA.z, xB.z) + fThickness),
            uBone};
}

std::vector<GLYNT_CharacterContent::Box> GLYNT_CharacterContent::BoxesAlong(const Tevra_Vector_3& xA,
                                                                            const Tevra_Vector_3& xB, f32 fThickness,
                                                                            u32 uBone, u32 uPieces)
{
    std::vector<Box> xBoxes;
    for (u32 u = 0; u < uPieces; ++u)
        xBoxes.push_back(Around(xA + (xB - xA) * (static_cast<f32>(u) / uPieces),
                                xA + (xB - xA) * (static_cast<f32>(u + 1) / uPieces), fThickness, uBone));
    return xBoxes;
}

Tevra_PCResourceChunks::Character GLYNT_CharacterContent::MakeFigure(const std::string& xSkinName)
{
    const HC::Skin xSkin = HC::MakeFigureSkin(xSkinName);
    const std::vector<Tevra_Vector_3> xRest = RestPositions(xSkin);
    std::vector<GLYNT_CharacterContent::Box> xBoxes;
    const auto AddSegment = [&](s32 iParent, const Tevra_Vector_3& xEnd, const Tevra_Vector_3& rxOffset, f32 fThickness) {
        // A bone along an axis is one box; a slanting one (the arms holding the rifle) is drawn in pieces.
        const u32 uAxes = (rxOffset.x != 0.0f ? 1u : 0u) + (rxOffset.y != 0.0f ? 1u : 0u) + (rxOffset.z != 0.0f ? 1u : 0u);
        const std::vector<Box> xPieces = BoxesAlong(xRest[static_cast<u32>(iParent)], xEnd, fThickness,
                                                    static_cast<u32>(iParent), uAxes > 1 ? SLANTED_PIECES : 1);
        xBoxes.insert(xBoxes.end(), xPieces.begin(), xPieces.end());
    };
    for (std::size_t b = 1; b < xSkin.xBones.size(); ++b)
    {
        const s32 iBone = static_cast<s32>(b);
        const Tevra_Vector_3& rxOffset = xSkin.xBones[b].xPosition;
        if (iBone == WEAPON_BONE || (iBone >= FIRST_HEAD_POINT_BONE && iBone <= LAST_HEAD_POINT_BONE) ||
            (rxOffset.x == 0.0f && rxOffset.y == 0.0f && rxOffset.z == 0.0f))
            continue;
        AddSegment(xSkin.xBones[b].iParent, xRest[b], rxOffset, Thickness(iBone));
        if (iBone == LEFT_FINGERS_BONE)
            AddSegment(LEFT_WRIST_BONE, xRest[LEFT_WRIST_BONE] + LEFT_THUMB, LEFT_THUMB, HAND_THICKNESS);
        if (iBone == RIGHT_FINGERS_BONE)
            AddSegment(RIGHT_WRIST_BONE, xRest[RIGHT_WRIST_BONE] + RIGHT_THUMB, RIGHT_THUMB, HAND_THICKNESS);
    }
    return MakeBoxes(xSkinName, xBoxes, 0);
}

Tevra_PCResourceChunks::Character GLYNT_CharacterContent::MakeRifle()
{
    // Stock, receiver, fore-end and barrel along the barrel's line; the pistol grip under the hand, the magazine
    // ahead of it. All on the rifle's second bone (a character's root carries no geometry), in the pack's metal
    // (material 1).
    using V = Tevra_Vector_3;
    const f32 fLine = RIFLE_MUZZLE.y;
    const std::vector<Box> xBoxes = {
        {V(-0.02f, fLine - 0.03f, -0.34f), V(0.02f, fLine + 0.04f, -0.14f), 1},
        {V(-0.025f, fLine - 0.04f, -0.14f), V(0.025f, fLine + 0.03f, 0.12f), 1},
        {V(-0.022f, fLine - 0.025f, 0.12f), V(0.022f, fLine + 0.022f, 0.3f), 1},
        {V(-0.01f, fLine - 0.008f, 0.3f), V(0.01f, fLine + 0.008f, RIFLE_MUZZLE.z), 1},
        {V(-0.015f, fLine + 0.03f, -0.04f), V(0.015f, 0.03f, 0.0f), 1},
        {V(-0.015f, fLine + 0.03f, 0.03f), V(0.015f, 0.08f, 0.09f), 1},
    };
    return MakeBoxes(RIFLE_SKIN, xBoxes, 1);
}

Tevra_PCResourceChunks::Character GLYNT_CharacterContent::MakeBoxes(const std::string& xSkinName,
                                                                    const std::vector<Box>& xBoxes, s32 iMaterial)
{
    Tevra_PCResourceChunks::Character xFigure;
    xFigure.xName = xSkinName;
    std::vector<Tevra_PlatformRenderCharacter::Vertex> xVertices;
    std::vector<u16> xIndices;
    for (const Box& rxBox : xBoxes)
        AddBox(xVertices, xIndices, rxBox.xMin, rxBox.xMax, rxBox.uBone);
    const u8* pucBytes = reinterpret_cast<const u8*>(xVertices.data());
    xFigure.xVertices.assign(pucBytes, pucBytes + xVertices.size() * sizeof(xVertices[0]));
    Tevra_PCResourceChunks::CharacterStrip xStrip;
    xStrip.uVertices = static_cast<u32>(xVertices.size());
    xStrip.uTriangles = static_cast<u32>(xIndices.size() - 2);
    xStrip.iMaterial = iMaterial;
    xStrip.xIndices = xIndices;
    xFigure.xStrips.push_back(xStrip);
    // No bone map: render bone i is skeleton bone i.
    return xFigure;
}

void GLYNT_CharacterContent::WriteClothAndMetal(Tevra_ChunkWriter& rxWriter)
{
    Tevra_RenderContent::WriteTextureNames(rxWriter, {UNIFORM_TEXTURE, RIFLE_TEXTURE});
    Tevra_RenderContent::MaterialRecord xCloth;
    xCloth.aiTexture[0] = 0;
    xCloth.uSurfaceType = 4;
    Tevra_RenderContent::MaterialRecord xMetal;
    xMetal.aiTexture[0] = 1;
    xMetal.uSurfaceType = 8;
    Tevra_RenderContent::WriteMaterials(rxWriter, {xCloth, xMetal});
}

void GLYNT_CharacterContent::Write(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xSkinNames)
{
    // The pack's own textures and materials.
    WriteClothAndMetal(rxWriter);

    const HC::Skin xShape = HC::MakeFigureSkin("figure");
    for (const std::string& rxName : xSkinNames)
    {
        HC::Skin xSkin = HC::MakeFigureSkin(rxName);
        xSkin.iCharacterSections = 1;
        HC::WriteSkin(rxWriter, xSkin);
        std::vector<HC::SectionBox> xBoxes = HC::MakeSectionBoxes(xSkin);
        // The root's box stands between the feet, below the pelvis: a line along the ground meets a figure there
        // as it meets his feet (the lower back's box keeps the pelvis).
        xBoxes[0].xBox = ROOT_SECTION_BOX;
        // The points of the head beside the jaw are not hit: the head and the jaw stand for it.
        for (s32 iBone = FIRST_HEAD_POINT_BONE + 1; iBone <= LAST_HEAD_POINT_BONE; ++iBone)
            xBoxes[static_cast<u32>(iBone)].uFlags = 0;
        HC::WriteSectionBoxes(rxWriter, rxName, xBoxes);
        HC::WriteMarkerPoints(rxWriter, rxName, Markers());
        Tevra_PCResourceChunks::WritePCResource(rxWriter, 1, rxName.c_str(),
                                                Tevra_PCResourceChunks::MakeCharacterData(MakeFigure(rxName), 2), 2);
    }

    // Standing: the figure holds the rifle at the ready, still (a stance that sways moves the chest every other
    // player aims at, and the hands off the rifle). Running: the legs swing, the arms hold the rifle. Dead: lying
    // on the back.
    HC::WriteAnimation(rxWriter, Posed(IDLE_ANIMATION, xShape, 1, 2.0f, [](s32, f32) { return Tevra_Quat(); }));
    const HC::Animation xRun = Posed(RUN_ANIMATION, xShape, RUN_KEYS, 0.7f, [](s32 iBone, f32 fTime) {
        const f32 fSwing = std::sin(TWO_PI * fTime);
        const Tevra_Vector_3 xAcross(1.0f, 0.0f, 0.0f);
        switch (iBone)
        {
        case LEFT_THIGH_BONE: return AxisAngle(0.6f * fSwing, xAcross);
        case RIGHT_THIGH_BONE: return AxisAngle(-0.6f * fSwing, xAcross);
        default: return Tevra_Quat();
        }
    });
    HC::WriteCompressedAnimation(rxWriter, HC::Compress(xRun));
    HC::WriteAnimation(rxWriter, Posed(DEAD_ANIMATION, xShape, 1, 1.0f, [](s32 iBone, f32) {
                           return iBone == 0 ? AxisAngle(-1.5707963f, Tevra_Vector_3(1.0f, 0.0f, 0.0f)) : Tevra_Quat();
                       }));
    // Dives: the roll turns the whole figure once about its forward axis, the dive lays it on its side and back.
    for (const Dive& rxDive : DIVES)
    {
        const f32 fSide = rxDive.fDistance > 0.0f ? 1.0f : -1.0f;
        const bool bRoll = rxDive.uPrimaryState <= 126;
        HC::Animation xDive = Posed(rxDive.pcName, xShape, RUN_KEYS, rxDive.fLength, [&](s32 iBone, f32 fTime) {
            if (iBone != 0)
                return Tevra_Quat();
            const f32 fAngle = bRoll ? TWO_PI * fTime : 1.5707963f * std::sin(0.5f * TWO_PI * fTime);
            return AxisAngle(-fSide * fAngle, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
        });
        HC::Track xMotion;
        for (f32 fTime : {0.0f, 1.0f})
        {
            HC::Key xKey;
            xKey.fTime = fTime;
            xKey.xPosition = Tevra_Vector_3(rxDive.fDistance * fTime, 0.0f, 0.0f);
            xMotion.xKeys.push_back(xKey);
        }
        xDive.xMotionTrack = xMotion;
        HC::WriteAnimation(rxWriter, xDive);
    }
    WriteCarriedItems(rxWriter);

    // The held rifle: its root and the bone that carries it, both at its grip.
    HC::Skin xRifle;
    xRifle.xName = RIFLE_SKIN;
    xRifle.iCharacterSections = 1;
    xRifle.xBones.resize(2);
    xRifle.xBones[1].iParent = 0;
    HC::WriteSkin(rxWriter, xRifle);
    HC::WriteSectionBoxes(rxWriter, RIFLE_SKIN, HC::MakeSectionBoxes(xRifle));
    Tevra_PCResourceChunks::WritePCResource(rxWriter, 1, RIFLE_SKIN,
                                            Tevra_PCResourceChunks::MakeCharacterData(MakeRifle(), 2), 2);

    // The table: moving types run, the dead type lies, the dives dive, the rest stand.
    static const u32 s_auMoving[] = {1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 14, 134};
    for (u32 uPage = 0; uPage < NUM_GLYNT_WEAPON_STATES; ++uPage)
    {
        Tevra_AnimationChunks::AnimTablePage xPage;
        xPage.xTable = "human";
        xPage.uPrimaryStates = NUM_PRIMARY_STATES;
        xPage.uSecondaryStates = NUM_SECONDARY_STATES;
        xPage.xWeaponState = GLYNT_ANIMATION_STATE_NAMES[uPage].pcName;
        for (u32 uPrimary = 0; uPrimary < NUM_PRIMARY_STATES; ++uPrimary)
        {
            const char* pcAnimation = IDLE_ANIMATION;
            for (u32 uMoving : s_auMoving)
                if (uPrimary == uMoving)
                    pcAnimation = RUN_ANIMATION;
            if (uPrimary == NUM_PRIMARY_STATES - 1)
                pcAnimation = DEAD_ANIMATION;
            for (const Dive& rxDive : DIVES)
                if (uPrimary == rxDive.uPrimaryState)
                    pcAnimation = rxDive.pcName;
            for (u32 uSecondary = 0; uSecondary < NUM_SECONDARY_STATES; ++uSecondary)
                xPage.xEntries.push_back(pcAnimation);
        }
        Tevra_AnimationChunks::WriteAnimTablePage(rxWriter, xPage);
    }
}
