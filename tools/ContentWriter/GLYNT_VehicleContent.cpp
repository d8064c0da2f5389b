#include "tools/ContentWriter/GLYNT_VehicleContent.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Independent/Core/Tevra_Maths.h"
#include "tools/ContentWriter/GLYNT_CharacterContent.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"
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

namespace
{
using VehicleBox = GLYNT_CharacterContent::Box;

constexpr f32 HUMVEE_WHEEL_X = 0.95f;
constexpr f32 HUMVEE_WHEEL_Z = 1.6f;
constexpr f32 HUMVEE_WHEEL_RADIUS = 0.45f;
constexpr f32 HUMVEE_BED_HEIGHT = 1.0f;

// The humvee's skin: the body (bone 0, its origin on the ground under the body's middle) and the four wheels
// (bones 1..4: front left, front right, rear left, rear right) about their axles.
HC::Skin VehicleContent_HumveeSkin()
{
    HC::Skin xSkin;
    xSkin.xName = GLYNT_WHEELEDVEHICLE_SKIN_NAMES[GLYNT_VehicleContent::HUMVEE_TYPE];
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(5);
    const f32 afX[4] = {-HUMVEE_WHEEL_X, HUMVEE_WHEEL_X, -HUMVEE_WHEEL_X, HUMVEE_WHEEL_X};
    const f32 afZ[4] = {HUMVEE_WHEEL_Z, HUMVEE_WHEEL_Z, -HUMVEE_WHEEL_Z, -HUMVEE_WHEEL_Z};
    for (u32 u = 0; u < 4; ++u)
    {
        xSkin.xBones[u + 1].iParent = 0;
        xSkin.xBones[u + 1].xPosition = Tevra_Vector_3(afX[u], -HUMVEE_WHEEL_RADIUS, afZ[u]);
    }
    return xSkin;
}

// A body on four wheels: the chassis, the bonnet, a cab of four posts under a roof with the driver inside, an open
// bed behind it with low sides (the gun's mount in its middle) and a bumper.
std::vector<VehicleBox> VehicleContent_HumveeBoxes()
{
    const f32 fBed = -HUMVEE_BED_HEIGHT;
    std::vector<VehicleBox> xBoxes = {
        {Tevra_Vector_3(-1.05f, fBed, -2.4f), Tevra_Vector_3(1.05f, -0.5f, 2.4f), 0},
        {Tevra_Vector_3(-1.0f, -1.3f, 0.9f), Tevra_Vector_3(1.0f, fBed, 2.4f), 0},
        {Tevra_Vector_3(-1.0f, -1.95f, -0.5f), Tevra_Vector_3(1.0f, -1.85f, 0.9f), 0},
        {Tevra_Vector_3(-1.1f, -0.8f, 2.4f), Tevra_Vector_3(1.1f, -0.55f, 2.55f), 0},
        {Tevra_Vector_3(-1.05f, -1.35f, -2.4f), Tevra_Vector_3(-0.95f, fBed, -0.5f), 0},
        {Tevra_Vector_3(0.95f, -1.35f, -2.4f), Tevra_Vector_3(1.05f, fBed, -0.5f), 0},
        {Tevra_Vector_3(-1.05f, -1.35f, -0.6f), Tevra_Vector_3(1.05f, fBed, -0.5f), 0},
    };
    for (const f32 fX : {-0.97f, 0.89f})
        for (const f32 fZ : {-0.5f, 0.82f})
            xBoxes.push_back({Tevra_Vector_3(fX, -1.85f, fZ), Tevra_Vector_3(fX + 0.08f, fBed, fZ + 0.08f), 0});
    const HC::Skin xSkin = VehicleContent_HumveeSkin();
    for (u32 u = 1; u <= 4; ++u)
    {
        const Tevra_Vector_3& rxAxle = xSkin.xBones[u].xPosition;
        const Tevra_Vector_3 xHalf(0.17f, HUMVEE_WHEEL_RADIUS, HUMVEE_WHEEL_RADIUS);
        xBoxes.push_back({rxAxle - xHalf, rxAxle + xHalf, u});
        // A hub cap shows the wheel turning.
        const f32 fOut = rxAxle.x < 0.0f ? -0.2f : 0.2f;
        xBoxes.push_back({Tevra_Vector_3(rxAxle.x + fOut - 0.03f, rxAxle.y - 0.3f, rxAxle.z - 0.06f),
                          Tevra_Vector_3(rxAxle.x + fOut + 0.03f, rxAxle.y + 0.3f, rxAxle.z + 0.06f), u});
    }
    return xBoxes;
}

// The seated driver, about his seat: legs forward, the torso and the head.
const std::vector<VehicleBox> s_xDriverBoxes = {
    {Tevra_Vector_3(-0.2f, -0.15f, -0.05f), Tevra_Vector_3(0.2f, 0.0f, 0.5f), 0},
    {Tevra_Vector_3(-0.22f, -0.75f, -0.15f), Tevra_Vector_3(0.22f, -0.1f, 0.12f), 0},
    {Tevra_Vector_3(-0.11f, -1.0f, -0.1f), Tevra_Vector_3(0.11f, -0.76f, 0.12f), 0},
};

void VehicleContent_WriteDriver(Tevra_ChunkWriter& rxWriter, const std::string& xName)
{
    HC::Skin xSkin;
    xSkin.xName = xName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(1);
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, s_xDriverBoxes, 0), 2), 2);
}

