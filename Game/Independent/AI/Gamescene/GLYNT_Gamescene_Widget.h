#pragma once
// GLYNT_Gamescene_Widget: the common base of the scripted-scene widgets, the level editor's server-only entities
// that say where scripted NPCs start, stand and walk, which squads they form and what they aim at. Widgets have no
// client half, are never drawn and send no client updates.
//
// Create data (level record and saved state alike): 32-bit little-endian words, each class's part after its
// base's part, each part opening with its own version word. The widget part (version 0): version, then the
// position x, y, z. A reader that cannot take its part (a newer version, a count beyond the record's bytes, a
// GUID already in use) reports it and gives the record up; the maker then returns none and the level loads on.
//
// Every widget is listed by GUID in the widget registry for as long as it lives; the kinds add their own
// registries (navigation widgets, shot targets, squad managers, attractors).
//
// A kind's maker constructs it (the server half is a virtual base: the concrete kind's constructor names it with
// the record's GUID and the kind's classification), then chains the readers of its bases' parts and its own
// (ReadWidgetPart, ReadGroupPart or ReadNavWidgetPart, ...), and ends with FinishMaking.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_Chunk_Stream;

class GLYNT_Gamescene_Widget : public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 VERSION = 0;
    static constexpr u32 PART_BYTES = 16;
    static constexpr u32 LOG2_BUCKETS = 5;

    ~GLYNT_Gamescene_Widget() override;

    // Widgets hold no client half: nothing to send.
    void SendClientUpdate() override {}
    bool UsesChunkBuffer() const override { return true; }
    // The create data in the newest version of every part, with the current values: each kind adds its part.
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // The saved state comes back through the makers; nothing is read here.
    void ReadChunkBuffer(Tevra_Chunk_Stream& /*rxCursor*/) override {}

    // Runs once after a level's entities have been loaded and after a checkpoint has been restored, when every
    // widget exists. Nothing by default.
    virtual void PostLoadInitialise() {}

    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }

    // The live widget with the GUID, or none (999 and widgets pending destruction give none).
    static GLYNT_Gamescene_Widget* FindEntity(Tevra_Guid uGuid);
    // PostLoadInitialise of every live widget.
    static void PostLoadInitialiseAll();
    static Tevra_HashedList<GLYNT_Gamescene_Widget>& GetList() { return s_xWidgetList; }

protected:
    // Lists the widget; its create data follows through the readers.
    explicit GLYNT_Gamescene_Widget(Tevra_Guid uGuid);

    // Whether a widget of a level record or a save may take the GUID: none may list it already (a level file that
    // names a GUID twice is refused with a report and the record given up).
    static bool CheckGuidFree(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // The maker's last step: the widget when its record was read whole, else the record is reported and the
    // widget destroyed (none).
    static Tevra_Entity_Server* FinishMaking(GLYNT_Gamescene_Widget* pxWidget, Tevra_Chunk_Stream& rxRecord);

    // The widget part; false when the record was given up.
    bool ReadWidgetPart(Tevra_Chunk_Stream& rxRecord);

    // Lists a widget in one of the registries, which is made on first use and gives its storage back when it
    // empties (between levels the registries hold nothing). A widget pending destruction that still holds the
    // GUID leaves the registry to the new one; a live one keeps it, and the new widget is not listed (false).
    template <class T> static bool List(Tevra_HashedList<T>& rxList, u32 uLog2Buckets, T* pxWidget)
    {
        if (rxList.GetBucketCount() == 0)
            rxList.Initialise(uLog2Buckets);
        const Tevra_Guid uGuid = pxWidget->GetGuid();
        if (rxList.FindObject(uGuid, true))
            return false;
        while (T* pxGoing = rxList.FindObject(uGuid))
            rxList.Remove(pxGoing);
        return rxList.Add(pxWidget) != nullptr;
    }
    template <class T> static void Unlist(Tevra_HashedList<T>& rxList, T* pxWidget)
    {
        rxList.Remove(pxWidget, false);
        if (rxList.GetCount() == 0)
            rxList.Shutdown();
    }

    // Widgets live on the host and have no client half: no other machine has a message for one. True when the
    // message is another machine's, which is then refused with the rate-limited report of remote input.
    static bool IsPeerMessage(const Tevra_Message& rxMessage);

    Tevra_Vector_3 m_xPosition;

private:
    static Tevra_HashedList<GLYNT_Gamescene_Widget> s_xWidgetList;
    bool m_bListed = false;
};
