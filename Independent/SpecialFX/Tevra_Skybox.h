#pragma once
// The level's sky: a textured cube of half-size 1000 centred on each camera and turned about the y axis, tinted
// by the sky colour and blended towards the fog, then the sky objects (shapes or animated skins placed relative to
// the camera). Everything comes from the level's SKYB chunk (Tevra_Chunk_Skybox); the game's render step draws it
// first in every view, before the level.
//
// Name slots 0..5 are the cube's faces: 0 the +y face (below: y points down), 1 -z, 2 +z, 3 +x, 4 -x, 5 -y
// (above). Slots 6 and 7 are two further layers: loaded, never drawn, emptied after loading when the extra-layers
// flag is off. Mirror flag A shows slot 1's texture on face 2 flipped in v; B shows slot 3's on face 4.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_ShapeInstance;
class Tevra_String;

class Tevra_Skybox
{
public:
    static constexpr u32 NUM_SLOTS = 8;
    static constexpr u32 NUM_FACES = 6;
    static constexpr u32 OBJECT_FLAG_ALTERNATE_RENDER = 0x1; // render flags 0xC3 in place of 0x43

    // The cube: its corners in units of the half-size, each face's four corners (a fan of two triangles) and the
    // texture coordinates of a face's four corners in that order. Whoever paints a face maps its texels through
    // these.
    static constexpr f32 CORNERS[8][3] = {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1},
                                          {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}};
    static constexpr u32 FACE_CORNERS[NUM_FACES][4] = {{1, 0, 3, 2}, {0, 4, 7, 3}, {2, 6, 5, 1},
                                                       {3, 7, 6, 2}, {1, 5, 4, 0}, {4, 5, 6, 7}};
    static constexpr f32 FACE_UV[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};

    // One sky object: placed at the camera's position plus the offset, every frame.
    struct Object
    {
        Tevra_Vector_3 m_xOffset;
        Tevra_Matrix m_xOrientation;
        u32 m_uShapeID = 0; // the skin when animated
        u32 m_uAnimationID = 0;
        u32 m_uAnimationWord = 0;
        u32 m_uFlags = 0;
        Tevra_ShapeInstance* m_pxInstance = nullptr; // made on the first draw, owned
        Object* m_pxNext = nullptr;
    };

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // Each marks the sky dirty (its textures are asked for again at the next draw).
    static void SetLayerName(const char* pcName, u32 uSlot);
    static void SetSkyColour(f32 fRed, f32 fGreen, f32 fBlue);
    static void SetRotation(f32 fRadians);
    static void SetMirrorA(bool bMirror);
    static void SetMirrorB(bool bMirror);
    // These two leave the dirty flag as it is; the object colour also recolours every object already drawn.
    static void SetObjectColour(f32 fRed, f32 fGreen, f32 fBlue);
    static void SetExtraLayersEnabled(bool bEnabled);
    // Takes the object (newest first).
    static void AddObject(Object* pxObject);

    static const char* GetLayerName(u32 uSlot);
    static Tevra_Vector_3 GetSkyColour();
    static Tevra_Vector_3 GetObjectColour();
    static f32 GetRotation();
    static bool GetMirrorA();
    static bool GetMirrorB();
    static bool AreExtraLayersEnabled();
    static bool IsDirty();
    static const Object* GetFirstObject();

    // First of the world, in every view pass: a sky with objects, whose objects stand before its box and behind the
    // level. A sky of the box alone waits for RenderBehindLevel.
    static void Render();
    // After the level's solid geometry: the box alone on the far plane, so that only the sky that shows is drawn.
    static void RenderBehindLevel();

    // The colour byte of a sky object's instance from a 0..255 object colour: half of it, rounded to even.
    static u8 ObjectColourByte(f32 fValue);
};
