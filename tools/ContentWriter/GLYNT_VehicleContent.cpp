#include "tools/ContentWriter/GLYNT_VehicleContent.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Independent/Core/Tevra_Maths.h"
#include "tools/ContentWriter/GLYNT_CharacterContent.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <cmath>
#include <vector>

namespace HC = Tevra_HierarchyChunks;

namespace
{
// Rest, pan, tilt and fire of each type; the last three are named to hash to the IDs the game looks them up by.
const char* const s_aapcTurretAnimations[3][4] = {
    {"turret_rest", "turret_pan_lpyslae", "turret_tilt_bzupubm", "turret_fire_bxmhwue"},
    {"minigun_rest", "minigun_pan_detiomt", "minigun_tilt_azjthvp", "minigun_fire_aebiuwc"},
    {"humvee_50cal_rest", "humvee_50cal_pan_uqzmzat", "humvee_50cal_tilt_ldvqyvq", "humvee_50cal_fire_bholnfq"},
};

HC::Skin VehicleContent_TurretSkin(const std::string& xName)
{
    HC::Skin xSkin;
    xSkin.xName = xName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(3);
    xSkin.xBones[1].iParent = 0;
    xSkin.xBones[1].xPosition = Tevra_Vector_3(0.0f, -GLYNT_VehicleContent::PIVOT_HEIGHT, 0.0f);
    xSkin.xBones[2].iParent = 1;
    xSkin.xBones[2].xPosition = Tevra_Vector_3(0.0f, -0.15f, 0.0f);
    return xSkin;
}

Tevra_Quat VehicleContent_Turn(f32 fAngle, const Tevra_Vector_3& xAxis)
{
    Tevra_Quat xRotation;
    xRotation.FromAxisAngle(fAngle, xAxis);
    return xRotation;
}

// Keys at even times for the bones the function names (the others get no keys and are left alone by a layered
// animation), each turned and moved as it says.
template <class Pose>
HC::Animation VehicleContent_Posed(const std::string& xName, const HC::Skin& rxSkin, u32 uKeys, bool bAllBones,
                                   Pose fnPose)
{
    HC::Animation xAnimation;
    xAnimation.xName = xName;
    xAnimation.fLength = 1.0f;
    for (std::size_t b = 0; b < rxSkin.xBones.size(); ++b)
    {
        HC::Track xTrack;
        xTrack.bSinglePosition = true;
        Tevra_Quat xRotation;
        Tevra_Vector_3 xPosition = rxSkin.xBones[b].xPosition;
        const bool bPosed = fnPose(static_cast<s32>(b), 0.0f, xRotation, xPosition);
        if (bPosed || bAllBones)
            for (u32 k = 0; k < uKeys; ++k)
            {
                HC::Key xKey;
                xKey.fTime = uKeys > 1 ? static_cast<f32>(k) / static_cast<f32>(uKeys - 1) : 0.0f;
                xKey.xPosition = rxSkin.xBones[b].xPosition;
                fnPose(static_cast<s32>(b), xKey.fTime, xKey.xRotation, xKey.xPosition);
                xTrack.xKeys.push_back(xKey);
            }
        xAnimation.xTracks.push_back(xTrack);
    }
    return xAnimation;
}
} // namespace

const char* GLYNT_VehicleContent::GetTurretAnimationName(int iType, int iState)
{
    return iType >= 0 && iType < 3 && iState >= 0 && iState < 4 ? s_aapcTurretAnimations[iType][iState] : nullptr;
}

