#pragma once
// Placed botanicals: one record per plant of the level, in file order, naming its template by key. An instance
// of an older file carries no module (and a file may name one the level does not have); it takes the module that
// holds its position when it is first drawn, so that every loaded instance can be drawn whatever version its
// chunk was written in.

#include "Independent/Core/Tevra_LinkList.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_ShapeInstance;

struct Tevra_Botanicals_Instance
{
    static constexpr u32 FLAG_NOT_LOADED = 0x1;

    Tevra_Matrix m_xRotation;
    Tevra_Vector_3 m_xPos;
    f32 m_fScale = 1.0f;
    u32 m_uTemplateKey = 0;
    u32 m_uFlags = 0;
    s32 m_iModuleIndex = -1;
    s32 m_iTemplateIndex = -1;
    // Made on the first draw through the shape path; owned.
    Tevra_ShapeInstance* m_pxShapeInstance = nullptr;
};

class Tevra_Botanicals_InstanceManager
{
public:
    using InstanceList = Tevra_LinkList<Tevra_Botanicals_Instance*>;

    static void Initialise();
    // Each instance's shape instance, then the records, then the list.
    static void DestroyAllInstances();
    // Appends a copy (without shape instance); false when it could not be stored.
    static bool AddInstance(const Tevra_Botanicals_Instance& xInstance);
    static u32 GetInstanceCount();
    static const InstanceList& GetInstanceList();

    // The shape path for the current camera: every instance of a kind-1 template with a shape, in a module the
    // camera sees, drawn as a shape instance made on its first draw.
    static void RenderShapes();
};