// The humvee's animations and the row of the "wheeled_vehicle" table that names them.
void VehicleContent_WriteHumvee(Tevra_ChunkWriter& rxWriter)
{
    HC::Skin xSkin = VehicleContent_HumveeSkin();
    // What the humvee's body collides with: the whole of it, from the ground under its wheels to its roof and from
    // its tailgate to its bumper.
    xSkin.xCollisionBox = Tevra_BoundingBox(-1.1f, 1.1f, -1.95f, 0.0f, -2.4f, 2.55f);
    const std::string xName = xSkin.xName;
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    const f32 fBed = -HUMVEE_BED_HEIGHT;
    std::vector<HC::MarkerPoint> xMarkers = {
        HC::Marker("bloke1", 0, Tevra_Vector_3(0.0f, fBed, -0.9f)),
        HC::Marker("detach1", 0, Tevra_Vector_3(1.9f, 0.0f, -1.9f)),
        HC::Marker("driver", 0, Tevra_Vector_3(-0.45f, -0.55f, 0.1f)),
        HC::Marker("exhaust", 0, Tevra_Vector_3(0.75f, -0.55f, -2.45f)),
        // Under the bonnet, over the engine: where a damaged humvee smokes and where it blows up.
        HC::Marker("damage", 0, Tevra_Vector_3(0.0f, -1.5f, 2.0f)),
    };
    const f32 afX[4] = {-HUMVEE_WHEEL_X, HUMVEE_WHEEL_X, -HUMVEE_WHEEL_X, HUMVEE_WHEEL_X};
    const f32 afZ[4] = {HUMVEE_WHEEL_Z, HUMVEE_WHEEL_Z, -HUMVEE_WHEEL_Z, -HUMVEE_WHEEL_Z};
    for (u32 u = 0; u < 4; ++u)
        xMarkers.push_back(HC::Marker("trail" + std::to_string(u + 1), 0, Tevra_Vector_3(afX[u], 0.0f, afZ[u])));
    HC::WriteMarkerPoints(rxWriter, xName, xMarkers);
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, VehicleContent_HumveeBoxes(), 0),
                                                  2),
        2);
    for (const char* pcDriver : {"humvee_driver_ranger", "humvee_driver_delta"})
        VehicleContent_WriteDriver(rxWriter, pcDriver);
    HC::Skin xDriverSkin;
    xDriverSkin.xBones.resize(1);
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("humvee_driver_rest", xDriverSkin, 1, true,
                                                      [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; }));

    const Tevra_Vector_3 xUp(0.0f, 1.0f, 0.0f);
    const Tevra_Vector_3 xAcross(1.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xAlong(0.0f, 0.0f, 1.0f);
    auto fnStill = [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; };
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("humvee_idle", xSkin, 1, true, fnStill));
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("humvee_drive", xSkin, 2, true, fnStill));
    // The wrecks settle over their second: down on one side, on its nose, on the other side, and three more
    // thrown further.
    struct Wreck
    {
        f32 fRoll;
        f32 fPitch;
        f32 fSink;
    };
    const Wreck axWrecks[6] = {{0.18f, 0.0f, 0.25f},  {0.0f, 0.12f, 0.3f},   {-0.18f, 0.0f, 0.25f},
                               {0.35f, 0.05f, 0.35f}, {-0.05f, -0.2f, 0.3f}, {-0.35f, 0.1f, 0.35f}};
    for (u32 u = 0; u < 6; ++u)
    {
        const Wreck xWreck = axWrecks[u];
        HC::WriteAnimation(rxWriter,
                           VehicleContent_Posed("humvee_wreck" + std::to_string(u + 1), xSkin, 3, true,
                                                [&](s32 iBone, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3& rxAt) {
                                                    if (iBone != 0)
                                                        return false;
                                                    Tevra_Quat xRoll = VehicleContent_Turn(xWreck.fRoll * fTime, xAlong);
                                                    Tevra_Quat xPitch = VehicleContent_Turn(xWreck.fPitch * fTime, xAcross);
                                                    rxTurn = xRoll.Multiply(xPitch);
                                                    rxAt.y += xWreck.fSink * fTime;
                                                    return true;
                                                }));
    }
    // Steering turns the front wheels from half a radian left at 0 to half a radian right at 1; rolling turns every
    // wheel once forwards over the animation.
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("humvee_steer", xSkin, 3, false,
                                                      [&](s32 iBone, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                          if (iBone != 1 && iBone != 2)
                                                              return false;
                                                          rxTurn = VehicleContent_Turn((fTime - 0.5f), xUp);
                                                          return true;
                                                      }));
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("humvee_roll", xSkin, 17, false,
                                                      [&](s32 iBone, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                          if (iBone < 1 || iBone > 4)
                                                              return false;
                                                          rxTurn = VehicleContent_Turn(Tevra_Maths::TWO_PI * fTime, xAcross);
                                                          return true;
                                                      }));

    Tevra_AnimationChunks::AnimTablePage xPage;
    xPage.xTable = "wheeled_vehicle";
    xPage.uPrimaryStates = GLYNT_VehicleContent::WHEELED_PRIMARY_STATES;
    xPage.uSecondaryStates = GLYNT_VehicleContent::WHEELED_COLUMNS;
    xPage.xWeaponState = xName;
    // Primary states: standing, driving, the six wrecks, a scripted pose (standing) and the movement's wreck.
    const std::string axPrimaries[GLYNT_VehicleContent::WHEELED_PRIMARY_STATES] = {
        "humvee_idle",   "humvee_drive",  "humvee_wreck1", "humvee_wreck2", "humvee_wreck3",
        "humvee_wreck4", "humvee_wreck5", "humvee_wreck6", "humvee_idle",   "humvee_wreck1"};
    for (const std::string& rxPrimary : axPrimaries)
        for (const char* pcColumn : {rxPrimary.c_str(), "humvee_steer", "humvee_roll", "humvee_driver_ranger",
                                     "humvee_driver_delta", "humvee_driver_rest"})
            xPage.xEntries.push_back(pcColumn);
    Tevra_AnimationChunks::WriteAnimTablePage(rxWriter, xPage);
}

