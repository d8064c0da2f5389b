#pragma once
// A list of shape keys kept for the editing tools; nothing at run time adds to it. Its Initialise is the
// botanicals' start-up: it empties the templates and instances too.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Botanicals_ShapeManager
{
public:
    static void Initialise();
    static void AddShape(u32 uKey);
    // The first stored key equal to uKey; null for none.
    static u32* FindShape(u32 uKey);
    // Unlinks and frees the last node holding this key pointer.
    static void RemoveShape(u32* puKey);
    static void DestroyAllShapes();
    static u32 GetShapeCount();
};