void GLYNT_VehicleContent::Write(Tevra_ChunkWriter& rxWriter)
{
    Tevra_RenderContent::WriteTextureNames(rxWriter, {METAL_TEXTURE});
    Tevra_RenderContent::MaterialRecord xMetal;
    xMetal.aiTexture[0] = 0;
    xMetal.uSurfaceType = 8;
    Tevra_RenderContent::WriteMaterials(rxWriter, {xMetal});

    using Box = GLYNT_CharacterContent::Box;
    for (int iType = 0; iType < 3; ++iType)
    {
        const std::string xName = GLYNT_GUNTURRET_SKIN_NAMES[iType];
        const HC::Skin xSkin = VehicleContent_TurretSkin(xName);
        HC::WriteSkin(rxWriter, xSkin);
        HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
        const f32 fPivot = -PIVOT_HEIGHT;
        const f32 fGun = fPivot - 0.15f;
        HC::WriteMarkerPoints(rxWriter, xName,
                              {HC::Marker("bloke1", 1, Tevra_Vector_3(0.0f, PIVOT_HEIGHT, -1.0f)),
                               HC::Marker("detach1", -1, Tevra_Vector_3(1.5f, 0.0f, -1.0f)),
                               HC::Marker("muzzle", 2, Tevra_Vector_3(0.0f, 0.0f, 1.3f))});
        // A post, the yoke and its shield, the gun's body and barrel (longer on the .50s, a fat drum on the
        // minigun), and a grip at the back.
        std::vector<Box> xBoxes = {
            {Tevra_Vector_3(-0.08f, fPivot, -0.08f), Tevra_Vector_3(0.08f, 0.0f, 0.08f), 0},
            {Tevra_Vector_3(-0.4f, -0.02f, -0.4f), Tevra_Vector_3(0.4f, 0.0f, 0.4f), 0},
            {Tevra_Vector_3(-0.2f, fPivot - 0.08f, -0.15f), Tevra_Vector_3(0.2f, fPivot, 0.15f), 1},
            {Tevra_Vector_3(-0.35f, fGun - 0.45f, 0.2f), Tevra_Vector_3(0.35f, fGun + 0.05f, 0.24f), 1},
            {Tevra_Vector_3(-0.1f, fGun - 0.1f, -0.35f), Tevra_Vector_3(0.1f, fGun + 0.1f, 0.35f), 2},
            {Tevra_Vector_3(-0.03f, fGun - 0.03f, 0.35f), Tevra_Vector_3(0.03f, fGun + 0.03f, 1.3f), 2},
            {Tevra_Vector_3(-0.04f, fGun - 0.04f, -0.55f), Tevra_Vector_3(0.04f, fGun + 0.04f, -0.35f), 2},
        };
        if (iType == 1)
            xBoxes.push_back({Tevra_Vector_3(-0.09f, fGun - 0.09f, 0.35f), Tevra_Vector_3(0.09f, fGun + 0.09f, 1.0f), 2});
        Tevra_PCResourceChunks::WritePCResource(
            rxWriter, 1, xName.c_str(),
            Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, xBoxes, 0), 2), 2);

        const Tevra_Vector_3 xUp(0.0f, 1.0f, 0.0f);
        const Tevra_Vector_3 xAcross(1.0f, 0.0f, 0.0f);
        HC::WriteAnimation(rxWriter, VehicleContent_Posed(s_aapcTurretAnimations[iType][0], xSkin, 1, true,
                                                          [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; }));
        HC::WriteAnimation(rxWriter,
                           VehicleContent_Posed(s_aapcTurretAnimations[iType][1], xSkin, 17, false,
                                                [&](s32 iBone, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                    if (iBone != 1)
                                                        return false;
                                                    rxTurn = VehicleContent_Turn(Tevra_Maths::TWO_PI * fTime, xUp);
                                                    return true;
                                                }));
        HC::WriteAnimation(rxWriter,
                           VehicleContent_Posed(s_aapcTurretAnimations[iType][2], xSkin, 3, false,
                                                [&](s32 iBone, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                    if (iBone != 2)
                                                        return false;
                                                    const f32 fElevation = (0.5f - fTime) * Tevra_Maths::PI * 0.5f;
                                                    rxTurn = VehicleContent_Turn(fElevation, xAcross);
                                                    return true;
                                                }));
        HC::WriteAnimation(rxWriter,
                           VehicleContent_Posed(s_aapcTurretAnimations[iType][3], xSkin, 3, true,
                                                [](s32 iBone, f32 fTime, Tevra_Quat&, Tevra_Vector_3& rxPosition) {
                                                    if (iBone != 2)
                                                        return false;
                                                    rxPosition.z -= 0.05f * std::sin(Tevra_Maths::PI * fTime);
                                                    return true;
                                                }));
    }
}
