/*
 * Keeps the state of the one sky and decides which of two draws shows it. Setting the box's names,
 * colour, rotation or mirror flags raises a shared dirty flag; the next draw has
 * Tevra_Platform_Skybox load the textures and lowers it. The sky objects hang in a linked list
 * owned here, and whether that list is empty picks the draw: Render works only with objects,
 * RenderBehindLevel only without, so a frame that calls both gets one box.
 */
#include "Independent/SpecialFX/Tevra_Skybox.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/SpecialFX/Tevra_Chunk_Skybox.h"
#include "Independent/SpecialFX/Tevra_Platform_Skybox.h"

#include <cmath>

namespace
{
// The two sets differ only in bit 0x80, clear in 0x43 and set in 0xC3.
constexpr u32 RENDER_FLAGS = 0x43;
constexpr u32 RENDER_FLAGS_ALTERNATE = 0xC3;

Tevra_String s_axNames[Tevra_Skybox::NUM_SLOTS];
Tevra_Vector_3 s_xSkyColour(40.0f, 40.0f, 40.0f);
Tevra_Vector_3 s_xObjectColour(255.0f, 255.0f, 255.0f);
f32 s_fRotation = 0.0f;
bool s_bExtraLayers = true;
bool s_bMirrorA = false;
bool s_bMirrorB = false;
bool s_bDirty = true;
Tevra_Skybox::Object* s_pxObjects = nullptr;

void ColourInstance(Tevra_ShapeInstance& rxInstance)
{
    rxInstance.SetColour(Tevra_Skybox::ObjectColourByte(s_xObjectColour.x),
                         Tevra_Skybox::ObjectColourByte(s_xObjectColour.y),
                         Tevra_Skybox::ObjectColourByte(s_xObjectColour.z), 255);
}

void DeleteObjects()
{
    while (s_pxObjects)
    {
        // The next pointer is read before the node that holds it is deleted.
        Tevra_Skybox::Object* pxNext = s_pxObjects->m_pxNext;
        TEVRA_DELETE(s_pxObjects->m_pxInstance);
        TEVRA_DELETE(s_pxObjects);
        s_pxObjects = pxNext;
    }
}

void EmptyNames()
{
    for (Tevra_String& rxName : s_axNames)
        rxName.Clear();
}

// The instance is made on the first draw and kept. If it cannot be made the object is skipped for
// this draw and tried again at the next, because the pointer stays null.
void DrawObject(Tevra_Skybox::Object& rxObject)
{
    if (!rxObject.m_pxInstance)
    {
        rxObject.m_pxInstance = TEVRA_NEW Tevra_ShapeInstance();
        if (!rxObject.m_pxInstance)
            return;
        if (rxObject.m_uAnimationID != 0)
            rxObject.m_pxInstance->SetSkinAndAnimation(rxObject.m_uShapeID, rxObject.m_uAnimationID,
                                                       rxObject.m_uAnimationWord, 0.0f);
        else
            rxObject.m_pxInstance->SetShape(rxObject.m_uShapeID);
        // Shape, animation and flags are read only while the instance is being made, so changing
        // them in the object afterwards has no effect on an instance that exists.
        rxObject.m_pxInstance->m_uFlags =
            (rxObject.m_uFlags & Tevra_Skybox::OBJECT_FLAG_ALTERNATE_RENDER) ? RENDER_FLAGS_ALTERNATE : RENDER_FLAGS;
        ColourInstance(*rxObject.m_pxInstance);
    }
    // Set on every draw because the camera moves. The offset is added in world axes and does not
    // turn with the camera.
    rxObject.m_pxInstance->SetTransform(Tevra_Camera::GetCurrent().m_xPosition + rxObject.m_xOffset,
                                        rxObject.m_xOrientation);
    rxObject.m_pxInstance->Render(0);
}
} // namespace

u8 Tevra_Skybox::ObjectColourByte(f32 fValue)
{
    // With the default rounding mode ties go to the even number: 255 gives 127.5 and so 128, while
    // 5 gives 2.5 and so 2.
    const f32 fHalf = std::nearbyint(fValue * 0.5f);
    // Written as a negated test so that a NaN also ends up as 0, along with zero and negative
    // values, and never reaches the cast.
    if (!(fHalf > 0.0f))
        return 0;
    return fHalf >= 255.0f ? 255 : static_cast<u8>(fHalf);
}

void Tevra_Skybox::Initialise()
{
    s_xSkyColour = Tevra_Vector_3(40.0f, 40.0f, 40.0f);
    s_xObjectColour = Tevra_Vector_3(255.0f, 255.0f, 255.0f);
    s_fRotation = 0.0f;
    s_bExtraLayers = true;
    s_bMirrorA = false;
    s_bMirrorB = false;
    EmptyNames();
    DeleteObjects();
    Tevra_Platform_Skybox::Release();
    s_bDirty = true;
    Tevra_Chunk_Skybox::RegisterChunkReader();
}