// ---- The little bird --------------------------------------------------------------------------------------------

constexpr f32 LITTLEBIRD_MAST_TOP = -2.35f;
// How far the gun little bird's pods point down from its heading (radians).
constexpr f32 GUN_DIP = 0.45f;
constexpr f32 LITTLEBIRD_ROTOR_RADIUS = 4.2f;
const Tevra_Vector_3 s_xLittleBirdTailRotor(0.2f, -1.75f, -4.4f);

// A part of its own skin (bone 0 its root, bone 1 what turns), drawn as boxes about the root.
void VehicleContent_WritePart(Tevra_ChunkWriter& rxWriter, const std::string& xName, const std::vector<VehicleBox>& rxBoxes,
                              u32 uBones)
{
    HC::Skin xSkin;
    xSkin.xName = xName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(uBones);
    for (u32 u = 1; u < uBones; ++u)
        xSkin.xBones[u].iParent = 0;
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, rxBoxes, 0), 2), 2);
}

// The transport little bird (helicopter type 0, skin "heli_transport"): an egg of a cabin on two skids, a slim
// tail boom with its fin, the mast on top; its rotor (two crossed blades on bone 1 of "littlebird_rotorblades",
// turning four times a second in "littlebird_rotorblades_rest"), the tail rotor ("littlebird_tailrotor_blurred",
// turning about the boom's cross axis), the canopy ("littlebird_glass") and the pilot hang on the markers
// "mainrotor", "blurred", "tailrotor", "glass" and "driver". Four seats on the benches outside the cabin
// ("bloke1".."bloke4", two a side) with their "detach" places 2.5 m out. Its flying animation ("littlebird_rest")
// dips the nose a little; "littlebird_2nd_fly" sways it gently.
// The little bird's body, shared by the transport (its benches and seats) and the gun little bird (helicopter type
// 2, skin "heli_scout": no seats, a gun pod on a stub each side whose muzzles are the markers "gun_left_kdhwfra"
// and "gun_right_mizonoc", the firing points the game knows by their hashes). One bone: the two share the little
// bird's animations and parts.
void VehicleContent_WriteLittleBirdBody(Tevra_ChunkWriter& rxWriter, const char* pcName, bool bGun)
{
    HC::Skin xSkin;
    xSkin.xName = pcName;
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(1);
    const std::string xName = xSkin.xName;
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    std::vector<HC::MarkerPoint> xMarkers = {
        HC::Marker("mainrotor", 0, Tevra_Vector_3(0.0f, LITTLEBIRD_MAST_TOP, 0.0f)),
        HC::Marker("blurred", 0, Tevra_Vector_3(0.0f, LITTLEBIRD_MAST_TOP, 0.0f)),
        HC::Marker("tailrotor", 0, s_xLittleBirdTailRotor),
        HC::Marker("glass", 0, Tevra_Vector_3(0.0f, -1.3f, 1.2f)),
        HC::Marker("driver", 0, Tevra_Vector_3(0.35f, -0.75f, 0.6f)),
    };
    const f32 afSeatX[4] = {-1.05f, 1.05f, -1.05f, 1.05f};
    const f32 afSeatZ[4] = {0.3f, 0.3f, -0.5f, -0.5f};
    for (u32 u = 0; u < 4 && !bGun; ++u)
    {
        xMarkers.push_back(HC::Marker("bloke" + std::to_string(u + 1), 0, Tevra_Vector_3(afSeatX[u], -0.55f, afSeatZ[u])));
        xMarkers.push_back(HC::Marker("detach" + std::to_string(u + 1), 0,
                                      Tevra_Vector_3(afSeatX[u] * 2.5f, 0.0f, afSeatZ[u])));
    }
    if (bGun)
    {
        // The pods are angled down so that their fire strafes the ground ahead of the bird.
        const f32 fDip = GUN_DIP;
        const Tevra_Matrix xDipped(1.0f, 0.0f, 0.0f, 0.0f, std::cos(fDip), std::sin(fDip), 0.0f, -std::sin(fDip),
                                   std::cos(fDip));
        for (const auto& [pcName, fX] : {std::pair{"gun_left_kdhwfra", -1.3f}, std::pair{"gun_right_mizonoc", 1.3f}})
        {
            HC::MarkerPoint xGun = HC::Marker(pcName, 0, Tevra_Vector_3(fX, -0.9f, 1.35f));
            xGun.xRotation = xDipped;
            xMarkers.push_back(xGun);
        }
    }
    HC::WriteMarkerPoints(rxWriter, xName, xMarkers);
    std::vector<VehicleBox> xBoxes = {
        // The cabin, its nose and its roof, the engine fairing and the mast.
        {Tevra_Vector_3(-0.75f, -1.75f, -1.0f), Tevra_Vector_3(0.75f, -0.55f, 1.0f), 0},
        {Tevra_Vector_3(-0.6f, -1.45f, 1.0f), Tevra_Vector_3(0.6f, -0.65f, 1.6f), 0},
        {Tevra_Vector_3(-0.55f, -2.05f, -1.2f), Tevra_Vector_3(0.55f, -1.75f, 0.4f), 0},
        {Tevra_Vector_3(-0.08f, LITTLEBIRD_MAST_TOP, -0.08f), Tevra_Vector_3(0.08f, -2.05f, 0.08f), 0},
        // The boom, the fin and the tailplane.
        {Tevra_Vector_3(-0.14f, -1.7f, -4.5f), Tevra_Vector_3(0.14f, -1.4f, -1.0f), 0},
        {Tevra_Vector_3(-0.04f, -2.5f, -4.6f), Tevra_Vector_3(0.04f, -1.4f, -4.1f), 0},
        {Tevra_Vector_3(-0.7f, -1.6f, -4.0f), Tevra_Vector_3(0.7f, -1.55f, -3.6f), 0},
        // The skids and their struts; the benches outside.
        {Tevra_Vector_3(-1.0f, -0.08f, -1.4f), Tevra_Vector_3(-0.88f, 0.0f, 1.6f), 0},
        {Tevra_Vector_3(0.88f, -0.08f, -1.4f), Tevra_Vector_3(1.0f, 0.0f, 1.6f), 0},
    };
    if (bGun)
    {
        // The stubs and the gun pods under them, their barrels reaching forward.
        xBoxes.push_back({Tevra_Vector_3(-1.3f, -1.05f, -0.1f), Tevra_Vector_3(1.3f, -0.95f, 0.3f), 0});
        for (const f32 fX : {-1.3f, 1.3f})
        {
            xBoxes.push_back({Tevra_Vector_3(fX - 0.12f, -1.0f, -0.4f), Tevra_Vector_3(fX + 0.12f, -0.78f, 0.8f), 0});
            xBoxes.push_back({Tevra_Vector_3(fX - 0.03f, -0.93f, 0.8f), Tevra_Vector_3(fX + 0.03f, -0.87f, 1.35f), 0});
        }
    }
    else
    {
        xBoxes.push_back({Tevra_Vector_3(-1.15f, -0.6f, -0.9f), Tevra_Vector_3(-0.75f, -0.55f, 0.7f), 0});
        xBoxes.push_back({Tevra_Vector_3(0.75f, -0.6f, -0.9f), Tevra_Vector_3(1.15f, -0.55f, 0.7f), 0});
    }
    for (const f32 fX : {-0.94f, 0.94f})
        for (const f32 fZ : {-0.8f, 0.9f})
            xBoxes.push_back(GLYNT_CharacterContent::Around(Tevra_Vector_3(fX, -0.04f, fZ),
                                                            Tevra_Vector_3(fX * 0.7f, -0.6f, fZ), 0.04f, 0));
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, xBoxes, 0), 2), 2);
}

