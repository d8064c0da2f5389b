#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"

#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Tables.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <algorithm>
#include <cctype>

#include <cmath>
#include <string>

namespace HC = Tevra_HierarchyChunks;

namespace
{
// Two bones: the root at the shoulder and a hand 0.5 m in front of it.
HC::Skin TwoBoneSkin(const char* pcName, const Tevra_Vector_3& xHand)
{
    HC::Skin xSkin;
    xSkin.xName = pcName;
    xSkin.xBones.resize(2);
    xSkin.xBones[1].iParent = 0;
    xSkin.xBones[1].xPosition = xHand;
    return xSkin;
}

HC::MarkerPoint Marker(const std::string& xName, s32 iBone, const Tevra_Vector_3& xPosition)
{
    HC::MarkerPoint xMarker;
    xMarker.xName = xName;
    xMarker.iBone = iBone;
    xMarker.xPosition = xPosition;
    return xMarker;
}

Tevra_Quat Pitch(f32 fAngle)
{
    Tevra_Quat xQuat;
    xQuat.FromAxisAngle(fAngle, {1.0f, 0.0f, 0.0f});
    return xQuat;
}

// An animation of a two-bone skin: the hand at its rest place, moved by the offset at the middle of the length.
HC::Animation Animation(const std::string& xName, const Tevra_Vector_3& xRest, const Tevra_Vector_3& xOffset,
                        f32 fPitch, f32 fLength)
{
    HC::Animation xAnimation;
    xAnimation.xName = xName;
    xAnimation.fLength = fLength;
    HC::Track xRoot;
    xRoot.xKeys.push_back({Tevra_Quat(), {0.0f, 0.0f, 0.0f}, 0.0f});
    xRoot.bSinglePosition = true;
    HC::Track xHand;
    xHand.xKeys.push_back({Tevra_Quat(), xRest, 0.0f});
    xHand.xKeys.push_back({Pitch(fPitch), xRest + xOffset, fLength * 0.5f});
    xHand.xKeys.push_back({Tevra_Quat(), xRest, fLength});
    xAnimation.xTracks = {xRoot, xHand};
    return xAnimation;
}
} // namespace

void GLYNT_WeaponViewContent::Write(Tevra_ChunkWriter& rxWriter)
{
    const Tevra_Vector_3 xRightHand(0.12f, 0.1f, 0.45f);
    const Tevra_Vector_3 xLeftHand(-0.05f, 0.12f, 0.7f);
    const Tevra_Vector_3 xGunRest(0.0f, 0.0f, 0.0f);
    struct Part
    {
        HC::Skin xSkin;
        Tevra_Vector_3 xRest;
        const char* pcPrefix;
    };
    Part axParts[3] = {{TwoBoneSkin(GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN, xLeftHand), xLeftHand, "fp_larm_"},
                       {TwoBoneSkin(GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN, xRightHand), xRightHand, "fp_rarm_"},
                       {TwoBoneSkin(GLYNT_HUD_Weapon_Tables::RIFLE_SKIN, {0.0f, 0.0f, 0.0f}), xGunRest, "fp_gun_"}};
    for (const Part& rxPart : axParts)
    {
        HC::WriteSkin(rxWriter, rxPart.xSkin);
        HC::WriteSectionBoxes(rxWriter, rxPart.xSkin.xName, HC::MakeSectionBoxes(rxPart.xSkin));
    }
    HC::WriteMarkerPoints(rxWriter, GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN, {Marker("trigger", 1, {0.0f, 0.0f, 0.0f})});
    HC::WriteMarkerPoints(rxWriter, GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN,
                          {Marker("trigger_left", 1, {0.0f, 0.0f, 0.0f})});
    HC::WriteMarkerPoints(
        rxWriter, GLYNT_HUD_Weapon_Tables::RIFLE_SKIN,
        {Marker(GLYNT_HUDContent::NameForKey("muzzle", GLYNT_HUD_Weapon::MUZZLE_MARKER), 1, {0.0f, -0.02f, 0.55f}),
         Marker(GLYNT_HUDContent::NameForKey("eject", GLYNT_HUD_Weapon::EJECTION_MARKER), 1, {0.03f, -0.03f, 0.1f}),
         Marker("lens", 1, {0.0f, -0.06f, 0.1f})});

    for (u32 uAction = 0; uAction < GLYNT_HUD_WeaponRow::NUM_ACTIONS; ++uAction)
    {
        const std::string xAction = GLYNT_HUD_Weapon_Tables::GetActionName(uAction);
        if (xAction.empty())
            continue;
        Tevra_Vector_3 xOffset;
        f32 fPitch = 0.0f;
        f32 fLength = 1.0f;
        if (xAction == "fire")
        {
            xOffset = {0.0f, -0.01f, -0.06f};
            fPitch = -0.1f;
            fLength = 0.15f;
        }
        else if (xAction == "idle" || xAction == "idle_look")
        {
            xOffset = {0.02f, 0.01f, 0.0f};
            fLength = 2.0f;
        }
        else if (xAction == "walk" || xAction == "swim" || xAction == "crawl")
            xOffset = {0.0f, 0.02f, 0.0f};
        for (const Part& rxPart : axParts)
            HC::WriteAnimation(rxWriter, Animation(rxPart.pcPrefix + xAction, rxPart.xRest, xOffset, fPitch, fLength));
    }
}

std::vector<GLYNT_HUDContent::File> GLYNT_WeaponViewContent::MakeOverlayFiles()
{
    static constexpr const char* NAMES[] = {"O_M16.TGA",      "O_CAR15.TGA",    "O_Shavoff7.TGA", "O_M21.TGA",
                                            "O_binos.tga",    "O_G36.tga",      "O_NVision4.tga", "O_NVision2.tga",
                                            "O_NVision3.tga", "O_NVision5.tga"};
    constexpr u32 SIZE = 128;
    std::vector<GLYNT_HUDContent::File> xFiles;
    for (const char* pcName : NAMES)
    {
        const std::string xName = pcName;
        const bool bBinoculars = xName == "O_binos.tga";
        const bool bNight = xName.find("NVision") != std::string::npos;
        Tevra_RenderContent::Image xImage{SIZE, SIZE, std::vector<u32>(SIZE * SIZE, 0xFF000000)};
        for (u32 y = 0; y < SIZE; ++y)
            for (u32 x = 0; x < SIZE; ++x)
            {
                const f32 fX = static_cast<f32>(x) + 0.5f - SIZE * 0.5f;
                const f32 fY = static_cast<f32>(y) + 0.5f - SIZE * 0.5f;
                const f32 fRadius = bBinoculars ? std::fmin(std::hypot(fX + 28.0f, fY), std::hypot(fX - 28.0f, fY))
                                                : std::hypot(fX, fY);
                const f32 fOpen = bBinoculars ? 34.0f : 60.0f;
                u32& ruTexel = xImage.xTexels[y * SIZE + x];
                if (fRadius < fOpen)
                    ruTexel = bNight ? 0x3000FF40 : 0x00000000;
                if (!bBinoculars && fRadius < fOpen && (std::fabs(fX) < 0.6f || std::fabs(fY) < 0.6f))
                    ruTexel = 0xFF000000;
            }
        std::string xPath = "Graphics/hud/overlays/" + xName;
        std::transform(xPath.begin() + 9, xPath.end(), xPath.begin() + 9,
                       [](char c) { return static_cast<char>(std::tolower(c)); });
        xFiles.push_back({xPath, Tevra_RenderContent::MakeTGA(xImage, 32)});
    }
    return xFiles;
}
