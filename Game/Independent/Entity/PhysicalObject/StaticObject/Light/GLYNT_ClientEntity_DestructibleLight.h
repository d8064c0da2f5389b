#pragma once
// GLYNT_ClientEntity_DestructibleLight (classification 9): the client half of a lamp. While the lamp's health is
// above 0 it keeps a dynamic photon at the lamp, coloured colour x brightness / 510 and limited to the light box
// when the light flags say so; the corona follows the light data in every case. Shot out (the health reaching 0,
// the destroyed model, or the next frame, whichever comes first) it releases both and never lights again.
//
// The corona data is drawn through one pooled corona of the corona system, held only while the data is active:
// taken when it turns active, set from it every frame (hidden in a flicker's dark phase, and while its texture is
// not loaded), given back when the data goes and when the lamp is deleted.
//
// Messages from the host (records in GLYNT_LightRecords.h; the wrong size is refused with a report):
//   GLYNT_MSG_CLIENTCREATE (132 bytes)    explosion type, aim-assist zone, then the state
//   TEVRA_MSG_CLIENTUPDATE (120 bytes)    the state, checked against its time stamp
// Others go to the game static object, then the engine's.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Independent/Entity/Light/Tevra_ClientEntity_DestructibleLight.h"

struct GLYNT_Light_UpdateData;

class GLYNT_ClientEntity_DestructibleLight : public GLYNT_ClientEntity_StaticObject,
                                             public virtual Tevra_ClientEntity_DestructibleLight,
                                             public virtual Tevra_ClientEntity_StaticObject,
                                             public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    explicit GLYNT_ClientEntity_DestructibleLight(u16 uClassification = TevraEntityClass_DestructibleLight);
    ~GLYNT_ClientEntity_DestructibleLight() override;

    // The client creation hook's maker for GLYNT_MSG_CLIENTCREATE of classification 9 (another is refused with a
    // report and nothing made). The new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The engine lamp's frame, then the pooled corona follows the corona data.
    void Update() override;
    void SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) override
    {
        Tevra_ClientEntity_DestructibleLight::SetPosAndOri(xPosition, xOrientation);
    }
    bool ReadCreateData(Tevra_RecordReader& rxReader) override
    {
        return GLYNT_ClientEntity_StaticObject::ReadCreateData(rxReader);
    }
    // The photon goes, then the static object's destruction effects.
    void OnDestroyed() override;
    void ReplaceFromMessage(const Tevra_Message& rxMessage) override;

    // The lamp's state at a server time: the physical object's (unless replaced), the photon while the health is
    // above 0, the corona.
    void ApplyLightState(const GLYNT_Light_UpdateData& xData, f32 fTime);

    // The pooled corona drawing the lamp's corona, or -1.
    s32 GetCoronaHandle() const { return m_iCoronaHandle; }

protected:
    // Takes, sets or gives back the pooled corona so that it shows what the corona data says.
    void UpdatePooledCorona();

private:
    s32 m_iCoronaHandle = -1;
};
