// CRenderer / CDX: the renderer interface the engine draws through, and its Direct3D-9-shaped device.
#pragma once

#include <cstdint>

#include "core/Types.h"
#include "d3d9/d3d9.h"
#include "win32/Win32Core.h"

class CLogfile;

// Texture ids: below 64000 an entry of the texture list; 64000 and above no texture.
constexpr unsigned TEXTURE_NONE = 64000;  // returned for a texture that could not be loaded
constexpr unsigned TEXTURE_CLEAR = 64001; // bound to clear a stage

// One entry of the texture list: 264 bytes, the texture pointer after the first 256.
struct T_TextureEntry {
    char Path[256];              // the path it was loaded from, the list's key
    IDirect3DTexture9* Texture;  // owned by the renderer
};
static_assert(sizeof(T_TextureEntry) == 264, "texture list records are 264 bytes");

struct T_Glyph {
    float U0, V0, U1, V1;  // texture coordinates of the left, top, right and bottom edges
    float Width, Height;   // unscaled size, virtual-screen units; both 0 for a code outside the font
};

struct T_Font {
    uint32_t Texture;    // texture id of the font image; set by the caller
    T_Glyph Glyph[256];  // indexed by character code; filled by Font_Create
};
static_assert(sizeof(T_Font) == 6148, "T_Font is 6148 bytes");

// A light of the indoor world, handed whole to Light_Set.
struct T_WorldLight {
    D3DLIGHT9 Light;
    uint32_t UserValue; // as read from the world file
    uint8_t UserFlag;   // as read from the world file
};
static_assert(sizeof(T_WorldLight) == 112, "T_WorldLight is 112 bytes");

constexpr unsigned RENDERER_MAX_DISPLAYMODES = 255;

class CRenderer {
public:
    CLogfile* Logfile = nullptr;        // set by the owner after opening its log; may stay null
    uint16_t ScreenWidth = 800;         // pixels of the chosen display mode
    uint16_t ScreenHeight = 600;
    float ViewWidth = 800.0f;           // virtual 2D screen, units; origin at the centre, y up
    float ViewHeight = 600.0f;
    D3DDISPLAYMODE DisplayModes[RENDERER_MAX_DISPLAYMODES] = {}; // filled by DisplayModes_Enum
    T_Matrix4x4 WorldMatrix = {};       // the transform World_Set set last
    T_TextureEntry* TextureList = nullptr; // indexed by texture id; moves when the list grows
    IDirect3DDevice9* D3DDevice = nullptr; // null until Device_Init
    uint32_t PolyCount = 0;             // triangles drawn this frame (Render_Begin zeroes it); D3DDevice users add theirs
    uint8_t StencilBits = 0;            // of the device's depth buffer (8 with D24S8); 0 without a device or stencil

    CRenderer();
    virtual ~CRenderer();

    // Loads an image (TGA, BMP, PNG) once per path (compared byte for byte) and returns its id;
    // TEXTURE_NONE and one log line for a file that is missing, damaged or truncated, a path of
    // 256 characters or more, or a texture the device refuses. value 0 (and the one-argument
    // form) gives a full mipmap chain, any other value one level only. Adding may move
    // TextureList: read the pointer afresh, never keep it across a load.
    unsigned Texture_AddToList(char* path);
    unsigned Texture_AddToList(char* path, unsigned long value);
    unsigned Texture_GetCount() const;

    static T_Matrix4x4 D3D2Matrix(D3DMATRIX m);
    static D3DMATRIX Matrix2D3D(T_Matrix4x4 m);