// Drops names, objects and textures but keeps the colours, rotation, mirror flags and extra-layers
// flag; only Initialise puts those back to their defaults.
void Tevra_Skybox::Reset()
{
    EmptyNames();
    DeleteObjects();
    Tevra_Platform_Skybox::Release();
    s_bDirty = true;
}

void Tevra_Skybox::Shutdown()
{
    Reset();
}

void Tevra_Skybox::SetLayerName(const char* pcName, u32 uSlot)
{
    if (uSlot >= NUM_SLOTS)
        return;
    if (s_axNames[uSlot].GetText() != pcName)
        s_axNames[uSlot] = pcName ? pcName : "";
    s_bDirty = true;
}

void Tevra_Skybox::SetSkyColour(f32 fRed, f32 fGreen, f32 fBlue)
{
    s_xSkyColour = Tevra_Vector_3(fRed, fGreen, fBlue);
    s_bDirty = true;
}

void Tevra_Skybox::SetRotation(f32 fRadians)
{
    s_fRotation = fRadians;
    s_bDirty = true;
}

void Tevra_Skybox::SetMirrorA(bool bMirror)
{
    s_bMirrorA = bMirror;
    s_bDirty = true;
}

void Tevra_Skybox::SetMirrorB(bool bMirror)
{
    s_bMirrorB = bMirror;
    s_bDirty = true;
}

void Tevra_Skybox::SetObjectColour(f32 fRed, f32 fGreen, f32 fBlue)
{
    s_xObjectColour = Tevra_Vector_3(fRed, fGreen, fBlue);
    for (Object* pxObject = s_pxObjects; pxObject; pxObject = pxObject->m_pxNext)
        if (pxObject->m_pxInstance)
            ColourInstance(*pxObject->m_pxInstance);
}

void Tevra_Skybox::SetExtraLayersEnabled(bool bEnabled)
{
    s_bExtraLayers = bEnabled;
}

// The list takes ownership and DeleteObjects frees the object with TEVRA_DELETE, so it must be
// allocated to match. Adding an object that is already in the list would link it into a loop that
// the list walks could not leave.
void Tevra_Skybox::AddObject(Object* pxObject)
{
    if (!pxObject)
        return;
    pxObject->m_pxNext = s_pxObjects;
    s_pxObjects = pxObject;
}

const char* Tevra_Skybox::GetLayerName(u32 uSlot)
{
    return uSlot < NUM_SLOTS ? s_axNames[uSlot].GetTextOrEmpty() : "";
}

Tevra_Vector_3 Tevra_Skybox::GetSkyColour()
{
    return s_xSkyColour;
}

Tevra_Vector_3 Tevra_Skybox::GetObjectColour()
{
    return s_xObjectColour;
}

f32 Tevra_Skybox::GetRotation()
{
    return s_fRotation;
}

bool Tevra_Skybox::GetMirrorA()
{
    return s_bMirrorA;
}

bool Tevra_Skybox::GetMirrorB()
{
    return s_bMirrorB;
}

bool Tevra_Skybox::AreExtraLayersEnabled()
{
    return s_bExtraLayers;
}

bool Tevra_Skybox::IsDirty()
{
    return s_bDirty;
}

const Tevra_Skybox::Object* Tevra_Skybox::GetFirstObject()
{
    return s_pxObjects;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Skybox::Render
//   The sky objects take exactly the fog's sky blend factor as their fog: the fog's end is put at 0 and its
//   maximum at that factor for their draw, and all four fog values are put back after.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Skybox::Render()
{
    if (!s_pxObjects)
        return;
    if (s_bDirty)
    {
        Tevra_Platform_Skybox::LoadTextures();
        s_bDirty = false;
    }
    Tevra_Platform_Skybox::RenderBox(false);
    // The fog state is shared with the rest of the frame, so it is read before the changes below.
    // With fog off nothing is changed and nothing needs putting back.
    const bool bFog = Tevra_Fog::IsFogEnabled();
    const f32 fEnd = Tevra_Fog::GetFogEnd();
    const f32 fMaximum = Tevra_Fog::GetFogMaximum();
    const bool bGraph = Tevra_Fog::IsUsingFogGraph();
    if (bFog)
    {
        Tevra_Fog::SetFogEnabled(true);
        Tevra_Fog::SetUseFogGraph(false);
        Tevra_Fog::SetFogEnd(0.0f);
        Tevra_Fog::SetFogMaximum(Tevra_Fog::GetBlendFactor());
    }
    for (Object* pxObject = s_pxObjects; pxObject; pxObject = pxObject->m_pxNext)
        DrawObject(*pxObject);
    if (bFog)
    {
        Tevra_Fog::SetFogEnd(fEnd);
        Tevra_Fog::SetFogMaximum(fMaximum);
        Tevra_Fog::SetFogEnabled(bFog);
        Tevra_Fog::SetUseFogGraph(bGraph);
    }
}

void Tevra_Skybox::RenderBehindLevel()
{
    // A sky with objects has already had its box drawn by Render.
    if (s_pxObjects)
        return;
    if (s_bDirty)
    {
        Tevra_Platform_Skybox::LoadTextures();
        s_bDirty = false;
    }
    Tevra_Platform_Skybox::RenderBox(true);
}
