#pragma once
// The device layer: the one device (D3DDevice) with its back buffer, made on the main window at start-up and
// released at shut-down; each frame's scene; the default states; the default white texture; the copy of the back
// buffer that post effects read; the 2D quad batches; the viewports of the full screen and of the current camera.
//
// A change of the back buffer's size (a new video mode) goes through ResetDevice, which has every owner of
// resources tied to the back buffer release them first and make them again after, in a fixed order: the quad
// buffers, the back-buffer copy, the render-target pool (its lost callbacks run after its targets are released
// and its reset callbacks after they are made again). Textures and shaders live on.
//
// With no device every call that would draw does nothing.

#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Quad2D;

class Tevra_Direct3D
{
public:
    static constexpr u32 NUM_BATCHES = 8;
    static constexpr u32 BATCH_VERTICES = 1024;  // 256 quads
    static constexpr u32 QUAD_VERTEX_BYTES = 28; // x, y, z, rhw, ARGB colour, u, v
    static constexpr u32 QUAD_FVF = Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
    static constexpr f32 QUAD_RHW = 1000.0f;
    static constexpr u32 DEFAULT_TEXTURE_SIZE = 4;

    // The device everything is drawn through; null while there is none.
    static Tevra_Direct3D_Device* D3DDevice;

    // Makes the OpenGL device on the main window at the screen's size (Tevra_VirtualScreen). False, with the
    // reason reported and kept (GetCreateFailure), when there is no window or no OpenGL 3.3 context.
    static bool CreateDevice();
    // The same steps on a device made elsewhere, which stays the caller's.
    static bool CreateDeviceOn(Tevra_Direct3D_Device* pxDevice);
    static void ReleaseDevice();
    static const char* GetCreateFailure();
    // True from CreateDevice until ReleaseDevice.
    static bool IsFullScreen();

    // Releases what belongs to the back buffer, gives it the size in the settings (with bChangeMode), and makes
    // it all again. A size the device cannot take falls back to the video mode nearest 640 x 480, or keeps the
    // old size when there is no such mode; either way the answer is false.
    static bool ResetDevice(bool bChangeMode);
    static bool SetVideoMode(s32 iWidth, s32 iHeight);
    // SetVideoMode, then the screen takes the back buffer's size and the window's client area follows it.
    static bool ChangeVideoMode(s32 iWidth, s32 iHeight);
    static u32 GetBackBufferWidth();
    static u32 GetBackBufferHeight();

    // The display's 32-bit modes.
    struct VideoMode
    {
        u32 uWidth;
        u32 uHeight;
        u32 uRefreshRate;
        eTevra_D3DFormat eFormat;
    };
    static u32 GetAdapterModeCount();
    // A mode by index; an index past the count is reported and answers a zero mode.
    static VideoMode GetVideoMode(u32 uMode);
    // The index of the mode nearest 640 x 480 (the first of equals), or uCount when there is none.
    static u32 ChooseFallbackMode(const VideoMode* pxModes, u32 uCount);

    // Frame.
    static void BeginScene();
    static void EndScene();
    static bool IsInScene();
    // Depth to 1 and stencil to 0; colour to black too on the first clear of a frame.
    static void ClearBuffers();
    static void SetWireframeView(bool bOn);
    static void SetupDefaultStates();
    static void SetFullScreenViewport();
    // The current camera's viewport, view and projection (see the source for the matrices).
    static void SetCameraViewport();
    // The same with the depth range given (0..1 above): 1..1 puts everything drawn on the far plane.
    static void SetCameraViewport(f32 fMinZ, f32 fMaxZ);
    // The D3D-convention matrices SetCameraViewport gives the device, for the current camera.
    static Tevra_D3DMatrix BuildViewMatrix();
    static Tevra_D3DMatrix BuildProjectionMatrix();
    // The current camera's viewport in pixels, as SetCameraViewport sets it.
    static Tevra_D3DViewport BuildCameraViewport(f32 fMinZ = 0.0f, f32 fMaxZ = 1.0f);
    // Where a solid of eight corners (world space; corners whose indices differ in one bit share an edge) shows in
    // the current camera's viewport: the pixels holding it (rows from the top), widened by fMargin and held to the
    // viewport. Edges that cross the camera's near plane are cut there. False when none of it lies in front of the
    // camera or none of it shows.
    static bool FindScreenRectangle(const f32 (&aafCorners)[8][3], f32 fMargin, Tevra_D3DViewport& rxRectangle);

    static Tevra_D3DHandle GetDefaultTexture();

    // The copy of the back buffer for post effects: Capture copies it; HasCaptureTexture says a copy was made
    // this pass (cleared at each scene's start and by ClearPassState); IsBackBufferCaptured says there is no
    // valid copy (true before the first and while one fails).
    static bool CaptureBackBuffer();
    static Tevra_D3DHandle GetCaptureTexture();
    static bool HasCaptureTexture();
    static bool IsBackBufferCaptured();
    static void ClearPassState();

    // The quad batches: eight, keyed by texture and blend preset.
    static void AddQuadToBatch(const Tevra_Quad2D& rxQuad);
    // While a sink is set it takes every quad in place of the batches (a tool or test that looks at the quads
    // without a device); null goes back to the batches.
    using QuadSink = void (*)(const Tevra_Quad2D& rxQuad, void* pUser);
    static void SetQuadSink(QuadSink pfnSink, void* pUser);
    static void FlushPrimitiveBatches();
    static void DrawBatch(u32 uBatch);
    static bool CreateQuadBuffers();
    static void ReleaseQuadBuffers();
    static u32 GetBatchVertexCount(u32 uBatch);

    // Callbacks run when the back buffer's resources are released and after they are made again, for owners
    // of such resources outside the pool (Tevra_Direct3D_RenderTargetManager keeps and runs them). Adding appends
    // each to its list; removing takes out the first of each found.
    using DeviceCallback = void (*)();
    static void AddDeviceCallbacks(DeviceCallback pfnLost, DeviceCallback pfnReset);
    static void RemoveDeviceCallbacks(DeviceCallback pfnLost, DeviceCallback pfnReset);
};

// The short form of the device for the renderers' sources: Device()->... (null while there is none).
namespace Tevra_Direct3D_Current
{
inline Tevra_Direct3D_Device* Device()
{
    return Tevra_Direct3D::D3DDevice;
}
} // namespace Tevra_Direct3D_Current