    virtual int Adapter_GetCount() = 0;
    // Text of under 256 bytes into out (which holds 256); false and empty text for an adapter out
    // of range or one that could not be asked.
    virtual bool Adapter_GetName(int adapter, char* out) = 0;
    virtual bool Adapter_GetDriver(int adapter, char* out) = 0;
    virtual bool Adapter_GetVersion(int adapter, char* out) = 0;
    virtual bool Adapter_GetBuild(int adapter, char* out) = 0;
    // Fills DisplayModes (sorted, without repeats; the rest zeroed) and returns the count; 0 for an
    // adapter out of range.
    virtual uint8_t DisplayModes_Enum(int adapter) = 0;
    // 0 samples always; 2 and more up to what the device's framebuffer takes.
    virtual bool Multisample_IsSupported(int adapter, uint32_t format, int samples) = 0;
    // A null window gives an off-screen device of the mode's size. samples above what the device
    // supports draw without multisampling (one log line). Sets ScreenWidth/ScreenHeight to the mode.
    // Every texture stage samples trilinearly (MIN, MAG and MIP filters LINEAR) over the device's
    // Direct3D 9 defaults (POINT / POINT / NONE); a caller that wants other filtering sets it itself.
    virtual bool Device_Init(HWND window, int adapter, D3DDISPLAYMODE mode, bool fullscreen, bool vsync,
                             uint8_t samples) = 0;
    virtual void Device_Release() = 0; // also releases every texture of the list
    // BeginScene, PolyCount = 0, and the clears RenderFlag 0 and 1 ask for; no other state changes.
    virtual void Render_Begin() = 0;
    virtual void Render_End() = 0; // EndScene and Present
    // 0 clear colour and 1 clear depth at Render_Begin, 2 depth test, 7 lighting, 8 multisampling.
    virtual void RenderFlag_Set(int flag, bool on) = 0;
    virtual void ClearColor_Set(int index, uint32_t argb) = 0; // index 0 only; others are ignored
    virtual void FillMode_Set(int mode) = 0; // 1 wireframe, 2 solid
    // 1 T_Vertex_PD, 3 T_Vertex_PNT1, 5 T_Vertex_PDT1, 6 T_Vertex_PNT2.
    virtual void VertexFormat_Set(int id) = 0; // any other id changes nothing
    // Draws from vertices in memory (count: points, lines of two vertices, or fan and strip
    // vertices) in the format set last. Fans and strips add their triangles to PolyCount, points
    // and lines nothing. A null pointer, a zero stride or too few vertices draw nothing (as does a
    // Draw_Line stride above 256 bytes).
    virtual void Draw_Points(void* vertices, unsigned count, unsigned stride) = 0;
    virtual void Draw_LineList(void* vertices, unsigned count, unsigned stride) = 0; // count lines
    virtual void Draw_Line(void* a, void* b, unsigned stride) = 0;
    virtual void Draw_TriangleFan(void* vertices, unsigned count, unsigned stride) = 0;
    virtual void Draw_TriangleStrip(void* vertices, unsigned count, unsigned stride) = 0;
    // Left-handed perspective, fov in degrees (vertical), aspect aspectWidth / aspectHeight, depth
    // 0..1 from near to far. mode is unused (callers pass 0). far equal to near keeps the last one.
    virtual void Projection_SetPerspective(float fov, int aspectWidth, int aspectHeight, float nearZ, float farZ,
                                           int mode) = 0;
    // Placement with the rotation order of CalcVertex; stores the matrix in WorldMatrix.
    virtual void World_Set(float x, float y, float z, float ax, float ay, float az) = 0;
    virtual void View_Set(T_Matrix4x4 view) = 0;
    // Of the view and projection set last, world space, unit normals pointing out: planes 0 left,
    // 1 right, 2 top, 3 bottom, 4 near, 5 far.
    virtual T_ViewFrustum ViewFrustum_Get() = 0;
    // The ray through point (x, y) of a width x height screen (pixels from the top-left; the
    // centre is (width / 2, height / 2)) under the view and projection set last: origin at the
    // eye, unit direction, world space.
    virtual void Pick_GetRay(int x, int y, T_Vector3D* origin, T_Vector3D* direction, float width, float height) = 0;
    virtual void Texture_Set(int stage, unsigned id) = 0; // an id that is no list entry unbinds
    virtual void Material_Set(D3DMATERIAL9* material) = 0;
    // Sets and enables the next light index; at most 8 lights at once (the rest stay off, one log line).
    virtual void Light_Set(T_WorldLight light) = 0;
    virtual void Lights_Reset() = 0; // disables the lights Light_Set enabled
    // A cube around the eye, turned as CCamera turns a view with these angles (position ignored),
    // without depth test or writes, lighting or fog; faces in the world file's order: front (+z),
    // back (-z), left (-x), right (+x), top (+y), bottom (-y); a face whose id is no list entry is
    // left out. Restores every state it changes, the stage-0 texture and the vertex format included.
    virtual void SkyBox_Draw(float ax, float ay, float az, unsigned t0, unsigned t1, unsigned t2, unsigned t3,
                             unsigned t4, unsigned t5) = 0;
    // The font texture is a grid of cellsX x cellsY cells (16 x 16 on 256 x 256 texels: 16-texel
    // cells), character code c in cell c, row by row from the top-left. Each code from firstChar
    // to lastChar gets its cell's edges as U0, V0, U1, V1, Height = glyphHeight virtual units
    // (18: also the line step of Font_Write) and Width in proportion to the cell (18 for square
    // cells); every glyph has the cell's width, so CText's fixed advances keep working. Font_Write
    // advances by each cell's ink instead (texels of alpha 16 or more; brightness for an atlas
    // without transparency), leaving one blank texel between neighbours' ink; an empty cell (the
    // space) advances 0.375 cells. The atlas texture loses its smaller mip levels (they mix
    // neighbouring cells); its id and path stay, its TextureList pointer changes.
    virtual void Font_Create(T_Font* font, int firstChar, int lastChar, int cellsX, int cellsY, int glyphHeight,
                             int textureWidth, int textureHeight) = 0;
    // x, y from the screen centre, y downward, the top-left of the first glyph; colour a at the
    // top of each glyph, b at its bottom; "\n" starts a new line Height * scaleY lower. Codes the
    // font lacks are skipped. Draws at z 1.0 with alpha blending; restores the blend states, the
    // stage-0 texture and the vertex format. The caller sets the 2D space (Projection_Set2D) and
    // the texture stage operations.
    virtual void Font_Write(T_Font font, float x, float y, char* text, uint32_t a, uint32_t b, float scaleX,
                            float scaleY) = 0;
    // Orthographic, origin at the centre, y up, width x height virtual units; z from -1 to 2 so
    // vertices at z 0 and z 1 are both drawn. Sets view and world (and WorldMatrix) to identity.
    virtual void Projection_Set2D(float width, float height) = 0;

protected:
    // Implemented by the device owner: creates a texture from 0xAARRGGBB pixels (top row first).
    virtual IDirect3DTexture9* Texture_Create(const uint32_t* pixels, unsigned width, unsigned height,
                                              bool mipmaps) = 0;
    void TextureList_Release();

