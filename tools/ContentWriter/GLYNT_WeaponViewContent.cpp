#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"

#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Tables.h"
#include "tools/ContentWriter/GLYNT_CharacterContent.h"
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
// The rifle's reload clatter: a sound of the game's bank, by name.
constexpr u32 RELOAD_SOUND_KEY = 1;
constexpr const char* RELOAD_SOUND = "sounds\\weapons\\reload";
// The weapon view places the arms' origin 1.87 m below the eye and 0.21 m ahead of it (along the view: x right,
// y down, z forward), so the skins are made around the eye's place in their own space.
const Tevra_Vector_3 EYE(-0.03f, -1.87f, -0.21f);
// The length of the arms' attacks in seconds: longer than an item's fire interval (2 s at most).
constexpr f32 ATTACK_LENGTH = 2.2f;

// Two bones: the root at the shoulder and the hand (the second bone) ahead of it.
HC::Skin TwoBoneSkin(const char* pcName, const Tevra_Vector_3& xShoulder, const Tevra_Vector_3& xHand)
{
    HC::Skin xSkin;
    xSkin.xName = pcName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(2);
    xSkin.xBones[0].xPosition = xShoulder;
    xSkin.xBones[1].iParent = 0;
    xSkin.xBones[1].xPosition = xHand - xShoulder;
    return xSkin;
}

using HC::Marker;

Tevra_Quat Pitch(f32 fAngle)
{
    Tevra_Quat xQuat;
    xQuat.FromAxisAngle(fAngle, {1.0f, 0.0f, 0.0f});
    return xQuat;
}

// An animation of a two-bone skin: the root at its place, the hand at its rest place, moved by the offset at the
// middle of the length.
HC::Animation Animation(const std::string& xName, const HC::Skin& rxSkin, const Tevra_Vector_3& xOffset, f32 fPitch,
                        f32 fLength)
{
    HC::Animation xAnimation;
    xAnimation.xName = xName;
    xAnimation.fLength = fLength;
    HC::Track xRoot;
    xRoot.xKeys.push_back({Tevra_Quat(), rxSkin.xBones[0].xPosition, 0.0f});
    xRoot.bSinglePosition = true;
    const Tevra_Vector_3& rxRest = rxSkin.xBones[1].xPosition;
    HC::Track xHand;
    xHand.xKeys.push_back({Tevra_Quat(), rxRest, 0.0f});
    xHand.xKeys.push_back({Pitch(fPitch), rxRest + xOffset, fLength * 0.5f});
    xHand.xKeys.push_back({Tevra_Quat(), rxRest, fLength});
    xAnimation.xTracks = {xRoot, xHand};
    return xAnimation;
}

// An arm: a sleeve from the shoulder to the wrist, in short pieces so that it stays slim however it slants, and a
// hand; all follow the hand's bone.
std::vector<GLYNT_CharacterContent::Box> ArmBoxes(const HC::Skin& rxSkin)
{
    constexpr u32 PIECES = 6;
    const Tevra_Vector_3& rxShoulder = rxSkin.xBones[0].xPosition;
    const Tevra_Vector_3 xWrist = rxShoulder + rxSkin.xBones[1].xPosition * 0.85f;
    std::vector<GLYNT_CharacterContent::Box> xBoxes =
        GLYNT_CharacterContent::BoxesAlong(rxShoulder, xWrist, 0.035f, 1, PIECES);
    const Tevra_Vector_3 xHand = rxShoulder + rxSkin.xBones[1].xPosition;
    xBoxes.push_back(GLYNT_CharacterContent::Around(xHand, xHand, 0.035f, 1));
    return xBoxes;
}

// The rifle around its grip (the hand's trigger marker): stock, body, barrel and magazine, barrel along +z.
std::vector<GLYNT_CharacterContent::Box> RifleBoxes()
{
    using V = Tevra_Vector_3;
    return {{V(-0.02f, -0.05f, -0.38f), V(0.02f, 0.05f, -0.2f), 1},
            {V(-0.025f, -0.06f, -0.2f), V(0.025f, 0.02f, 0.3f), 1},
            {V(-0.012f, -0.04f, 0.3f), V(0.012f, -0.015f, 0.57f), 1},
            {V(-0.015f, 0.02f, 0.05f), V(0.015f, 0.15f, 0.12f), 1}};
}
} // namespace