// What sets one helicopter's animations and rotor parts apart from another's; the rest is written alike.
struct VehicleContent_HelicopterLook
{
    const char* pcPrefix;     // "littlebird": the animations' and parts' names begin with it
    const char* pcMainRotor;  // the main rotor's part (its spin is this name's "_rest")
    f32 fRestTilt;            // the body's nose-down tilt at rest
    f32 fSway;                // the flying sway's roll and its length in seconds
    f32 fSwayLength;
    f32 fRotorRadius;         // the blades' reach, their half width, and the hub's half size and depth
    f32 fBladeHalfWidth;
    f32 fHubHalf;
    f32 fHubDepth;
    VehicleBox xBlurredHub;   // the blurred main rotor: the hub alone
    f32 fTailThickness;       // the blurred tail rotor's two blades
    f32 fTailReach;
    f32 fTailWidth;
    VehicleBox xGlass;
    f32 fRotorTurn;           // one turn of the main and the tail rotor, in seconds
    f32 fTailTurn;
};

void VehicleContent_WriteHelicopterParts(Tevra_ChunkWriter& rxWriter, const VehicleContent_HelicopterLook& rxLook)
{
    const std::string xPrefix = rxLook.pcPrefix;
    HC::Skin xSkin;
    xSkin.xBones.resize(1);
    const Tevra_Vector_3 xUp(0.0f, 1.0f, 0.0f);
    const Tevra_Vector_3 xAcross(1.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xAlong(0.0f, 0.0f, 1.0f);
    HC::WriteAnimation(rxWriter, VehicleContent_Posed(xPrefix + "_rest", xSkin, 2, true,
                                                      [&](s32, f32, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                          rxTurn = VehicleContent_Turn(rxLook.fRestTilt, xAcross);
                                                          return true;
                                                      }));
    HC::Animation xSway = VehicleContent_Posed(xPrefix + "_2nd_fly", xSkin, 9, false,
                                               [&](s32, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                   rxTurn = VehicleContent_Turn(
                                                       rxLook.fSway * std::sin(Tevra_Maths::TWO_PI * fTime), xAlong);
                                                   return true;
                                               });
    xSway.fLength = rxLook.fSwayLength;
    HC::WriteAnimation(rxWriter, xSway);

    // The main rotor: crossed blades and a hub on the turning bone; the blurred disc is the hub alone.
    const f32 fR = rxLook.fRotorRadius;
    const f32 fW = rxLook.fBladeHalfWidth;
    const f32 fH = rxLook.fHubHalf;
    VehicleContent_WritePart(rxWriter, rxLook.pcMainRotor,
                             {{Tevra_Vector_3(-fR, -0.05f, -fW), Tevra_Vector_3(fR, 0.0f, fW), 1},
                              {Tevra_Vector_3(-fW, -0.05f, -fR), Tevra_Vector_3(fW, 0.0f, fR), 1},
                              {Tevra_Vector_3(-fH, rxLook.fHubDepth, -fH), Tevra_Vector_3(fH, 0.0f, fH), 1}},
                             2);
    VehicleContent_WritePart(rxWriter, xPrefix + "_mainrotor_blurred", {rxLook.xBlurredHub}, 2);
    const f32 fT = rxLook.fTailThickness;
    const f32 fL = rxLook.fTailReach;
    const f32 fTW = rxLook.fTailWidth;
    VehicleContent_WritePart(rxWriter, xPrefix + "_tailrotor_blurred",
                             {{Tevra_Vector_3(-fT, -fL, -fTW), Tevra_Vector_3(fT, fL, fTW), 1},
                              {Tevra_Vector_3(-fT, -fTW, -fL), Tevra_Vector_3(fT, fTW, fL), 1}},
                             2);
    VehicleContent_WritePart(rxWriter, xPrefix + "_glass", {rxLook.xGlass}, 1);
    for (const char* pcPilot : {"_pilot", "_pilot_delta"})
        VehicleContent_WriteDriver(rxWriter, xPrefix + pcPilot);
    HC::Skin xPartSkin;
    xPartSkin.xBones.resize(2);
    xPartSkin.xBones[1].iParent = 0;
    auto fnSpin = [](const Tevra_Vector_3& xAxis) {
        return [xAxis](s32 iBone, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
            if (iBone != 1)
                return false;
            rxTurn = VehicleContent_Turn(Tevra_Maths::TWO_PI * fTime, xAxis);
            return true;
        };
    };
    HC::Animation xRotor =
        VehicleContent_Posed(std::string(rxLook.pcMainRotor) + "_rest", xPartSkin, 9, false, fnSpin(xUp));
    xRotor.fLength = rxLook.fRotorTurn;
    HC::WriteAnimation(rxWriter, xRotor);
    HC::Animation xTail = VehicleContent_Posed(xPrefix + "_tailrotor_rest", xPartSkin, 9, false, fnSpin(xAcross));
    xTail.fLength = rxLook.fTailTurn;
    HC::WriteAnimation(rxWriter, xTail);
    HC::Skin xStill;
    xStill.xBones.resize(1);
    for (const char* pcRest : {"_glass_rest", "_pilot_rest"})
        HC::WriteAnimation(rxWriter, VehicleContent_Posed(xPrefix + pcRest, xStill, 1, true,
                                                          [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; }));
}

void VehicleContent_WriteLittleBird(Tevra_ChunkWriter& rxWriter)
{
    VehicleContent_WriteLittleBirdBody(rxWriter, GLYNT_HELICOPTER_SKIN_NAMES[0], false);
    VehicleContent_WriteLittleBirdBody(rxWriter, GLYNT_HELICOPTER_SKIN_NAMES[2], true);
    VehicleContent_WriteHelicopterParts(
        rxWriter, {"littlebird", "littlebird_rotorblades", 0.08f, 0.03f, 3.0f, LITTLEBIRD_ROTOR_RADIUS, 0.12f, 0.18f,
                   -0.15f, {Tevra_Vector_3(-0.1f, -0.2f, -0.1f), Tevra_Vector_3(0.1f, -0.15f, 0.1f), 1}, 0.03f, 0.6f,
                   0.06f, {Tevra_Vector_3(-0.62f, -0.5f, -0.2f), Tevra_Vector_3(0.62f, 0.05f, 0.45f), 0}, 0.25f, 0.1f});
}

// ---- The black hawk and its ropes --------------------------------------------------------------------------------

constexpr f32 BLACKHAWK_MAST_TOP = -3.4f;
constexpr f32 BLACKHAWK_ROTOR_RADIUS = 7.5f;
constexpr f32 BLACKHAWK_ROPE_ARM_X = 1.45f;
constexpr f32 BLACKHAWK_ROPE_ARM_Y = -2.5f;
constexpr f32 ROPE_SEGMENT_LENGTH = 3.5f;
const Tevra_Vector_3 s_xBlackHawkTailRotor(0.3f, -3.2f, -8.9f);

// The black hawk (helicopter type 1, skin "heli_gunship"): a long cabin with its cockpit in front, the engines on
// its roof, a tail boom with a tall fin and a tailplane, and wheels under it. Five seats in the cabin ("bloke1"..
// "bloke5") with their "detach" places 3 m out on the ground either side; the rotors, canopy and pilot hang on
// "mainrotor", "blurred", "tailrotor", "glass" and "driver". A rope arm over each of the cabin's four door corners
// holds a fast rope: "rope1" and "rope2" on the left (front, back), "rope3" and "rope4" on the right.
void VehicleContent_WriteBlackHawkBody(Tevra_ChunkWriter& rxWriter)
{
    HC::Skin xSkin;
    xSkin.xName = GLYNT_HELICOPTER_SKIN_NAMES[1];
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(1);
    const std::string xName = xSkin.xName;
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    std::vector<HC::MarkerPoint> xMarkers = {
        HC::Marker("mainrotor", 0, Tevra_Vector_3(0.0f, BLACKHAWK_MAST_TOP, 0.0f)),
        HC::Marker("blurred", 0, Tevra_Vector_3(0.0f, BLACKHAWK_MAST_TOP, 0.0f)),
        HC::Marker("tailrotor", 0, s_xBlackHawkTailRotor),
        HC::Marker("glass", 0, Tevra_Vector_3(0.0f, -1.9f, 3.0f)),
        HC::Marker("driver", 0, Tevra_Vector_3(0.45f, -1.2f, 2.6f)),
    };
    const f32 afSeatX[5] = {-0.6f, 0.6f, -0.6f, 0.6f, 0.0f};
    const f32 afSeatZ[5] = {1.0f, 1.0f, -0.2f, -0.2f, -1.0f};
    for (u32 u = 0; u < 5; ++u)
    {
        xMarkers.push_back(HC::Marker("bloke" + std::to_string(u + 1), 0, Tevra_Vector_3(afSeatX[u], -0.7f, afSeatZ[u])));
        const f32 fOut = afSeatX[u] < 0.0f || u == 4 ? -3.0f : 3.0f;
        xMarkers.push_back(HC::Marker("detach" + std::to_string(u + 1), 0, Tevra_Vector_3(fOut, 0.0f, afSeatZ[u])));
    }
    const f32 afRopeX[4] = {-BLACKHAWK_ROPE_ARM_X, -BLACKHAWK_ROPE_ARM_X, BLACKHAWK_ROPE_ARM_X, BLACKHAWK_ROPE_ARM_X};
    const f32 afRopeZ[4] = {0.9f, -0.9f, 0.9f, -0.9f};
    for (u32 u = 0; u < 4; ++u)
        xMarkers.push_back(
            HC::Marker("rope" + std::to_string(u + 1), 0, Tevra_Vector_3(afRopeX[u], BLACKHAWK_ROPE_ARM_Y, afRopeZ[u])));
    HC::WriteMarkerPoints(rxWriter, xName, xMarkers);
    std::vector<VehicleBox> xBoxes = {
        // The cabin, the cockpit and its nose, the engines on the roof and the mast.
        {Tevra_Vector_3(-1.1f, -2.6f, -1.5f), Tevra_Vector_3(1.1f, -0.6f, 2.0f), 0},
        {Tevra_Vector_3(-0.95f, -2.35f, 2.0f), Tevra_Vector_3(0.95f, -0.75f, 3.4f), 0},
        {Tevra_Vector_3(-0.7f, -1.9f, 3.4f), Tevra_Vector_3(0.7f, -0.9f, 4.0f), 0},
        {Tevra_Vector_3(-0.75f, -3.0f, -1.6f), Tevra_Vector_3(0.75f, -2.6f, 1.2f), 0},
        {Tevra_Vector_3(-0.1f, BLACKHAWK_MAST_TOP, -0.1f), Tevra_Vector_3(0.1f, -3.0f, 0.1f), 0},
        // The tail boom, the fin and the tailplane.
        {Tevra_Vector_3(-0.3f, -2.5f, -8.6f), Tevra_Vector_3(0.3f, -1.8f, -1.5f), 0},
        {Tevra_Vector_3(-0.07f, -4.1f, -9.2f), Tevra_Vector_3(0.07f, -2.3f, -8.4f), 0},
        {Tevra_Vector_3(-1.5f, -2.25f, -8.7f), Tevra_Vector_3(1.5f, -2.1f, -8.1f), 0},
        // The rope arms over the doors.
        {Tevra_Vector_3(-BLACKHAWK_ROPE_ARM_X, BLACKHAWK_ROPE_ARM_Y - 0.08f, -1.0f),
         Tevra_Vector_3(BLACKHAWK_ROPE_ARM_X, BLACKHAWK_ROPE_ARM_Y + 0.08f, -0.8f), 0},
        {Tevra_Vector_3(-BLACKHAWK_ROPE_ARM_X, BLACKHAWK_ROPE_ARM_Y - 0.08f, 0.8f),
         Tevra_Vector_3(BLACKHAWK_ROPE_ARM_X, BLACKHAWK_ROPE_ARM_Y + 0.08f, 1.0f), 0},
    };
    // The wheels: two under the cockpit, one under the tail.
    for (const f32 fX : {-1.0f, 1.0f})
    {
        xBoxes.push_back({Tevra_Vector_3(fX - 0.12f, -0.6f, 2.4f), Tevra_Vector_3(fX + 0.12f, 0.0f, 2.9f), 0});
        xBoxes.push_back(GLYNT_CharacterContent::Around(Tevra_Vector_3(fX, -0.3f, 2.65f),
                                                        Tevra_Vector_3(fX * 0.8f, -0.8f, 2.3f), 0.05f, 0));
    }
    xBoxes.push_back({Tevra_Vector_3(-0.08f, -1.8f, -7.9f), Tevra_Vector_3(0.08f, -1.4f, -7.6f), 0});
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, xBoxes, 0), 2), 2);
}

