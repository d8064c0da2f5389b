/*
 * Works out how long a human animation lasts and how fast its root moves from table and animation
 * data alone, with no animation being played. Both queries go through Find, which turns a primary
 * type into a loaded animation, and they hand its failure result back unchanged. Each clears its
 * output before the lookup, so a caller that ignores the result reads zero instead of an old
 * value. Nothing is kept between calls.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimLookup.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"

#include <cmath>

GLYNT_HumanAnimLookup::Result GLYNT_HumanAnimLookup::Find(u32 uPrimaryType,
                                                          const Tevra_Hierarchy_Animation*& rpxAnimation)
{
    rpxAnimation = nullptr;
    const Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(GLYNT_HumanAnimRules::HUMAN_TABLE_HASH);
    if (!pxTable)
        return RESULT_NO_TABLE;
    // GetAnimation is asked for secondary state 0 below, so the table needs at least one secondary
    // state as well as this primary type.
    if (uPrimaryType >= pxTable->GetNumberOfPrimaryStates() || pxTable->GetNumberOfSecondaryStates() == 0)
        return RESULT_NO_ANIMATION;
    for (u32 uPage = 0; uPage < pxTable->GetNumberOfPages(); ++uPage)
    {
        if (!pxTable->HasPage(uPage))
            continue;
        const u32 uName = pxTable->GetAnimation(uPage, uPrimaryType, 0);
        // Both values mean that this page has nothing for the type, so the search goes on. The
        // first real name ends it, even if that animation is not loaded: later pages are not
        // tried.
        if (uName == 0 || uName == GLYNT_HumanAnimRules::ANIMATION_NOT_APPLICABLE)
            continue;
        rpxAnimation = Tevra_Hierarchy_System::FindAnimation(uName);
        return rpxAnimation ? RESULT_FOUND : RESULT_NO_ANIMATION;
    }
    return RESULT_NO_ANIMATION;
}

GLYNT_HumanAnimLookup::Result GLYNT_HumanAnimLookup::GetDuration(u32 uPrimaryType, f32& rfSeconds)
{
    rfSeconds = 0.0f;
    const Tevra_Hierarchy_Animation* pxAnimation = nullptr;
    const Result eResult = Find(uPrimaryType, pxAnimation);
    if (eResult == RESULT_FOUND)
        rfSeconds = pxAnimation->NaturalLength;
    return eResult;
}

GLYNT_HumanAnimLookup::Result GLYNT_HumanAnimLookup::GetRootVelocity(u32 uPrimaryType, f32 fProgress,
                                                                     Tevra_Vector_3& rxVelocity)
{
    rxVelocity.Zero();
    const Tevra_Hierarchy_Animation* pxAnimation = nullptr;
    const Result eResult = Find(uPrimaryType, pxAnimation);
    if (eResult != RESULT_FOUND)
        return eResult;
    // A level's animation may carry any length: one without a usable length moves nothing.
    const f32 fLength = pxAnimation->NaturalLength;
    // The negated test also turns away NaN, which fails every comparison; infinity needs the
    // second test.
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return RESULT_NO_MOVEMENT;
    // This is a fraction of the pass, not seconds. A NaN progress fails the first comparison and
    // becomes 0.
    const f32 fTime = fProgress >= 0.0f ? (fProgress <= 1.0f ? fProgress : 1.0f) : 0.0f;
    if (pxAnimation->HasMotionTrack())
        return Tevra_Hierarchy_System::GetMarkerVelocity(*pxAnimation, fTime, fLength, &rxVelocity)
                   ? RESULT_FOUND
                   : RESULT_NO_MOVEMENT;
    if (pxAnimation->NaturalMovementSpeed == 0.0f)
        return RESULT_NO_MOVEMENT;
    const f32 fHeading = pxAnimation->MovementHeading;
    // Heading 0 gives (0, 0, speed), straight ahead, and a quarter turn gives (speed, 0, 0). The
    // speed is constant, so progress plays no part here.
    rxVelocity = Tevra_Vector_3(std::sin(fHeading) * pxAnimation->NaturalMovementSpeed, 0.0f,
                                std::cos(fHeading) * pxAnimation->NaturalMovementSpeed);
    return RESULT_FOUND;
}
