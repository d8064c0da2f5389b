#pragma once
// Tevra_ClientEntity_EphemeralAnimatedShape: an animated skin that plays its animation once where it was placed,
// then fades away over its fade time and destroys itself. It lives on the client alone (no server half, no
// traffic) and is updated every frame. Without a skin or an animation to play it goes on its first update.
//
// Its animation instance is drawn by the hierarchy system when it is placed each frame; the fade goes to the
// instance's fade value.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class Tevra_Animation;

class Tevra_ClientEntity_EphemeralAnimatedShape : public Tevra_Entity_Renderable
{
public:
    static constexpr f32 DEFAULT_FADE_TIME = 1.0f;

    // The skin with the animation as its primary (flags 0, from the start), at the place.
    Tevra_ClientEntity_EphemeralAnimatedShape(u32 uSkinID, u32 uAnimID, const Tevra_Vector_3& xPosition,
                                              const Tevra_Matrix& xOrientation);
    ~Tevra_ClientEntity_EphemeralAnimatedShape() override;

    void Update() override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query&, Tevra_LOS_Result&) override { return false; }
    void SetEntityCurrentlyMoving(bool) override {}

    f32 GetFadeTime() const { return m_fFadeTime; }
    void SetFadeTime(f32 fFadeTime) { m_fFadeTime = fFadeTime; }
    Tevra_Animation* GetAnimation() const { return m_pxAnimation; }

private:
    Tevra_Animation* m_pxAnimation = nullptr;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    f32 m_fFadeTime = DEFAULT_FADE_TIME;
};