void GLYNT_WeaponViewContent::Write(Tevra_ChunkWriter& rxWriter)
{
    // The weapon view's own textures and materials: sleeves of the uniform's cloth, a rifle of painted metal (the
    // same as the rifle a figure holds).
    GLYNT_CharacterContent::WriteClothAndMetal(rxWriter);

    // Shoulders a little below and beside the eye, hands ahead of it: the right one on the grip, the left under
    // the barrel.
    const HC::Skin xRightArm = TwoBoneSkin(GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN, EYE + Tevra_Vector_3(0.22f, 0.3f, -0.05f),
                                           EYE + Tevra_Vector_3(0.13f, 0.15f, 0.4f));
    const HC::Skin xLeftArm = TwoBoneSkin(GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN, EYE + Tevra_Vector_3(-0.2f, 0.3f, -0.05f),
                                          EYE + Tevra_Vector_3(0.12f, 0.2f, 0.62f));
    const HC::Skin xRifle = TwoBoneSkin(GLYNT_HUD_Weapon_Tables::RIFLE_SKIN, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    struct Part
    {
        const HC::Skin& rxSkin;
        std::vector<GLYNT_CharacterContent::Box> xBoxes;
        s32 iMaterial;
        const char* pcPrefix;
    };
    const Part axParts[3] = {{xLeftArm, ArmBoxes(xLeftArm), 0, "fp_larm_"},
                             {xRightArm, ArmBoxes(xRightArm), 0, "fp_rarm_"},
                             {xRifle, RifleBoxes(), 1, "fp_gun_"}};
    for (const Part& rxPart : axParts)
    {
        HC::WriteSkin(rxWriter, rxPart.rxSkin);
        HC::WriteSectionBoxes(rxWriter, rxPart.rxSkin.xName, HC::MakeSectionBoxes(rxPart.rxSkin));
        Tevra_PCResourceChunks::WritePCResource(
            rxWriter, 1, rxPart.rxSkin.xName.c_str(),
            Tevra_PCResourceChunks::MakeCharacterData(
                GLYNT_CharacterContent::MakeBoxes(rxPart.rxSkin.xName, rxPart.xBoxes, rxPart.iMaterial), 2),
            2);
    }
    HC::WriteMarkerPoints(rxWriter, GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN, {Marker("trigger", 1, {0.0f, 0.0f, 0.0f})});
    HC::WriteMarkerPoints(rxWriter, GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN,
                          {Marker("trigger_left", 1, {0.0f, 0.0f, 0.0f})});
    HC::WriteMarkerPoints(
        rxWriter, GLYNT_HUD_Weapon_Tables::RIFLE_SKIN,
        {Marker(GLYNT_HUDContent::NameForKey("muzzle", GLYNT_HUD_Weapon::MUZZLE_MARKER), 1, {0.0f, -0.028f, 0.57f}),
         Marker(GLYNT_HUDContent::NameForKey("eject", GLYNT_HUD_Weapon::EJECTION_MARKER), 1, {0.03f, -0.03f, 0.1f}),
         Marker("lens", 1, {0.0f, -0.06f, 0.1f})});

    // Every action's animations, and the items' attack after them.
    for (u32 uAction = 0; uAction <= GLYNT_HUD_WeaponRow::NUM_ACTIONS; ++uAction)
    {
        const bool bThrow = uAction == GLYNT_HUD_WeaponRow::NUM_ACTIONS;
        const std::string xAction =
            bThrow ? GLYNT_HUD_Weapon_Tables::THROW_ACTION : GLYNT_HUD_Weapon_Tables::GetActionName(uAction);
        if (xAction.empty())
            continue;
        // An attack at the arms' flag: the hand swings forward and down and lets go as the flag passes; the
        // animation outlasts the longest wait between two of the item's attacks, so a looping one never raises
        // the flag twice in one attack.
        const bool bAttack = bThrow || GLYNT_HUD_Weapon_Tables::IsAttackAction(uAction);
        Tevra_Vector_3 xOffset;
        f32 fPitch = 0.0f;
        f32 fLength = 1.0f;
        if (bAttack)
        {
            xOffset = {0.0f, 0.08f, 0.12f};
            fPitch = 0.5f;
            fLength = ATTACK_LENGTH;
        }
        else if (xAction == "fire")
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
        {
            HC::Animation xAnimation = Animation(rxPart.pcPrefix + xAction, rxPart.rxSkin, xOffset, fPitch, fLength);
            if (bAttack && &rxPart.rxSkin == &xRightArm)
                xAnimation.xTriggers = {{GLYNT_HUD_Weapon_Tables::ATTACK_FLAG, GLYNT_HUD_Weapon_Tables::ATTACK_FLAG_TIME,
                                         GLYNT_HUD_Weapon_Tables::ATTACK_FLAG_TIME}};
            // The rifle's reloads: the magazine comes out, then goes home.
            const bool bReload = xAction.starts_with("reload");
            if (bReload && &rxPart.rxSkin == &xRifle)
                xAnimation.xSoundEvents = {{0.2f, RELOAD_SOUND_KEY}, {0.7f, RELOAD_SOUND_KEY}};
            HC::WriteAnimation(rxWriter, xAnimation);
            if (!xAnimation.xSoundEvents.empty())
            {
                HC::SoundDefn xReload;
                xReload.iKey = static_cast<s32>(RELOAD_SOUND_KEY);
                xReload.fInnerRadius = 2.0f;
                xReload.fOuterRadius = 20.0f;
                xReload.xSound = RELOAD_SOUND;
                HC::WriteSounds(rxWriter, xAnimation.xName, true, {xReload});
            }
        }
    }
}

namespace
{
std::string WeaponViewLowerCase(std::string xText)
{
    std::transform(xText.begin(), xText.end(), xText.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return xText;
}

// The night-vision goggles' three overlays: the goggles' rim (clear in the middle, darkening to black at an
// oval's edge), the scan band (a soft bright green stripe across the middle rows, clear elsewhere, scrolled and
// stretched by the effect) and fine dark scan lines.
Tevra_RenderContent::Image WeaponViewGogglesOverlay(const std::string& xName)
{
    constexpr u32 SIZE = 128;
    Tevra_RenderContent::Image xImage{SIZE, SIZE, std::vector<u32>(SIZE * SIZE, 0x00000000)};
    for (u32 y = 0; y < SIZE; ++y)
        for (u32 x = 0; x < SIZE; ++x)
        {
            const f32 fX = (static_cast<f32>(x) + 0.5f) / SIZE * 2.0f - 1.0f;
            const f32 fY = (static_cast<f32>(y) + 0.5f) / SIZE * 2.0f - 1.0f;
            u32 uAlpha = 0;
            u32 uColour = 0x000000;
            if (xName == "O_NVision4.tga")
            {
                const f32 fRadius = std::hypot(fX, fY);
                const f32 fShade = std::fmin(1.0f, std::fmax(0.0f, (fRadius - 0.75f) / 0.25f));
                uAlpha = static_cast<u32>(fShade * 255.0f);
            }
            else if (xName == "O_NVision5.tga")
            {
                const f32 fBand = std::fmax(0.0f, 1.0f - std::fabs(fY) / 0.25f);
                uAlpha = static_cast<u32>(fBand * fBand * 96.0f);
                uColour = 0x80FF80;
            }
            else
                uAlpha = (y % 4) == 0 ? 0x30 : 0x00;
            xImage.xTexels[y * SIZE + x] = (uAlpha << 24) | uColour;
        }
    return xImage;
}
} // namespace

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
        if (xName == "O_NVision4.tga" || xName == "O_NVision5.tga" || xName == "O_NVision3.tga")
        {
            xFiles.push_back({"Graphics/hud/overlays/" + WeaponViewLowerCase(xName), Tevra_RenderContent::MakeTGA(WeaponViewGogglesOverlay(xName), 32)});
            continue;
        }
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
