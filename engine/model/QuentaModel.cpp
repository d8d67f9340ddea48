// CQuentaModel drawing: one indexed triangle list per mesh with its material and texture.
#include "model/QuentaModel.h"

#include "core/Renderer.h"
#include "model/ModelStorageInternal.h"

bool CQuentaModel::RenderModel()
{
    if (!Renderer || !Renderer->D3DDevice)
        return false;
    IDirect3DDevice9* device = Renderer->D3DDevice;
    for (uint32_t m = 0; Meshes && m < MeshCount; ++m) {
        T_ModelMesh& mesh = Meshes[m];
        // Loaders guarantee the material; a model built by hand with a bad id is skipped.
        if (!Materials || mesh.MaterialID >= MaterialCount)
            continue;
        T_ModelMaterial& material = Materials[mesh.MaterialID];
        Renderer->Material_Set(&material.Material);
        Renderer->Texture_Set(0, material.Texture);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 8);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        if (mesh.FaceCount == 0 || !mesh.Indices || !mesh.Vertices)
            continue;
        const T_Vertex_PNT1* vertices = mesh.Vertices;
        if (JointsLoaded()) {
            Storage->Posed.resize(mesh.VertexCount);
            if (SkinMesh(m, Storage->Posed.data()))
                vertices = Storage->Posed.data();
        }
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, mesh.VertexCount, mesh.FaceCount, mesh.Indices,
                                       D3DFMT_INDEX16, vertices, sizeof(T_Vertex_PNT1));
    }
    return true;
}
