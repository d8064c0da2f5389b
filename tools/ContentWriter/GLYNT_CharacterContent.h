#pragma once
// The humans' content, made in code: one pack of chunks holding the textures and materials the bodies are drawn
// with (TEXT, MTRL: the uniform's cloth and the rifle's metal), then for each named skin a figure of boxes on the
// 34-bone skeleton (HSKN, HSBB, HMPT, and its drawable strips: RSCF of resource type 0, subtype 1), the figure's
// animations (HANM, and the run as HCAN) and the animation table "human" (ATBL, one page for every weapon state):
// moving types play the run cycle, the dead type the lying pose, the four dive types their dives, every other the
// still idle stance.
//
// Dives (types 125..128, which the clients play for action states 44..47 and whose length and root travel the AI
// reads to move the diver): a crouched roll 3 m to the figure's right (+x) or left, and a dive from standing 2 m to
// the right or left. Each carries a motion track, a straight line at even speed.
//
// The flags and the ball (the pickups' and a carrier's models, drawn with the same material) go in the same pack:
// "flag_blue_multi" and "flag_red_multi" a pole with its cloth, "flag_ball" a box, and the cloth's waving
// "flag_red_multi_anim".
//
// Markers: the attachment points by their game names (the weapon in the right hand, the ejection point beside it,
// the helmet on the head, the flags on the back), "gun", "helmet", "glass", "eye_l" and "eye_r". The figure holds
// its weapon at the ready, so "gun" is in the right palm in front of the chest and "muzzle" at the end of the
// held rifle's barrel.
//
// The held rifle (the model a figure carries at "gun"): "M16_M203", boxes of painted metal about its grip, the
// barrel along +z.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"

#include <string>
#include <vector>

namespace GLYNT_CharacterContent
{
// The texture the bodies are drawn with.
constexpr const char* UNIFORM_TEXTURE = "\\characters\\uniform.tga";
constexpr const char* IDLE_ANIMATION = "human_idle";
constexpr const char* RUN_ANIMATION = "human_run";
constexpr const char* DEAD_ANIMATION = "human_dead";
constexpr unsigned NUM_PRIMARY_STATES = 139;
struct Dive
{
    unsigned uPrimaryState;
    const char* pcName;
    float fLength;   // seconds
    float fDistance; // metres along +x (negative: to the left)
};
constexpr Dive DIVES[4] = {
    {125, "human_dive_roll_right", 1.0f, 3.0f},
    {126, "human_dive_roll_left", 1.0f, -3.0f},
    {127, "human_dive_right", 0.8f, 2.0f},
    {128, "human_dive_left", 0.8f, -2.0f},
};
constexpr unsigned NUM_SECONDARY_STATES = 24;
constexpr const char* FLAG_BLUE_SKIN = "flag_blue_multi";
constexpr const char* FLAG_RED_SKIN = "flag_red_multi";
constexpr const char* BALL_SKIN = "flag_ball";
constexpr const char* FLAG_ANIMATION = "flag_red_multi_anim";
constexpr float FLAG_POLE_LENGTH = 1.2f;
// The flag bays' flags (GLYNT_FlagBayModels.h): "flag_neutral", "flag_blue" and "flag_red", and their rest
// "Flag_red_rest".
constexpr float BAY_FLAG_POLE_LENGTH = 2.4f;
constexpr const char* RIFLE_SKIN = "M16_M203";
constexpr const char* RIFLE_TEXTURE = "\\depot\\metal.tga";

// The drawable figure of a 34-bone skin: a box along each bone from its parent, skinned to the parent.
Tevra_PCResourceChunks::Character MakeFigure(const std::string& xSkinName);
// A drawable skin of boxes, each in the skin's rest space and moved by one bone, drawn with one material.
struct Box
{
    Tevra_Vector_3 xMin;
    Tevra_Vector_3 xMax;
    u32 uBone;
};
// A box about the segment from a to b, fThickness beyond it on every side.
Box Around(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, f32 fThickness, u32 uBone);
// The segment in uPieces boxes of equal length, so that it stays slim however it slants.
std::vector<Box> BoxesAlong(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, f32 fThickness, u32 uBone, u32 uPieces);
Tevra_PCResourceChunks::Character MakeBoxes(const std::string& xSkinName, const std::vector<Box>& xBoxes, s32 iMaterial);
// The uniform's cloth (material 0, a soft surface: the game's type 4) and the rifle's painted metal (material 1,
// type 8), with their textures: the materials of the figures' pack and of the first-person weapon view.
void WriteClothAndMetal(Tevra_ChunkWriter& rxWriter);
// The held rifle's drawn form, about its grip (the place of "gun").
Tevra_PCResourceChunks::Character MakeRifle();
// The pack: the materials, then every skin named, the animations and the table, then the flags and the ball, then
// the held rifle.
void Write(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xSkinNames);
// The flags' and the ball's skins, drawn forms and the waving (the pack's material is material 0).
void WriteCarriedItems(Tevra_ChunkWriter& rxWriter);
} // namespace GLYNT_CharacterContent