void VehicleContent_WriteBlackHawk(Tevra_ChunkWriter& rxWriter)
{
    VehicleContent_WriteBlackHawkBody(rxWriter);
    VehicleContent_WriteHelicopterParts(
        rxWriter, {"blackhawk", "blackhawk_mainrotor", 0.04f, 0.015f, 4.0f, BLACKHAWK_ROTOR_RADIUS, 0.15f, 0.25f, -0.2f,
                   {Tevra_Vector_3(-0.12f, -0.3f, -0.12f), Tevra_Vector_3(0.12f, -0.2f, 0.12f), 1}, 0.04f, 1.2f, 0.08f,
                   {Tevra_Vector_3(-0.9f, -0.4f, -0.5f), Tevra_Vector_3(0.9f, 0.2f, 0.6f), 0}, 0.3f, 0.12f});
}

// The fast ropes: three segments of their own skins ("rope_top", "rope_middle", "rope_bottom"), each a 3.5 m rope
// hanging down from its one bone, the next hung on its "attach" marker at the bottom. Each segment has an animation
// per side of the helicopter (0 left, 1 right) and rope state, "rope_side<s>_segment<k>_state<n>", all turning the
// segment about the door's axis, outwards positive:
//   state 0  thrown: the coiled rope falls out and unrolls, each segment from folded up to hanging straight (1.5 s)
//   state 1  in use: the rope hangs straight with the weight of the men sliding down it, swinging a little (4 s)
//   state 2  let go: hanging straight and still
void VehicleContent_WriteRopes(Tevra_ChunkWriter& rxWriter)
{
    const char* const apcSkins[3] = {"rope_top", "rope_middle", "rope_bottom"};
    for (const char* pcSkin : apcSkins)
    {
        HC::Skin xSkin;
        xSkin.xName = pcSkin;
        xSkin.iCharacterSections = 1;
        xSkin.xBones.resize(1);
        HC::WriteSkin(rxWriter, xSkin);
        HC::WriteSectionBoxes(rxWriter, pcSkin, HC::MakeSectionBoxes(xSkin));
        HC::WriteMarkerPoints(rxWriter, pcSkin, {HC::Marker("attach", 0, Tevra_Vector_3(0.0f, ROPE_SEGMENT_LENGTH, 0.0f))});
        Tevra_PCResourceChunks::WritePCResource(
            rxWriter, 1, pcSkin,
            Tevra_PCResourceChunks::MakeCharacterData(
                GLYNT_CharacterContent::MakeBoxes(
                    pcSkin, {{Tevra_Vector_3(-0.07f, 0.0f, -0.07f), Tevra_Vector_3(0.07f, ROPE_SEGMENT_LENGTH, 0.07f), 0}},
                    0),
                2),
            2);
    }
    HC::Skin xRope;
    xRope.xBones.resize(1);
    const Tevra_Vector_3 xAlong(0.0f, 0.0f, 1.0f);
    for (s32 iSide = 0; iSide < 2; ++iSide)
    {
        // Outwards: the left ropes swing to -x, the right ones to +x.
        const f32 fOut = iSide == 0 ? -1.0f : 1.0f;
        for (s32 iSegment = 0; iSegment < 3; ++iSegment)
        {
            const std::string xStem =
                "rope_side" + std::to_string(iSide) + "_segment" + std::to_string(iSegment) + "_state";
            const f32 fFolded = fOut * (1.2f + 0.8f * static_cast<f32>(iSegment));
            HC::Animation xThrown =
                VehicleContent_Posed(xStem + "0", xRope, 7, true, [&](s32, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                    const f32 fLeft = (1.0f - fTime) * (1.0f - fTime);
                    rxTurn = VehicleContent_Turn(fFolded * fLeft, xAlong);
                    return true;
                });
            xThrown.fLength = 1.5f;
            HC::WriteAnimation(rxWriter, xThrown);
            const f32 fSwing = fOut * 0.05f / static_cast<f32>(iSegment + 1);
            HC::Animation xInUse =
                VehicleContent_Posed(xStem + "1", xRope, 17, true, [&](s32, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                    rxTurn = VehicleContent_Turn(fSwing * std::sin(Tevra_Maths::TWO_PI * 3.0f * fTime) * (1.0f - fTime),
                                                 xAlong);
                    return true;
                });
            xInUse.fLength = 4.0f;
            HC::WriteAnimation(rxWriter, xInUse);
            HC::WriteAnimation(rxWriter, VehicleContent_Posed(xStem + "2", xRope, 1, true,
                                                              [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; }));
        }
    }
}

