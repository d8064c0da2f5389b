#pragma once
// The humans' content, made in code: one pack of chunks holding the texture and material the bodies are drawn
// with (TEXT, MTRL), then for each named skin a figure of boxes on the 34-bone skeleton (HSKN, HSBB, HMPT, and its
// drawable strips: RSCF of resource type 0, subtype 1), the figure's animations (HANM, and the idle also as HCAN)
// and the animation table "human" (ATBL, one page for every weapon state): moving types play the run cycle, the
// dead type the lying pose, every other the idle sway.
//
// The flags and the ball (the pickups' and a carrier's models, drawn with the same material) go in the same pack:
// "flag_blue_multi" and "flag_red_multi" a pole with its cloth, "flag_ball" a box, and the cloth's waving
// "flag_red_multi_anim".
//
// Markers: the attachment points by their game names (the weapon in the right hand, the ejection point beside it,
// the helmet on the head, the flags on the back), "gun", "helmet", "glass", "eye_l" and "eye_r".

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
constexpr unsigned NUM_SECONDARY_STATES = 24;
constexpr const char* FLAG_BLUE_SKIN = "flag_blue_multi";
constexpr const char* FLAG_RED_SKIN = "flag_red_multi";
constexpr const char* BALL_SKIN = "flag_ball";
constexpr const char* FLAG_ANIMATION = "flag_red_multi_anim";
constexpr float FLAG_POLE_LENGTH = 1.2f;

// The drawable figure of a 34-bone skin: a box along each bone from its parent, skinned to the parent.
Tevra_PCResourceChunks::Character MakeFigure(const std::string& xSkinName);
// A drawable skin of boxes, each in the skin's rest space and moved by one bone, drawn with one material.
struct Box
{
    Tevra_Vector_3 xMin;
    Tevra_Vector_3 xMax;
    u32 uBone;
};
Tevra_PCResourceChunks::Character MakeBoxes(const std::string& xSkinName, const std::vector<Box>& xBoxes, s32 iMaterial);
// The pack: the material, then every skin named, the animations and the table, then the flags and the ball.
void Write(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xSkinNames);
// The flags' and the ball's skins, drawn forms and the waving (the pack's material is material 0).
void WriteCarriedItems(Tevra_ChunkWriter& rxWriter);
} // namespace GLYNT_CharacterContent
