/*
 * Shows an animated skin at a fixed place, plays its primary animation through and then fades it
 * out. The constructor creates the animation instance and registers the piece for client updates;
 * from then on Update drives both the animation and the fade, while Render only hands the stored
 * place to the instance. The piece owns that instance and frees it in its destructor, after
 * leaving the update list.
 */
#include "Independent/Entity/Tevra_ClientEntity_EphemeralAnimatedShape.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"

Tevra_ClientEntity_EphemeralAnimatedShape::Tevra_ClientEntity_EphemeralAnimatedShape(u32 uSkinID, u32 uAnimID,
                                                                                     const Tevra_Vector_3& xPosition,
                                                                                     const Tevra_Matrix& xOrientation)
    : m_xPosition(xPosition), m_xOrientation(xOrientation)
{
    if (uSkinID != 0)
    {
        m_pxAnimation = TEVRA_NEW Tevra_Animation(uSkinID);
        if (m_pxAnimation && uAnimID != 0)
            m_pxAnimation->SetPrimaryAnimationWithFlags(uAnimID, 0, 0.0f, 0.0f);
    }
    SetPosAndOri(xPosition, xOrientation);
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_EphemeralAnimatedShape::~Tevra_ClientEntity_EphemeralAnimatedShape()
{
    Tevra_Entity_System::RemoveClientUpdateable(this);
    TEVRA_DELETE(m_pxAnimation);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_EphemeralAnimatedShape::Update
//   The animation runs to its end (normalised time 1), then the fade time runs down; at 0 the piece goes.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_EphemeralAnimatedShape::Update()
{
    if (IsDestroyPending())
        return;
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    // With nothing to play, the fade time is forced to 0, so the piece is destroyed in this same
    // update.
    if (!m_pxAnimation || m_pxAnimation->GetPrimaryAnimationId() == 0 || !m_pxAnimation->GetPrimaryStatus())
        m_fFadeTime = 0.0f;
    else
    {
        m_pxAnimation->AdvanceTime(fTimeStep);
        // The negated less-than makes a time that is not a number count as finished too, so the
        // fade still starts.
        if (!(m_pxAnimation->GetNormalisedTime(0) < 1.0f))
        {
            m_fFadeTime -= fTimeStep;
            if (m_fFadeTime < 0.0f)
                m_fFadeTime = 0.0f;
        }
    }
    if (m_fFadeTime > 0.0f)
    {
        // The value is capped at 1, so a longer fade time first holds it there: with 3.0 set, it
        // stays at 1 for two seconds after the animation ends and then falls with the remaining
        // time.
        if (m_pxAnimation)
            m_pxAnimation->SetFadeValue(m_fFadeTime < 1.0f ? m_fFadeTime : 1.0f, true);
    }
    else
        Destroy();
}

void Tevra_ClientEntity_EphemeralAnimatedShape::Render()
{
    if (m_pxAnimation)
        m_pxAnimation->SetTransform(m_xPosition, m_xOrientation, 0);
}
