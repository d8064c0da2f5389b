#pragma once
// The wind kinds' client halves: they answer wind queries on their machine from what their server halves send
// (TEVRA_MSG_CLIENTUPDATE, Tevra_WindRecords.h; another size, or a value that is not a number, is refused with a
// report). The point source keeps its squared radius at 1e-5 or more (inverse 10000 at most). The directional source
// most recently messaged is the global directional wind.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Wind/Tevra_WindRecords.h"

class Tevra_ClientEntity_WindSource : public Tevra_Entity_Client
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 2;
    static constexpr f32 MIN_RADIUS_SQUARED = 1e-5f;

    explicit Tevra_ClientEntity_WindSource(Tevra_WindUpdate::eKind eKind);
    ~Tevra_ClientEntity_WindSource() override;

    static Tevra_Vector_3 GetWindAt(const Tevra_Vector_3& xPosition);
    static Tevra_Vector_3 GetGlobalDirectionalWind();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    Tevra_Vector_3 GetWind(const Tevra_Vector_3& xPosition) const;
    void ApplyUpdate(const Tevra_WindUpdate& xUpdate);

    f32 GetRadiusSquared() const { return m_fRadiusSquared; }
    f32 GetInverseRadiusSquared() const { return m_fInverseRadiusSquared; }

private:
    Tevra_WindUpdate m_xState;
    f32 m_fRadiusSquared = MIN_RADIUS_SQUARED;
    f32 m_fInverseRadiusSquared = 1.0f / MIN_RADIUS_SQUARED;
    bool m_bListed = false;
};
