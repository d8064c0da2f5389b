#pragma once
// GLYNT_ClientEntity_Glass (classification 6): the client half of the game's pane: the engine's client glass (the
// pane, its drawing, line test and shattering) on the game's client static object. The glass messages (9, 52, 53,
// 54) go to the engine glass; the rest to the static object. A pane shatters only through the glass's own
// messages: the reaction to the health reaching 0 does nothing here.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"

class GLYNT_ClientEntity_Glass : public GLYNT_ClientEntity_StaticObject,
                                 public virtual Tevra_ClientEntity_Glass,
                                 public virtual Tevra_ClientEntity_StaticObject,
                                 public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    GLYNT_ClientEntity_Glass();

    // The untargeted-message hook's maker: message 54 for a pane without a client half builds one, which copies
    // the pane from this machine's server half. False for any other message (nothing made).
    static bool CreateFromCopyMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool ReadCreateData(Tevra_RecordReader& rxReader) override { return Tevra_ClientEntity_Glass::ReadCreateData(rxReader); }
    void Render() override { Tevra_ClientEntity_Glass::Render(); }
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override
    {
        return Tevra_ClientEntity_Glass::TestLineOfSight(xQuery, rxResult);
    }
    void OnDestroyed() override {}
};
