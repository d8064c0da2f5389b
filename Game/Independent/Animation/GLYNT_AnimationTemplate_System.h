#pragma once
// GLYNT_AnimationTemplate_System: every animation template of the game, loaded once at game start from
// "Misc\AnimTemp.tvx" (its antm chunk, GLYNT_Chunk_AnimTemplates) and kept until the game shuts down. A slot whose
// template could not be read stays empty.

#include "Game/Independent/Animation/GLYNT_AnimationTemplate.h"

class GLYNT_AnimationTemplate_System
{
public:
    // No templates, then the templates file.
    static void Initialise();
    static void Shutdown();
    // Deletes every template and leaves the system empty.
    static void Clear();

    // Slots for the templates of a file; only on an empty system, for at least one.
    static bool AllocateTemplates(u32 uNumberOfTemplates);
    // The system takes the template.
    static void SetTemplate(u32 uIndex, GLYNT_AnimationTemplate* pxTemplate);
    // The template in a slot; none for an empty slot or (reported) an index out of range.
    static GLYNT_AnimationTemplate* GetTemplate(u32 uIndex);
    static u32 GetNumberOfTemplates();
    // The slot of the first template with that ID; -1 (reported) when there is none.
    static s32 FindTemplateIndex(s32 iTemplateID);
    // The first template with that ID, or none without a report: for IDs that come from level data, saved games or
    // other machines (-1 names none).
    static GLYNT_AnimationTemplate* FindTemplate(s32 iTemplateID);

    // The template clock: the timers' game clock, or their network-corrected clock while the game runs over the
    // network. Template start times and the time into a template are measured on it.
    static f32 GetAnimationTime();

private:
    static u32 m_uNumberOfAnimationTemplates;
    static GLYNT_AnimationTemplate** m_ppxAnimationTemplates;
};
