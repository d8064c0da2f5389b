#pragma once
// GLYNT_ClientEntity_Switch (classification 23): the client half of the game's switch. It plays sound 0 when the
// use timer it is told drops (the switch fired since the last record; two firings between records sound once)
// and sound 1 with every record that carries the "fired while disabled" flag. Creation plays nothing.
//
// Messages from the host (records in GLYNT_SwitchRecords.h; the wrong size is refused with a report):
//   TEVRA_MSG_CLIENTUPDATE (72 bytes)    the state, checked against its time stamp
//   TEVRA_MSG_SWITCH_CREATE (92 bytes)   the create record
// Others go to the game static object, then the engine's.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Switch.h"

class GLYNT_ClientEntity_Switch : public GLYNT_ClientEntity_StaticObject,
                                  public virtual Tevra_ClientEntity_Switch,
                                  public virtual Tevra_ClientEntity_StaticObject,
                                  public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    GLYNT_ClientEntity_Switch();

    // The client creation hook's maker for TEVRA_MSG_SWITCH_CREATE of classification 23 (another is refused with
    // a report and nothing made). The new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool ReadCreateData(Tevra_RecordReader& rxReader) override
    {
        return GLYNT_ClientEntity_StaticObject::ReadCreateData(rxReader);
    }
    f32* GetMessageTimeStamp(u16 uMessageId) override;
};
