// CSkin: one loaded mesh (Wavefront OBJ with its materials and textures) in static device buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Types.h"
#include "d3d9/d3d9.h"

class CRenderer;
struct T_SkinMesh;

class CSkin {
public:
    T_BoundingData BoundingData; // model space: box corners, sphere centre (the box's) and radius
    char Name[260];              // the file name it was added by (cut to 259 characters)

    CSkin();
    ~CSkin(); // releases its device buffers; the textures stay in the renderer's list

    // Draws the mesh with the current world transform, one draw per material: sets material
    // (Material_Set), texture on stage 0 (Texture_Set), vertex format 3, stream source and indices.
    // Materials whose texture has alpha (map_d, or texels of map_Kd that are not opaque) draw after the others
    // with alpha test (reference 0x80, greater-or-equal) and no culling; those render states are put
    // back as they were. Triangles drawn are added to the renderer's PolyCount. True when drawn;
    // false, drawing nothing, for an empty skin or one whose renderer has no device.
    bool Render_Model();
    // Draws it again with the state Render_Model left (the same skin was drawn last, nothing else
    // drawn since): a skin of one opaque material issues only its draw, no state call at all. A skin
    // of several materials, or one alpha-tested material, needs its state changed per draw and so
    // runs Render_Model in full. The result as Render_Model's.
    bool Render_Model_Again();

private:
    friend class CSkinManager;

    struct T_SkinGroup {
        D3DMATERIAL9 Material;
        unsigned Texture;        // renderer texture id; 64000 and above: none
        bool AlphaTest;          // foliage cards and the like
        uint32_t StartIndex;     // first index of the group's triangles
        uint32_t TriangleCount;
    };

    // Uploads a parsed mesh through renderer: buffers, textures (paths relative to folder), bounds.
    // A texture name that leads out of folder is refused with a log line; its material draws
    // untextured. False (and one log line naming path) when the device refuses a buffer; the skin
    // stays empty.
    bool Skin_Upload(const T_SkinMesh& mesh, const char* folder, const char* path, CRenderer* renderer);
    void Groups_Draw();
    void Buffers_Release();

    CRenderer* Renderer;                   // not owned
    IDirect3DVertexBuffer9* VertexBuffer;  // owned; T_Vertex_PNT1, static
    IDirect3DIndexBuffer9* IndexBuffer;    // owned; 16-bit indices when every index fits, else 32-bit
    uint32_t VertexCount;
    std::vector<T_SkinGroup> Groups;       // opaque groups first, then alpha-tested ones
};
