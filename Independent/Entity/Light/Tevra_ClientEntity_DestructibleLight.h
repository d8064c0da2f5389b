#pragma once
// Tevra_ClientEntity_DestructibleLight (classification 9): the client half of a destructible light. It owns the
// light's dynamic photon (none until the first update, none when the pool has none free) and the light's corona,
// kept here as the corona's data (place, size, texture, colour, option) for the corona system to draw. The
// photon's colour is the light's colour x brightness / 510; the corona's is the colour x brightness / 255, each
// component at most 1. Once the health is 0 the next frame releases both.
//
// Messages from the host: TEVRA_MSG_CLIENTUPDATE (the 112-byte light data; another size is refused with a
// report). Others go to the static object.

#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"

struct Tevra_LightData;
struct Tevra_LightParameters;
struct Tevra_Photon;

class Tevra_ClientEntity_DestructibleLight : public virtual Tevra_ClientEntity_StaticObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    // What a corona of this light shows; m_bActive false: no corona.
    struct Corona
    {
        bool m_bActive = false;
        bool m_bHidden = false; // kept but not shown (a dark phase of a flickering light)
        bool m_bOption = false;
        Tevra_Vector_3 m_xPosition;
        f32 m_fSize = 0.0f;
        u32 m_uTexture = 0;
        Tevra_Vector_3 m_xColour; // 0..1 each
    };

    Tevra_ClientEntity_DestructibleLight();
    ~Tevra_ClientEntity_DestructibleLight() override;

    static Tevra_ClientEntity_DestructibleLight* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<Tevra_ClientEntity_DestructibleLight>& GetList();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Once the health is 0 or less: the photon and the corona go.
    void Update() override;
    // The photon and the corona follow the light.
    void SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) override;

    // The light data at a server time: the physical object's state, then (while the health is above 0) the
    // photon, then the corona.
    void ApplyLightData(const Tevra_LightData& xData, f32 fTime);
    // The photon from the light's parameters at a place: made when there is none (none may be free), then set.
    void ApplyPhoton(const Tevra_LightParameters& xLight, const Tevra_Vector_3& xPosition);
    // The corona from the light's parameters: flags bit 0 shows it, else it goes.
    void ApplyCorona(const Tevra_LightParameters& xLight, const Tevra_Vector_3& xPosition);
    // The animated colour (already scaled): the photon takes it, the corona twice it (at most 1).
    void SetColour(f32 fRed, f32 fGreen, f32 fBlue);
    void SetPhotonLit(bool bLit);

    void ReleasePhoton();
    void ReleaseCorona() { m_xCorona.m_bActive = false; }
    void SetCoronaHidden(bool bHidden) { m_xCorona.m_bHidden = bHidden; }

    Tevra_Photon* GetPhoton() const { return m_pxPhoton; }
    const Corona& GetCorona() const { return m_xCorona; }

private:
    Tevra_Photon* m_pxPhoton = nullptr;
    Corona m_xCorona;
    bool m_bListed = false;
};