// The target boat (boat type 2, skin "boat_patrol"): a flat hull with a raised bow and a board standing up on it.
// "target_rest" floats it level; "target_death" tips it over on its side and sinks it to the gunwale over a second,
// "target_down_rest" holds it there.
void VehicleContent_WriteTargetBoat(Tevra_ChunkWriter& rxWriter)
{
    HC::Skin xSkin;
    xSkin.xName = GLYNT_BOAT_SKIN_NAMES[2];
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(1);
    const std::string xName = xSkin.xName;
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    const std::vector<VehicleBox> xBoxes = {
        {Tevra_Vector_3(-1.0f, -0.5f, -2.0f), Tevra_Vector_3(1.0f, 0.2f, 1.8f), 0},
        {Tevra_Vector_3(-0.6f, -0.6f, 1.8f), Tevra_Vector_3(0.6f, 0.0f, 2.6f), 0},
        {Tevra_Vector_3(-0.05f, -2.4f, -0.8f), Tevra_Vector_3(0.05f, -0.5f, 0.8f), 0},
        {Tevra_Vector_3(-0.9f, -0.7f, -2.0f), Tevra_Vector_3(0.9f, -0.5f, -1.8f), 0},
    };
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, xBoxes, 0), 2), 2);
    const Tevra_Vector_3 xAlong(0.0f, 0.0f, 1.0f);
    auto fnDown = [&](f32 fShare) {
        return [&xAlong, fShare](s32, f32 fTime, Tevra_Quat& rxTurn, Tevra_Vector_3& rxAt) {
            const f32 t = fShare < 0.0f ? 1.0f : fTime * fShare;
            rxTurn = VehicleContent_Turn(1.3f * t, xAlong);
            rxAt.y += 0.4f * t;
            return true;
        };
    };
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("target_rest", xSkin, 1, true,
                                                      [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; }));
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("target_death", xSkin, 5, true, fnDown(1.0f)));
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("target_down_rest", xSkin, 1, true, fnDown(-1.0f)));
}

