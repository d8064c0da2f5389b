#pragma once
// GLYNT_ClientEntity_AdvancedLight (classification 17): the client half of an advanced lamp. The engine's advanced
// light animates it each frame (flicker, colour and range cycles, following); the game lamp under it keeps the
// photon while the health is above 0.
//
// Messages from the host (records in GLYNT_LightRecords.h; the wrong size is refused with a report):
//   TEVRA_MSG_ADVANCEDLIGHT_CREATE (268 bytes)   the lamp and its animation's parameters
//   TEVRA_MSG_CLIENTUPDATE (124 bytes)           the state: range and colour only while their cycles are idle, so
//                                                that an update never overrides a running cycle; the on switch
// Others go to the game lamp.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_DestructibleLight.h"
#include "Independent/Entity/Light/Tevra_ClientEntity_AdvancedLight.h"

class GLYNT_ClientEntity_AdvancedLight : public GLYNT_ClientEntity_DestructibleLight,
                                         public virtual Tevra_ClientEntity_AdvancedLight,
                                         public virtual Tevra_ClientEntity_DestructibleLight,
                                         public virtual Tevra_ClientEntity_StaticObject,
                                         public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    GLYNT_ClientEntity_AdvancedLight();

    // The client creation hook's maker for message 57 of classification 17 (another is refused with a report and
    // nothing made). The new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The animation, then the lamp's (the photon and corona released at zero health).
    void Update() override;
    void SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) override
    {
        Tevra_ClientEntity_DestructibleLight::SetPosAndOri(xPosition, xOrientation);
    }
    f32* GetMessageTimeStamp(u16 uMessageId) override;
};
