#pragma once
// Full-screen post-effect templates: a level carries any number, each an ordered chain of components
// (brightness and contrast, blur, bloom, gamma, tint, noise...) drawn one after another over the finished view.
// At most one is active; the host chooses it with engine message 33 (u32 template ID, 0 for none), and the
// special effects' render step draws it once a frame. A component is drawn only when its enable mask has the
// running platform's bit (bit 0 on the PC).
//
// The FSX2 chunk (Tevra_Chunk_FSFX) holds one template; each component block there is:
//   u32 type, u32 version, u32 size (of the payload after the mask), u32 enable mask, then size bytes.
// A block of an unknown type or of a version its class does not read is skipped by its size; a payload read to
// another length than its size is reported, and reading goes on at the block's end.

#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;

class Tevra_FSFX_Component
{
public:
    enum eType : u32
    {
        TYPE_TEST = 0,
        TYPE_BRIGHTNESS_AND_CONTRAST = 1,
        TYPE_NOISE = 2,
        TYPE_GAUSSIAN_BLUR = 3,
        TYPE_RADIAL_BLUR = 4,
        TYPE_DEPTH_OF_FIELD = 5,
        TYPE_BLOOM = 6,
        TYPE_GAMMA = 7,
        TYPE_RGB_GAMMA = 8,
        TYPE_DESATURATE_AND_TINT = 9,
        NUM_TYPES = 10,
    };
    static constexpr u32 DEFAULT_ENABLE_MASK = 63;

    virtual ~Tevra_FSFX_Component() = default;
    virtual Tevra_FSFX_Component* Clone() const = 0;
    virtual void Render() = 0;
    virtual eType GetType() const = 0;
    // The block after its type word; false when the block runs past what the reader holds.
    bool Deserialize(Tevra_RecordReader& rxReader);
    virtual bool HasTexture() const { return false; }
    virtual s32 GetTexture() const { return -2; }
    // The data version this build writes; ReadsVersion also accepts older ones some classes read.
    virtual u32 GetVersion() const = 0;

    // A new default component of the type, or none for a type without one (reported).
    static Tevra_FSFX_Component* CreateOfType(u32 uType);

    u32 m_uEnableMask = DEFAULT_ENABLE_MASK;
    Tevra_FSFX_Component* m_pxNext = nullptr; // the template's chain

protected:
    virtual bool ReadsVersion(u32 uVersion) const { return uVersion == GetVersion(); }
    virtual void ReadPayload(Tevra_RecordReader& rxReader, u32 uVersion) = 0;
    virtual void AfterRead() {}
    virtual const char* GetClassName() const = 0;
};

class Tevra_FSFX_Template
{
public:
    Tevra_FSFX_Template() = default;
    ~Tevra_FSFX_Template();
    Tevra_FSFX_Template(const Tevra_FSFX_Template&) = delete;
    Tevra_FSFX_Template& operator=(const Tevra_FSFX_Template&) = delete;

    // The template from a reader over the chunk's body; false when it runs past the body (what was read stays).
    bool Deserialize(Tevra_RecordReader& rxReader);
    void DeleteComponents();
    // Each component whose mask has the platform's bit, in order.
    void Render();

    u32 m_uID = 0;
    Tevra_FSFX_Component* m_pxFirst = nullptr;
    Tevra_FSFX_Template* m_pxNext = nullptr; // the system's list
};

class Tevra_FSFX_System
{
public:
    static constexpr u32 MESSAGE_BYTES = 4;

    static void Initialise();
    static void Shutdown();
    static void Reset();
    // Null (reported) before Initialise.
    static Tevra_FSFX_System* GetInstance();

    // Reads a template and appends it to the list.
    Tevra_FSFX_Template* AddTemplate(Tevra_RecordReader& rxReader);
    // The first template loaded with the ID, or none.
    Tevra_FSFX_Template* FindTemplate(u32 uID) const;
    Tevra_FSFX_Template* FindTemplateByName(const char* pcName) const;
    void SetActiveTemplate(Tevra_FSFX_Template* pxTemplate) { m_pxActive = pxTemplate; }
    Tevra_FSFX_Template* GetActiveTemplate() const { return m_pxActive; }
    Tevra_FSFX_Template* GetFirstTemplate() const { return m_pxFirst; }
    // The active template, through the instance (the special effects' render step).
    static void Render();

    // Engine message 33 from the host: the template with the ID becomes active (none for 0 or an unknown ID).
    // A client's message is refused by the sender check.
    static bool HandleSetTemplateMessage(class Tevra_Message* pxMessage);
    // The host's message to every client (and the host's own choice).
    static void SendSetTemplate(u32 uID);

private:
    void DeleteTemplates();

    Tevra_FSFX_Template* m_pxFirst = nullptr;
    Tevra_FSFX_Template* m_pxLast = nullptr;
    Tevra_FSFX_Template* m_pxActive = nullptr;
};