// The speedboat (boat types 0 and 1, skin "boat_dinghy"): an open hull 2.4 m wide and 6 m long whose deck lies
// 0.3 m above the water, low gunwales round it, a console with its windscreen ahead of the middle and the driver
// standing behind it ("driver"). Six seats on the side benches, three a side ("bloke1".."bloke6"), each with its
// "detach" place on the deck beside the bench; the rest of the deck is room for players standing on board.
// "eboat_rest" floats it level, "eboat_forward" lifts its bow a little; the driver ("civillian_male") stands
// ("human_stand_rest_ohwn") or leans on the wheel ("human_special_eboat_drive").
void VehicleContent_WriteSpeedboat(Tevra_ChunkWriter& rxWriter)
{
    HC::Skin xSkin;
    xSkin.xName = GLYNT_BOAT_SKIN_NAMES[0];
    xSkin.iCharacterSections = 1;
    xSkin.xBones.resize(1);
    // What the boat collides with and what players stand on: the hull up to its deck.
    xSkin.xCollisionBox = Tevra_BoundingBox(-1.2f, 1.2f, -0.3f, 0.4f, -3.0f, 3.0f);
    const std::string xName = xSkin.xName;
    HC::WriteSkin(rxWriter, xSkin);
    HC::WriteSectionBoxes(rxWriter, xName, HC::MakeSectionBoxes(xSkin));
    std::vector<HC::MarkerPoint> xMarkers = {HC::Marker("driver", 0, Tevra_Vector_3(0.0f, -0.3f, 0.2f))};
    const f32 afSeatZ[3] = {-2.2f, -1.4f, -0.6f};
    for (u32 u = 0; u < 6; ++u)
    {
        const f32 fX = u < 3 ? -0.9f : 0.9f;
        const f32 fZ = afSeatZ[u % 3];
        xMarkers.push_back(HC::Marker("bloke" + std::to_string(u + 1), 0, Tevra_Vector_3(fX, -0.75f, fZ)));
        xMarkers.push_back(HC::Marker("detach" + std::to_string(u + 1), 0, Tevra_Vector_3(fX * 0.4f, -0.3f, fZ)));
    }
    HC::WriteMarkerPoints(rxWriter, xName, xMarkers);
    const std::vector<VehicleBox> xBoxes = {
        // The hull and its deck, the bow rising ahead.
        {Tevra_Vector_3(-1.2f, -0.3f, -3.0f), Tevra_Vector_3(1.2f, 0.4f, 2.2f), 0},
        {Tevra_Vector_3(-0.9f, -0.45f, 2.2f), Tevra_Vector_3(0.9f, 0.3f, 3.0f), 0},
        // The gunwales, the benches along them and the stern board.
        {Tevra_Vector_3(-1.2f, -0.6f, -3.0f), Tevra_Vector_3(-1.1f, -0.3f, 2.2f), 0},
        {Tevra_Vector_3(1.1f, -0.6f, -3.0f), Tevra_Vector_3(1.2f, -0.3f, 2.2f), 0},
        {Tevra_Vector_3(-1.1f, -0.6f, -3.0f), Tevra_Vector_3(1.1f, -0.3f, -2.9f), 0},
        {Tevra_Vector_3(-1.1f, -0.75f, -2.6f), Tevra_Vector_3(-0.7f, -0.3f, -0.3f), 0},
        {Tevra_Vector_3(0.7f, -0.75f, -2.6f), Tevra_Vector_3(1.1f, -0.3f, -0.3f), 0},
        // The console and its windscreen; the outboard motor at the stern.
        {Tevra_Vector_3(-0.4f, -1.2f, 0.6f), Tevra_Vector_3(0.4f, -0.3f, 1.0f), 0},
        {Tevra_Vector_3(-0.45f, -1.5f, 0.9f), Tevra_Vector_3(0.45f, -1.2f, 0.95f), 0},
        {Tevra_Vector_3(-0.25f, -1.0f, -3.4f), Tevra_Vector_3(0.25f, 0.3f, -3.0f), 0},
    };
    Tevra_PCResourceChunks::WritePCResource(
        rxWriter, 1, xName.c_str(),
        Tevra_PCResourceChunks::MakeCharacterData(GLYNT_CharacterContent::MakeBoxes(xName, xBoxes, 0), 2), 2);
    VehicleContent_WriteDriver(rxWriter, "civillian_male");
    const Tevra_Vector_3 xAcross(1.0f, 0.0f, 0.0f);
    auto fnStill = [](s32, f32, Tevra_Quat&, Tevra_Vector_3&) { return false; };
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("eboat_rest", xSkin, 1, true, fnStill));
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("eboat_forward", xSkin, 2, true,
                                                      [&](s32, f32, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                          rxTurn = VehicleContent_Turn(-0.08f, xAcross);
                                                          return true;
                                                      }));
    HC::Skin xDriverSkin;
    xDriverSkin.xBones.resize(1);
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("human_stand_rest_ohwn", xDriverSkin, 1, true, fnStill));
    HC::WriteAnimation(rxWriter, VehicleContent_Posed("human_special_eboat_drive", xDriverSkin, 2, true,
                                                      [&](s32, f32, Tevra_Quat& rxTurn, Tevra_Vector_3&) {
                                                          rxTurn = VehicleContent_Turn(0.15f, xAcross);
                                                          return true;
                                                      }));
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
    VehicleContent_WriteHumvee(rxWriter);
    VehicleContent_WriteLittleBird(rxWriter);
    VehicleContent_WriteBlackHawk(rxWriter);
    VehicleContent_WriteRopes(rxWriter);
    VehicleContent_WriteTargetBoat(rxWriter);
    VehicleContent_WriteSpeedboat(rxWriter);
}
