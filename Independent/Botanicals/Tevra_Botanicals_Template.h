#pragma once
// Botanical templates: the kinds of plant a level places (bushes, trees, other plants), each under a unique key
// by which the placed instances name it. The list is an array addressed by index; a key lookup scans from index
// 0, so where a file repeats a key the lowest index answers. Only the kind and the shape id matter when drawing:
// the texts, options 1 to 3 and the placement parameters belong to the editing tools and are kept as read.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Botanicals_Template
{
    static constexpr u32 NUM_OPTIONS = 4;
    static constexpr u32 NUM_PLACEMENT = 6;
    // Kind 1 is drawn as a shape instance when no tree sets are loaded.
    static constexpr u32 KIND_SHAPE = 1;

    u32 m_uKind = 0;
    Tevra_String m_xName;
    Tevra_String m_xText1;
    Tevra_String m_xText2;
    u32 m_uKey = 0;
    u32 m_uShapeId = 0; // hash id of the shape drawn; 0 none
    u32 m_auRunTime[2] = {};
    bool m_abOption[NUM_OPTIONS] = {};
    f32 m_afPlacement[NUM_PLACEMENT] = {}; // P0..P5
};

class Tevra_Botanicals_TemplateManager
{
public:
    static s32 GetTemplateCount();
    // Null (reported) for an index outside 0..count-1.
    static Tevra_Botanicals_Template* GetTemplate(s32 iIndex);
    // "<invalid!>" (reported) for a bad index.
    static const char* GetTemplateName(s32 iIndex);
    // The lowest index holding the key; -1 for none.
    static s32 FindTemplate(u32 uKey);
    // Replaces the list by uCount default templates.
    static void AllocateTemplates(s32 iCount);
    // Appends a template of the kind with the editing defaults and the next key; gives its index.
    static s32 AddTemplate(u32 uKind);
    // Removes one template, keeping the order of the others; instances naming it are left as they are.
    static void DeleteTemplate(s32 iIndex);
    // Option 0; a bad index is reported, toggles nothing and reads false.
    static void ToggleOption0(s32 iIndex);
    static bool GetOption0(s32 iIndex);

    static s32 GetNextKey();
    static void SetNextKey(s32 iKey);

    // Frees the list (count 0).
    static void DestroyTemplates();
    // Level end: shapes, templates and instances go; shut-down also takes the chunk readers away.
    static void Reset();
    static void Shutdown();
};
