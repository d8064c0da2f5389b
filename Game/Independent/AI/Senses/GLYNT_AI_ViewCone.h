#pragma once
// GLYNT_AI_ViewCone: the field of view of one AI actor, four nested cones stored largest first (the last looks
// backwards, a small "feel" of what stands right behind). Prepared each time the actor looks: the centre heading
// covers whatever the actor turned through since its previous look, and the eye sits at the actor's position.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_AI_ViewConeRecord
{
    f32 m_fDistanceSquared;
    f32 m_fHalfAngle; // radians
    u32 m_uRear;      // nonzero: the cone looks backwards
};

class GLYNT_AI_ViewCone
{
public:
    enum Type : s32
    {
        TYPE_STANDARD_HUMAN = 0,
        TYPE_LONG_RANGE = 1,
    };
    static constexpr u32 NUM_CONES = 4;
    static constexpr u32 NUM_RECORDS = 5;
    static constexpr u32 REAR_CONE_RECORD = 4;

    // Any type but the two above asserts and gives the standard human cones.
    explicit GLYNT_AI_ViewCone(s32 iType);

    // The squared range of table record 0..4; any other index asserts and gives 0.
    static f32 GetConeRangeSquared(s32 iIndex);

    // Widens the range of headings turned through with this one (both zero: unset) and centres the cone on it.
    static void WidenHeadings(f32& rfFirst, f32& rfSecond, f32 fHeading);
    void Prepare(f32 fFirstHeading, f32 fSecondHeading, const Tevra_Vector_3& xEye);
    void SetCentre(f32 fHeading, f32 fHalfSpan);

    // Whether the position lies in one of the cones. Ranges are scaled by fRangeScaleSquared for viewers not of
    // team 1; rbRearCone tells whether only the rear cone caught it. A conspicuous entity only needs to be within
    // the first cone's range.
    bool IsInside(const Tevra_Vector_3& xPosition, s32 iViewerTeam, bool& rbRearCone, f32 fRangeScaleSquared = 1.0f,
                  bool bConspicuous = false) const;

    s32 GetType() const { return m_iType; }
    f32 GetCentreHeading() const { return m_fHeading; }
    f32 GetHalfSpan() const { return m_fHalfSpan; }
    const Tevra_Vector_3& GetEye() const { return m_xPosition; }
    const GLYNT_AI_ViewConeRecord* GetCone(u32 uIndex) const
    {
        return uIndex < NUM_CONES ? m_apxViewCones[uIndex] : nullptr;
    }

private:
    s32 m_iType = TYPE_STANDARD_HUMAN;
    f32 m_fHeading = 0.0f;
    f32 m_fHalfSpan = 0.0f;
    Tevra_Vector_3 m_xPosition;
    const GLYNT_AI_ViewConeRecord* m_apxViewCones[NUM_CONES] = {};
};
