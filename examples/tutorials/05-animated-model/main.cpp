// Tutorial 05: load a model file and play a keyframed animation of its joint.
// Usage: 05-animated-model [model file, default Indoor/crate.q3m of the data folder]
#include "Tutorial.h"

#include <cstdio>

namespace {

// A turn about y through a full circle in four keys and a nod about x on the way; the animation
// interpolates between keys (times in animation milliseconds).
T_JointKey g_Keys[5] = {
    {0, 0.0f, {0.0f, 0.0f, 0.0f}},    {0, 1000.0f, {0.4f, 1.5708f, 0.0f}}, {0, 2000.0f, {0.0f, 3.1416f, 0.0f}},
    {0, 3000.0f, {-0.4f, 4.7124f, 0.0f}}, {0, 4000.0f, {0.0f, 6.2832f, 0.0f}},
};

T_Matrix4x4 Matrix_Translation(float x, float y, float z)
{
    T_Matrix4x4 m;
    Matrix_SetIdentity(&m);
    m.m[12] = x, m.m[13] = y, m.m[14] = z; // row vectors: the translation is the last row
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 05: an animated model"))
        return 1;
    CRenderer& renderer = tutorial.Renderer;

    CQuentaModel model;
    model.Renderer = &renderer; // lists the textures and logs every field it reads
    const std::string path =
        tutorial.Arguments.empty() ? Tutorial_DataPath(tutorial, "Indoor/crate.q3m") : tutorial.Arguments[0];
    // Texture names in a model file are opened as stored, so the model loads from inside its folder.
    if (!Tutorial_LoadInFolder(path, [&model](char* file) { return model.LoadModel(nullptr, file, 1.0f, nullptr); })) {
        std::fprintf(stderr, "%s: the model %s does not load (see Tutorial_Log.txt)\n", argv[0], path.c_str());
        Tutorial_Close(tutorial);
        return 1;
    }

    // The model file holds meshes and materials; the skeleton is the application's. One root joint
    // here, posed from its rotation keys; its FinalMatrix places the whole model.
    T_Joint joint = {};
    joint.RotationKeyCount = 5;
    joint.RotationKeys = g_Keys;
    joint.Parent = -1;
    Matrix_SetIdentity(&joint.BindMatrix);
    joint.RelativeMatrix = joint.FinalMatrix = joint.BindMatrix;
    model.Joints = &joint;
    model.JointCount = 1;
    model.Animated = true;
    model.Loop = true;
    model.SetAnimationSequenz(0.0f, 4000.0f);
    model.ResetAnimation(0.0f); // the animation clock starts now (GetTickCount)

    // The camera looks at the model's centre from 2.5 times its size away.
    const T_Vector3D centre = model.Bounds.Center;
    T_Vector3D extent = model.Bounds.Max - model.Bounds.Min;
    CCamera camera;
    camera.SetPosition(centre.x, centre.y + 0.6f * GetVectorLength(&extent), centre.z - 1.6f * GetVectorLength(&extent));
    camera.Rotation = {0.35f, 0.0f, 0.0f};

    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 0.95f, 1.0f};
    light.Direction = {0.4f, -0.7f, 0.6f};
    T_WorldLight sun = {light, 0, 0};

    renderer.RenderFlag_Set(0, true);
    renderer.RenderFlag_Set(1, true);
    renderer.ClearColor_Set(0, 0xFF506070);
    while (Tutorial_NextFrame(tutorial)) {
        model.SetAnimationPos();
        renderer.Render_Begin();
        renderer.Projection_SetPerspective(60.0f, 4, 3, 0.1f, 100.0f, 0);
        renderer.View_Set(camera.GetCameraMatrix());
        renderer.RenderFlag_Set(2, true);
        renderer.RenderFlag_Set(7, true);
        renderer.D3DDevice->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
        renderer.Lights_Reset();
        renderer.Light_Set(sun);
        // Turn about the model's centre: move the centre to the origin, pose, move it back.
        const T_Matrix4x4 posed = Matrix_Translation(-centre.x, -centre.y, -centre.z) * joint.FinalMatrix *
                                  Matrix_Translation(centre.x, centre.y, centre.z);
        D3DMATRIX world = CRenderer::Matrix2D3D(posed);
        renderer.D3DDevice->SetTransform(D3DTS_WORLD, &world);
        renderer.VertexFormat_Set(3);
        model.RenderModel();
        renderer.Render_End();
    }
    model.Joints = nullptr; // the joint is this function's, not the model's
    model.JointCount = 0;
    return Tutorial_Close(tutorial);
}
