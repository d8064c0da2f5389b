#pragma once
// One loaded UI layout: its own copy of the compiled blob, the element tree built from it (under the document
// root, the first node named "UIElement" is the layout's root element) and the name the root gives it, by which
// the UI system keeps it in a slot. A blob that is empty or refused builds a layout without elements: it draws
// nothing and finds nothing.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_UI_Element;
class Tevra_UI_FrameImage;
class Tevra_UI_Gauge;
class Tevra_UI_Group;
class Tevra_UI_Image;
class Tevra_UI_RotScaleImage;
class Tevra_UI_TextElement;

class Tevra_UI_Layout
{
public:
    // Builds a layout from a compiled blob (copied). Null only when memory runs out.
    static Tevra_UI_Layout* Build(const u8* pucData, u32 uSize);
    ~Tevra_UI_Layout();
    Tevra_UI_Layout(const Tevra_UI_Layout&) = delete;
    Tevra_UI_Layout& operator=(const Tevra_UI_Layout&) = delete;

    // Draws the tree at the layout-wide alpha (depth-first; an invisible element hides its children).
    void Draw(f32 fAlpha);

    // Depth-first from the first child of pxUnder (when it has children), else from the root.
    Tevra_UI_Element* FindElement(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_Element* FindElementByHash(u32 uHash, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_Group* FindGroup(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_Image* FindImage(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_RotScaleImage* FindRotScaleImage(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_Gauge* FindGauge(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_FrameImage* FindFrame(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;
    Tevra_UI_TextElement* FindText(const char* pcName, Tevra_UI_Element* pxUnder = nullptr) const;

    const char* GetName() const { return m_xName.GetTextOrEmpty(); }
    u32 GetNameHash() const { return m_uNameHash; }
    Tevra_UI_Element* GetRoot() const { return m_pxRoot; }
    f32 GetAlpha() const { return m_fAlpha; }
    u32 GetElementCount() const { return m_uElementCount; }
    u32 GetElementBytes() const { return m_uElementBytes; }
    bool IsFrontEnd() const { return m_bFrontEnd; }
    // True when the blob had the magic but failed its checks.
    bool WasRefused() const { return m_bRefused; }
    f32 GetScaleX() const;
    f32 GetScaleY() const;

    // For the root element as it reads itself, and for each element made.
    void SetName(const char* pcName);
    void CountElement();

private:
    Tevra_UI_Layout() = default;

    Tevra_String m_xName;
    u32 m_uNameHash = 0;
    Tevra_UI_Element* m_pxRoot = nullptr;
    f32 m_fAlpha = 1.0f;
    u8* m_pucData = nullptr;
    u32 m_uSize = 0;
    u32 m_uElementCount = 0;
    u32 m_uElementBytes = 0;
    bool m_bFrontEnd = false;
    bool m_bRefused = false;
};