    unsigned TextureCount = 0;
    unsigned TextureCapacity = 0;
};

struct CDX_Impl;

// The renderer on the Direct3D-9-shaped device: the OpenGL device over SDL2, or the recording
// device when Device_UseRecording is called before Device_Init (tests, tools).
class CDX : public CRenderer {
public:
    CDX();
    ~CDX() override;

    int Adapter_GetCount() override;
    bool Adapter_GetName(int adapter, char* out) override;
    bool Adapter_GetDriver(int adapter, char* out) override;
    bool Adapter_GetVersion(int adapter, char* out) override;
    bool Adapter_GetBuild(int adapter, char* out) override;
    uint8_t DisplayModes_Enum(int adapter) override;
    bool Multisample_IsSupported(int adapter, uint32_t format, int samples) override;
    bool Device_Init(HWND window, int adapter, D3DDISPLAYMODE mode, bool fullscreen, bool vsync,
                     uint8_t samples) override;
    void Device_Release() override;
    void Render_Begin() override;
    void Render_End() override;
    void RenderFlag_Set(int flag, bool on) override;
    void ClearColor_Set(int index, uint32_t argb) override;
    void FillMode_Set(int mode) override;
    void VertexFormat_Set(int id) override;
    void Draw_Points(void* vertices, unsigned count, unsigned stride) override;
    void Draw_LineList(void* vertices, unsigned count, unsigned stride) override;
    void Draw_Line(void* a, void* b, unsigned stride) override;
    void Draw_TriangleFan(void* vertices, unsigned count, unsigned stride) override;
    void Draw_TriangleStrip(void* vertices, unsigned count, unsigned stride) override;
    void Projection_SetPerspective(float fov, int aspectWidth, int aspectHeight, float nearZ, float farZ,
                                   int mode) override;
    void World_Set(float x, float y, float z, float ax, float ay, float az) override;
    void View_Set(T_Matrix4x4 view) override;
    T_ViewFrustum ViewFrustum_Get() override;
    void Pick_GetRay(int x, int y, T_Vector3D* origin, T_Vector3D* direction, float width, float height) override;
    void Texture_Set(int stage, unsigned id) override;
    void Material_Set(D3DMATERIAL9* material) override;
    void Light_Set(T_WorldLight light) override;
    void Lights_Reset() override;
    void SkyBox_Draw(float ax, float ay, float az, unsigned t0, unsigned t1, unsigned t2, unsigned t3, unsigned t4,
                     unsigned t5) override;
    void Font_Create(T_Font* font, int firstChar, int lastChar, int cellsX, int cellsY, int glyphHeight,
                     int textureWidth, int textureHeight) override;
    void Font_Write(T_Font font, float x, float y, char* text, uint32_t a, uint32_t b, float scaleX,
                    float scaleY) override;
    void Projection_Set2D(float width, float height) override;

    // Fills argb with the last presented frame (before the first Present, the frame being drawn): the
    // size of the mode given to Device_Init, 0xAARRGGBB with alpha as the frame holds it, top row first.
    // False, argb untouched, on the recording device, without a device or when the frame cannot be read.
    bool Screenshot_Read(uint32_t* argb);
    // That frame as an RGB PNG; false (one log line) where Screenshot_Read fails or the file cannot be
    // written.
    bool Screenshot_Save(const char* pngPath);

    // Linux only: before Device_Init, the recording device instead of the OpenGL one.
    void Device_UseRecording(bool on);

protected:
    IDirect3DTexture9* Texture_Create(const uint32_t* pixels, unsigned width, unsigned height,
                                      bool mipmaps) override;

private:
    CDX_Impl* Impl;
};
