// Quenta3DModelConv on real files from Debian's assimp-testmodels (glTF 2.0, FBX, Collada, MilkShape 3D,
// DirectX, OBJ, Blitz3D): what CQuentaModel loads from them, the skeleton posed by the engine against the
// source's own animation, the picture, the model-file reader, and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "ModelImport.h"
#include "ModelPose.h"
#include "support/Frame.h"
#include "tools/zonegen/ToolRun.h"

#include "core/Logfile.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "model/Quaternion.h"
#include "model/QuentaModel.h"
#include "win32/Win32Core.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

const std::string kConv = QUENTA_MODELCONV;
const std::string kModels = QUENTA_ASSIMP_MODELS "/";

std::string Quote(const std::string& text) { return "'" + text + "'"; }

bool Contents_Read(const std::string& path, T_ModelFileContents* contents, std::string* error)
{
    const std::string bytes = File_Text(path);
    return ModelFile_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), contents, error);
}

struct T_Renderer {
    CLogfile Log;
    CDX Dx;
    bool Ready = false;
    T_Renderer(const std::string& log, bool recording, unsigned size = 64)
    {
        std::string path = log;
        Log.Open(&path[0]);
        Dx.Logfile = &Log;
        Dx.Device_UseRecording(recording);
        D3DDISPLAYMODE mode = {size, size, 60, D3DFMT_X8R8G8B8};
        Ready = Dx.Device_Init(nullptr, 0, mode, false, false, 0);
    }
};

// A one-triangle model file with a two-joint skeleton section (the child turns through two keys);
// modelSize receives the size before the section.
std::vector<uint8_t> Skeleton_SmallFile(size_t* modelSize)
{
    T_ModelSource model;
    model.Materials.resize(1);
    model.Meshes.resize(1);
    model.Meshes[0].Vertices.resize(3);
    model.Meshes[0].VertexExtra = {0, 1, MODEL_JOINT_NO_JOINT};
    model.Meshes[0].Indices = {0, 1, 2};
    std::vector<T_ModelSourceJoint> joints(2);
    joints[1].Parent = 0;
    joints[1].Rotations = {{0.0f, {}}, {100.0f, {0.1f, 0, 0}}};
    std::vector<uint8_t> good;
    ModelFile_Append(good, model);
    *modelSize = good.size();
    ModelJoints_Append(good, joints);
    return good;
}

// The engine's quaternion of the angles is the one they came from (or its negation).
TEST(ModelConvAngles, round_trip_through_the_engine_quaternion)
{
    const struct {
        float x, y, z, angle;
    } cases[] = {{1, 0, 0, 0.7f}, {0, 1, 0, -2.5f}, {0, 0, 1, 3.0f}, {1, 2, 3, 1.1f}, {-0.3f, 0.9f, 0.1f, 2.9f},
                 {0, 1, 0, 1.5707963f}, {0.2f, 0.1f, -1, 0.0f}};
    for (const auto& c : cases) {
        const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        const float s = std::sin(c.angle / 2) / length;
        const T_Quaternion q = {c.x * s, c.y * s, c.z * s, std::cos(c.angle / 2)};
        const T_Quaternion back = Quaternion_FromAngles(Angles_FromQuaternion(q.x, q.y, q.z, q.w));
        const float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
        EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f) << c.x << " " << c.y << " " << c.z << " " << c.angle;
    }
}

// Each file converts, its dump reads back, and CQuentaModel::LoadModel loads it with the same meshes.
TEST(ModelConvProgram, converts_real_files_the_engine_loads)
{
    const std::string dir = Test_Folder("modelconv");
    const struct {
        const char* file;
        size_t joints;        // 0: none expected; else at least this many
        bool textured;
        const char* warning;  // expected in the output, or empty
        const char* animation;
    } cases[] = {
        {"glTF2/simple_skin/simple_skin.gltf", 2, false, "vertices are moved by more than one joint", "0.0 to 5500.0 ms"},
        {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 0, true, "", ""},
        {"glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", 0, false, "morph targets", ""},
        {"FBX/animation_with_skeleton.fbx", 10, false, "scale keys are dropped", "Armature|ArmatureAction"},
        {"Collada/duck.dae", 0, true, "", ""},
        {"MS3D/jeep1.ms3d", 0, true, "", ""},
        {"X/anim_test.x", 3, false, "translation keys move joints", "cylinder_test"},
        {"OBJ/spider.obj", 0, true, "", ""},
        {"B3D/WusonBlitz.b3d", 0, false, "", ""},
    };
    T_Renderer renderer(dir + "load_log.txt", true);
    ASSERT_TRUE(renderer.Ready);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = dir + "m" + std::to_string(index++) + ".q3m";
        const T_ToolResult run = Tool_Run(Quote(kConv) + " " + Quote(kModels + c.file) + " --out " + out);
        ASSERT_EQ(0, run.Status) << run.Output;
        if (*c.warning) {
            EXPECT_NE(std::string::npos, run.Output.find(c.warning)) << run.Output;
        } else {
            EXPECT_EQ(std::string::npos, run.Output.find("warning")) << run.Output;
        }
        if (*c.animation) {
            EXPECT_NE(std::string::npos, run.Output.find(c.animation)) << run.Output;
        }

        T_ModelFileContents contents;
        std::string error;
        ASSERT_TRUE(Contents_Read(out, &contents, &error)) << error;
        if (c.joints == 0)
            EXPECT_FALSE(contents.HasSkeleton);
        else
            EXPECT_GE(contents.Joints.size(), c.joints);
        const T_ToolResult dump = Tool_Run(Quote(kConv) + " --dump " + out);
        EXPECT_EQ(0, dump.Status) << dump.Output;
        EXPECT_NE(std::string::npos, dump.Output.find("joints: " + std::to_string(contents.Joints.size()))) << dump.Output;

        CQuentaModel model;
        model.Renderer = &renderer.Dx;
        ASSERT_TRUE(model.LoadModel(nullptr, &std::string(out)[0], 1.0f, nullptr));
        ASSERT_EQ(contents.Model.Meshes.size(), model.MeshCount);
        size_t triangles = 0;
        for (uint32_t m = 0; m < model.MeshCount; ++m) {
            EXPECT_EQ(contents.Model.Meshes[m].Indices.size() / 3, model.Meshes[m].FaceCount);
            triangles += model.Meshes[m].FaceCount;
        }
        EXPECT_GT(triangles, 0u);
        bool anyTexture = false;
        for (uint32_t m = 0; m < model.MaterialCount; ++m)
            if (model.Materials[m].Texture < TEXTURE_NONE)
                anyTexture = true;
        EXPECT_EQ(c.textured, anyTexture);
        // Bounds contain every vertex.
        for (uint32_t m = 0; m < model.MeshCount; ++m)
            for (uint32_t v = 0; v < model.Meshes[m].VertexCount; ++v) {
                const T_Vector3D& p = model.Meshes[m].Vertices[v].Position;
                ASSERT_TRUE(p.x >= model.Bounds.Min.x && p.y >= model.Bounds.Min.y && p.z >= model.Bounds.Min.z &&
                            p.x <= model.Bounds.Max.x && p.y <= model.Bounds.Max.y && p.z <= model.Bounds.Max.z);
            }
    }
}

// The source's own animation, evaluated from the imported scene: node rotations from the channel,
// vertices skinned with their single joint (boneGlobal x offset). The engine, posing the converted
// file's joints with SetAnimationPos, must put those vertices in the same places.
struct T_SourcePose {
    const aiScene* Scene;
    std::map<std::string, aiMatrix4x4> Global;

    void Evaluate(const aiNode* node, const aiMatrix4x4& parent, double ticks)
    {
        aiMatrix4x4 local = node->mTransformation;
        const aiAnimation& animation = *Scene->mAnimations[0];
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            if (channel.mNodeName != node->mName || channel.mNumRotationKeys == 0)
                continue;
            aiVector3D scaling, translation;
            aiQuaternion rest;
            node->mTransformation.Decompose(scaling, rest, translation);
            unsigned k = 0;
            while (k + 1 < channel.mNumRotationKeys && channel.mRotationKeys[k + 1].mTime <= ticks)
                ++k;
            aiQuaternion rotation = channel.mRotationKeys[k].mValue;
            if (k + 1 < channel.mNumRotationKeys) {
                const double t0 = channel.mRotationKeys[k].mTime, t1 = channel.mRotationKeys[k + 1].mTime;
                aiQuaternion::Interpolate(rotation, channel.mRotationKeys[k].mValue, channel.mRotationKeys[k + 1].mValue,
                                          float((ticks - t0) / (t1 - t0)));
            }
            rotation.Normalize();
            local = aiMatrix4x4(rotation.GetMatrix());
            local.a4 = translation.x;
            local.b4 = translation.y;
            local.c4 = translation.z;
        }
        const aiMatrix4x4 global = parent * local;
        Global[node->mName.C_Str()] = global;
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            Evaluate(node->mChildren[i], global, ticks);
    }
};

TEST(ModelConvPose, engine_posing_follows_the_source_animation)
{
    const std::string dir = Test_Folder("modelconv");
    const std::string source = kModels + "glTF2/simple_skin/simple_skin.gltf";
    const T_ToolResult run = Tool_Run(Quote(kConv) + " " + Quote(source) + " --out " + dir + "skin.q3m");
    ASSERT_EQ(0, run.Status) << run.Output;
    T_ModelFileContents contents;
    std::string error;
    ASSERT_TRUE(Contents_Read(dir + "skin.q3m", &contents, &error)) << error;
    T_Renderer renderer(dir + "log.txt", true);
    CQuentaModel model;
    model.Renderer = &renderer.Dx;
    ASSERT_TRUE(model.LoadModel(nullptr, &std::string(dir + "skin.q3m")[0], 1.0f, nullptr));
    T_ModelPose pose;
    pose.Attach(model, contents);

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(source, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                         aiProcess_ConvertToLeftHanded | aiProcess_GenSmoothNormals);
    ASSERT_NE(nullptr, scene);
    ASSERT_EQ(1u, scene->mNumAnimations);
    const aiMesh& mesh = *scene->mMeshes[0];
    // Source vertices moved by exactly one bone: the engine keeps that one joint.
    struct T_Single {
        aiVector3D Rest;
        const aiBone* Bone;
    };
    std::vector<T_Single> singles;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiBone* only = nullptr;
        int count = 0;
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w)
                if (mesh.mBones[b]->mWeights[w].mVertexId == v && mesh.mBones[b]->mWeights[w].mWeight > 1e-3f) {
                    only = mesh.mBones[b];
                    ++count;
                }
        if (count == 1)
            singles.push_back({mesh.mVertices[v], only});
    }
    ASSERT_GE(singles.size(), 4u);

    const double ticksPerSecond = scene->mAnimations[0]->mTicksPerSecond > 0 ? scene->mAnimations[0]->mTicksPerSecond : 25.0;
    Shim_SetManualClock(true, 0);
    model.SetAnimationSequenz(0.0f, 5500.0f);
    model.ResetAnimation(0.0f);
    float largestMove = 0.0f;
    for (DWORD ms : {0u, 500u, 1250u, 2000u, 3100u, 4500u}) {
        SCOPED_TRACE(ms);
        Shim_SetManualClock(true, ms);
        ASSERT_TRUE(model.SetAnimationPos());
        pose.Skin(model);
        T_SourcePose reference{scene, {}};
        reference.Evaluate(scene->mRootNode, aiMatrix4x4(), ms / 1000.0 * ticksPerSecond);
        for (const T_Single& single : singles) {
            const aiVector3D expected = reference.Global.at(single.Bone->mName.C_Str()) * single.Bone->mOffsetMatrix * single.Rest;
            // The converted vertex with this rest position.
            const T_ModelMesh& converted = model.Meshes[0];
            bool found = false;
            for (uint32_t v = 0; v < converted.VertexCount; ++v) {
                const T_Vector3D& rest = pose.Rest[0][v].Position;
                if (std::fabs(rest.x - single.Rest.x) + std::fabs(rest.y - single.Rest.y) + std::fabs(rest.z - single.Rest.z) > 1e-5f)
                    continue;
                found = true;
                const T_Vector3D& p = converted.Vertices[v].Position;
                EXPECT_NEAR(expected.x, p.x, 1e-3f);
                EXPECT_NEAR(expected.y, p.y, 1e-3f);
                EXPECT_NEAR(expected.z, p.z, 1e-3f);
                largestMove = std::max(largestMove, (expected - single.Rest).Length());
            }
            EXPECT_TRUE(found);
        }
    }
    EXPECT_GT(largestMove, 0.3f) << "the animation bends the skin visibly";
    Shim_SetManualClock(false);
}

// LoadModel reads the converted file's skeleton section: posed by SetAnimationPos at two times, the
// engine's own skinning (SkinMesh, what RenderModel draws) puts every vertex where the CPU pose built
// from the file by the tool's reader puts it; the stored vertices stay at rest.
TEST(ModelConvPose, engine_loads_the_skeleton_and_skins_like_the_cpu_pose)
{
    const std::string dir = Test_Folder("modelconv");
    const std::string path = dir + "skin.q3m";
    const T_ToolResult run = Tool_Run(Quote(kConv) + " " + Quote(kModels + "glTF2/simple_skin/simple_skin.gltf") +
                                      " --out " + path);
    ASSERT_EQ(0, run.Status) << run.Output;
    T_ModelFileContents contents;
    std::string error;
    ASSERT_TRUE(Contents_Read(path, &contents, &error)) << error;
    T_Renderer renderer(dir + "log.txt", true);
    CQuentaModel engine, reference;
    engine.Renderer = reference.Renderer = &renderer.Dx;
    ASSERT_TRUE(engine.LoadModel(nullptr, &std::string(path)[0], 1.0f, nullptr));
    ASSERT_TRUE(reference.LoadModel(nullptr, &std::string(path)[0], 1.0f, nullptr));
    ASSERT_TRUE(engine.JointsLoaded());
    EXPECT_TRUE(engine.Animated);
    ASSERT_EQ(int32_t(contents.Joints.size()), engine.JointCount);
    ASSERT_GE(engine.JointCount, 2);
    T_ModelPose pose;
    pose.Attach(reference, contents);
    EXPECT_FALSE(reference.JointsLoaded());
    std::vector<T_Vertex_PNT1> out;
    EXPECT_FALSE(reference.SkinMesh(0, &out.emplace_back()));
    EXPECT_FALSE(engine.SkinMesh(engine.MeshCount, &out[0]));

    Shim_SetManualClock(true, 0);
    for (CModel* model : {static_cast<CModel*>(&engine), static_cast<CModel*>(&reference)}) {
        model->SetAnimationSequenz(0.0f, 5500.0f);
        model->ResetAnimation(0.0f);
    }
    float largestMove = 0.0f;
    for (DWORD ms : {1250u, 3100u}) {
        SCOPED_TRACE(ms);
        Shim_SetManualClock(true, ms);
        ASSERT_TRUE(engine.SetAnimationPos());
        ASSERT_TRUE(reference.SetAnimationPos());
        pose.Skin(reference);
        ASSERT_EQ(reference.MeshCount, engine.MeshCount);
        for (uint32_t m = 0; m < engine.MeshCount; ++m) {
            const T_ModelMesh& mesh = engine.Meshes[m];
            out.assign(mesh.VertexCount, T_Vertex_PNT1{});
            ASSERT_TRUE(engine.SkinMesh(m, out.data()));
            for (uint32_t v = 0; v < mesh.VertexCount; ++v) {
                const T_Vertex_PNT1& expected = reference.Meshes[m].Vertices[v];
                EXPECT_NEAR(expected.Position.x, out[v].Position.x, 1e-3f) << m << " " << v;
                EXPECT_NEAR(expected.Position.y, out[v].Position.y, 1e-3f) << m << " " << v;
                EXPECT_NEAR(expected.Position.z, out[v].Position.z, 1e-3f) << m << " " << v;
                EXPECT_NEAR(expected.Normal.x, out[v].Normal.x, 1e-3f) << m << " " << v;
                EXPECT_NEAR(expected.Normal.y, out[v].Normal.y, 1e-3f) << m << " " << v;
                EXPECT_NEAR(expected.Normal.z, out[v].Normal.z, 1e-3f) << m << " " << v;
                const T_Vector3D& rest = pose.Rest[m][v].Position;
                EXPECT_EQ(0, std::memcmp(&rest, &mesh.Vertices[v].Position, sizeof(rest))) << "stored vertex moved";
                const T_Vector3D move = out[v].Position - rest;
                largestMove = std::max(largestMove, std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z));
            }
        }
    }
    EXPECT_GT(largestMove, 0.3f) << "the animation bends the skin visibly";
    Shim_SetManualClock(false);
}

// LoadModel and the skeleton section: without it a file loads as before; a damaged section is a
// damaged file, with the reason in the log and the model left empty (joints included).
TEST(ModelFileReader, engine_refuses_damaged_skeleton_sections)
{
    size_t modelSize = 0;
    const std::vector<uint8_t> good = Skeleton_SmallFile(&modelSize);

    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[offset], &value, 4);
        return bytes;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + long(size)); };
    auto plus = [&](std::vector<uint8_t> bytes, const char* tail) {
        bytes.insert(bytes.end(), tail, tail + std::strlen(tail));
        return bytes;
    };
    const size_t meshStart = 208 + 4 + 884 + 4 + 4;
    const size_t joint0 = modelSize + 8;
    const size_t joint1 = joint0 + (32 + 4 + 128 + 4 + 4);
    const size_t joint1Keys = joint1 + 32 + 4 + 128 + 4;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t joints;     // expected JointCount when loaded; -1 for a refusal
        const char* reason; // for a refusal
    } cases[] = {
        {"with the section", good, 2, nullptr},
        {"without it", cut(modelSize), 0, nullptr},
        {"two bytes after the model", plus(cut(modelSize), "ab"), 0, nullptr},
        {"other bytes after the model", plus(cut(modelSize), "JUNKJUNK"), 0, nullptr},
        {"cut after the tag", cut(modelSize + 6), -1, "data ends inside the joint count"},
        {"no joints", patched(modelSize + 4, 0), -1, "skeleton section without joints"},
        {"joint count", patched(modelSize + 4, 40), -1, "joint count 40 needs"},
        {"joint count overflow", patched(modelSize + 4, 0xFFFFFFFFu), -1, "joint count 4294967295 needs"},
        {"root names itself", patched(joint0 + 32, 0), -1, "joint 0 has parent 0"},
        {"later parent", patched(joint1 + 32, 1), -1, "joint 1 has parent 1"},
        {"parent below -1", patched(joint1 + 32, 0xFFFFFFFEu), -1, "joint 1 has parent -2"},
        {"key count", patched(joint1Keys, 9), -1, "rotation key count 9 needs"},
        {"key order", patched(joint1Keys + 4 + 20 + 4, 0xBF800000u), -1, "joint 1 rotation key count: key 1 is not after key 0"},
        {"vertex joint", patched(meshStart + 49 + 32, 2), -1, "mesh 0 vertex 0 names joint 2 of 2"},
        {"trailing", plus(good, "x"), -1, "1 bytes follow the skeleton section"},
        {"cut in a key", cut(good.size() - 3), -1, "rotation key count 2 needs 40 bytes, 37 left"},
    };
    const std::string dir = Test_Folder("modelconv_skeleton");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "model.q3m";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(c.bytes.size(), std::fwrite(c.bytes.data(), 1, c.bytes.size(), file));
        std::fclose(file);
        std::string logPath = dir + "log.txt";
        CLogfile log;
        log.Open(&logPath[0]);
        CDX dx;
        dx.Logfile = &log;
        CQuentaModel loaded;
        loaded.Renderer = &dx;
        // A model holding a loaded skeleton first, so that a refusal has joints to clear.
        std::string goodPath = dir + "good.q3m";
        file = std::fopen(goodPath.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(good.size(), std::fwrite(good.data(), 1, good.size(), file));
        std::fclose(file);
        ASSERT_TRUE(loaded.LoadModel(nullptr, &goodPath[0], 1.0f, nullptr));
        ASSERT_TRUE(loaded.JointsLoaded());
        const bool ok = loaded.LoadModel(nullptr, &path[0], 1.0f, nullptr);
        const std::string text = File_Text(logPath);
        if (c.joints >= 0) {
            EXPECT_TRUE(ok) << text;
            EXPECT_EQ(1u, loaded.MeshCount);
            EXPECT_EQ(c.joints, loaded.JointCount);
            EXPECT_EQ(c.joints > 0, loaded.JointsLoaded());
            EXPECT_EQ(c.joints > 0, loaded.Animated);
            EXPECT_EQ(std::string::npos, text.find("damaged")) << text;
            if (c.joints > 0) {
                EXPECT_EQ(2, loaded.Joints[1].RotationKeyCount);
                EXPECT_EQ(0, loaded.Joints[1].Parent);
            }
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(0u, loaded.MeshCount);
            EXPECT_EQ(nullptr, loaded.Meshes);
            EXPECT_EQ(0, loaded.JointCount);
            EXPECT_EQ(nullptr, loaded.Joints);
            EXPECT_FALSE(loaded.Animated);
            EXPECT_NE(std::string::npos, text.find("Model \"" + path + "\" is damaged: " + c.reason)) << text;
        }
    }
}

// The converted animated model drawn by CQuentaModel::RenderModel on the off-screen GL device, posed
// at the start and after 1.25 s: the lower half stands still, the upper half bends to the side. Posed
// once by the application (the CPU pose moving the stored vertices) and once by the engine alone (the
// joints LoadModel read, skinned by RenderModel).
// (glTF poses the skin from the nodes' rest, half a unit left of its bind pose, so x = 0 centres it.)
TEST(ModelConvPose, posed_model_drawn_on_the_gl_device)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string dir = Test_Folder("modelconv");
    const T_ToolResult run = Tool_Run(Quote(kConv) + " " + Quote(kModels + "glTF2/simple_skin/simple_skin.gltf") +
                                      " --out " + dir + "skin.q3m");
    ASSERT_EQ(0, run.Status) << run.Output;
    T_ModelFileContents contents;
    std::string error;
    ASSERT_TRUE(Contents_Read(dir + "skin.q3m", &contents, &error)) << error;
    T_Renderer renderer(dir + "log.txt", false, 128);
    ASSERT_TRUE(renderer.Ready);
    for (const bool engineSkin : {false, true}) {
        SCOPED_TRACE(engineSkin ? "posed by the engine" : "posed by the application");
        const std::string name = engineSkin ? "pose_engine_" : "pose_";
        CQuentaModel model;
        model.Renderer = &renderer.Dx;
        ASSERT_TRUE(model.LoadModel(nullptr, &std::string(dir + "skin.q3m")[0], 1.0f, nullptr));
        T_ModelPose pose;
        if (!engineSkin)
            pose.Attach(model, contents);
        EXPECT_EQ(engineSkin, model.JointsLoaded());

        CDX& dx = renderer.Dx;
        auto draw = [&](DWORD ms, const std::string& png) {
            Shim_SetManualClock(true, ms);
            model.SetAnimationPos();
            if (!engineSkin)
                pose.Skin(model);
            dx.RenderFlag_Set(0, true);
            dx.RenderFlag_Set(1, true);
            dx.ClearColor_Set(0, 0xFF202060u);
            dx.Render_Begin();
            dx.RenderFlag_Set(7, false);
            dx.RenderFlag_Set(2, true);
            dx.Projection_SetPerspective(90.0f, 1, 1, 0.1f, 20.0f, 0);
            T_Matrix4x4 view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
            dx.View_Set(view);
            dx.World_Set(0.0f, -1.0f, 2.2f, 0, 0, 0);
            dx.VertexFormat_Set(3);
            model.RenderModel();
            dx.Render_End();
            return dx.Screenshot_Save(png.c_str());
        };
        Shim_SetManualClock(true, 0);
        model.SetAnimationSequenz(0.0f, 5500.0f);
        model.ResetAnimation(0.0f);
        ASSERT_TRUE(draw(0, dir + name + "rest.png"));
        ASSERT_TRUE(draw(1250, dir + name + "bent.png"));
        Shim_SetManualClock(false);

        const T_Frame rest = Frame_Load((dir + name + "rest.png").c_str());
        const T_Frame bent = Frame_Load((dir + name + "bent.png").c_str());
        ASSERT_EQ(128, rest.Width);
        auto lit = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200; };
        auto count_lit = [&](const T_Frame& frame, int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < frame.Width; ++x)
                    n += lit(frame.At(x, y)) ? 1 : 0;
            return n;
        };
        // At rest the strip (1 x 2 units at 2.2 away) stands upright in the middle of the picture.
        EXPECT_TRUE(lit(rest.At(64, 70)));
        EXPECT_TRUE(lit(rest.At(64, 40)));
        EXPECT_FALSE(lit(rest.At(20, 40)));
        EXPECT_FALSE(lit(rest.At(108, 40)));
        // The lowest rows (joint 0) are the same in both; the top rows differ.
        int lowSame = 0, lowTotal = 0, highDiffer = 0;
        for (int y = 80; y < 88; ++y)
            for (int x = 0; x < 128; ++x) {
                lowTotal += lit(rest.At(x, y)) ? 1 : 0;
                lowSame += lit(rest.At(x, y)) && lit(bent.At(x, y)) ? 1 : 0;
            }
        for (int y = 35; y < 50; ++y)
            for (int x = 0; x < 128; ++x)
                highDiffer += lit(rest.At(x, y)) != lit(bent.At(x, y)) ? 1 : 0;
        EXPECT_GT(lowTotal, 100);
        EXPECT_EQ(lowTotal, lowSame);
        EXPECT_GT(highDiffer, 100);
        EXPECT_GT(count_lit(bent, 0, 128), 1000);
    }
    // The engine's skinning draws exactly the pictures of the application's CPU pose.
    for (const char* pose : {"rest.png", "bent.png"}) {
        const T_Frame byApplication = Frame_Load((dir + "pose_" + pose).c_str());
        const T_Frame byEngine = Frame_Load((dir + "pose_engine_" + pose).c_str());
        ASSERT_EQ(byApplication.Width, byEngine.Width);
        ASSERT_EQ(byApplication.Height, byEngine.Height);
        int differ = 0;
        for (int y = 0; y < byEngine.Height; ++y)
            for (int x = 0; x < byEngine.Width; ++x)
                differ += byApplication.At(x, y) != byEngine.At(x, y) ? 1 : 0;
        EXPECT_EQ(0, differ) << pose;
    }
}

// Bad input: the file and the reason, exit status 2, and no model, texture or temporary file.
TEST(ModelConvProgram, refuses_bad_input_and_writes_nothing)
{
    const std::string dir = Test_Folder("modelconv");
    ASSERT_TRUE(File_Save(dir + "lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n"));
    ASSERT_TRUE(File_Save(dir + "notes.txt", "not a model at all\n"));
    std::filesystem::create_directories(dir + "out");
    const struct {
        std::string arguments, file, reason;
    } cases[] = {
        {dir + "missing.gltf", dir + "missing.gltf", "cannot import"},
        {dir + "notes.txt", dir + "notes.txt", "cannot import"},
        {kModels + "glTF2/MissingBin/BoxTextured.gltf", kModels + "glTF2/MissingBin/BoxTextured.gltf", "cannot import"},
        {kModels + "glTF2/wrongTypes/badArray.gltf", kModels + "glTF2/wrongTypes/badArray.gltf", "cannot import"},
        {dir + "lines.obj", dir + "lines.obj", "holds no triangles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const T_ToolResult run = Tool_Run(Quote(kConv) + " " + Quote(c.arguments) + " --out " + dir + "out/model.q3m");
        EXPECT_EQ(2, run.Status) << run.Output;
        EXPECT_NE(std::string::npos, run.Output.find(c.file + ": " + c.reason)) << run.Output;
        EXPECT_TRUE(Folder_Files(dir + "out").empty());
    }
    const T_ToolResult noScale = Tool_Run(Quote(kConv) + " " + dir + "lines.obj --out x.q3m --scale -1");
    EXPECT_EQ(2, noScale.Status);
    EXPECT_NE(std::string::npos, noScale.Output.find("--scale wants a number above 0, not \"-1\"")) << noScale.Output;
    const T_ToolResult dump = Tool_Run(Quote(kConv) + " --dump " + dir + "notes.txt");
    EXPECT_EQ(2, dump.Status);
    EXPECT_NE(std::string::npos, dump.Output.find(dir + "notes.txt: not a valid model file: file ends inside the header"))
        << dump.Output;
}

// A mesh over 65,535 vertices becomes several meshes whose 16-bit indices reach every vertex.
TEST(ModelConvProgram, splits_meshes_beyond_sixteen_bit_indices)
{
    const std::string dir = Test_Folder("modelconv");
    std::string obj;
    const int triangles = 23000; // 69,000 vertices, none shared
    for (int t = 0; t < triangles; ++t) {
        const float x = float(t % 200), z = float(t / 200);
        obj += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\nv " + std::to_string(x + 0.5f) + " 0 " +
               std::to_string(z) + "\nv " + std::to_string(x) + " 0.5 " + std::to_string(z) + "\n";
    }
    for (int t = 0; t < triangles; ++t)
        obj += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " + std::to_string(3 * t + 3) + "\n";
    ASSERT_TRUE(File_Save(dir + "field.obj", obj));
    const T_ToolResult run = Tool_Run(Quote(kConv) + " " + dir + "field.obj --out " + dir + "field.q3m");
    ASSERT_EQ(0, run.Status) << run.Output;
    T_ModelFileContents contents;
    std::string error;
    ASSERT_TRUE(Contents_Read(dir + "field.q3m", &contents, &error)) << error;
    ASSERT_EQ(2u, contents.Model.Meshes.size());
    size_t total = 0;
    for (const T_ModelSourceMesh& mesh : contents.Model.Meshes) {
        EXPECT_LE(mesh.Vertices.size(), 65535u);
        total += mesh.Indices.size() / 3;
    }
    EXPECT_EQ(size_t(triangles), total);
}

// The reader behind --dump refuses damaged files with the reason, whatever the cut or the damage.
TEST(ModelFileReader, refuses_damaged_files)
{
    size_t modelSize = 0;
    const std::vector<uint8_t> good = Skeleton_SmallFile(&modelSize);
    T_ModelFileContents contents;
    std::string error;
    ASSERT_TRUE(ModelFile_Parse(good.data(), good.size(), &contents, &error)) << error;
    ASSERT_EQ(2u, contents.Joints.size());
    EXPECT_EQ(2u, contents.Joints[1].Rotations.size());
    EXPECT_FLOAT_EQ(100.0f, contents.Joints[1].Rotations[1].Time);

    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[offset], &value, 4);
        return bytes;
    };
    const size_t meshStart = 208 + 4 + 884 + 4 + 4;
    const size_t firstFace = meshStart + 49 + 3 * 36 + 4;
    const size_t joint1 = modelSize + 8 + (32 + 4 + 128 + 4 + 4);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 100), "file ends inside the header"},
        {"cut in a vertex", std::vector<uint8_t>(good.begin(), good.begin() + long(meshStart + 60)), "vertex count 3"},
        {"material count", patched(208, 1000), "material count 1000 at offset 208 is more than the file holds"},
        {"index", patched(firstFace, 7), "mesh 0 face 0 uses vertex 7 of 3"},
        {"material id", patched(meshStart, 1), "mesh 0 uses material 1 of 1"},
        {"tag", patched(modelSize, 0x4B4E554A), "bytes after the model are not a skeleton section"},
        {"joint count", patched(modelSize + 4, 40), "joint count 40"},
        {"parent", patched(joint1 + 32, 1), "joint 1 names parent 1, not an earlier joint"},
        {"vertex joint", patched(meshStart + 49 + 32, 5), "a vertex of mesh 0 names joint 5 of 2"},
        {"key order", patched(joint1 + 32 + 4 + 128 + 4 + 4 + 20 + 4, 0), "joint 1 rotation key 1 is not later"},
        {"trailing", [&] { auto b = good; b.push_back(0); return b; }(), "1 bytes follow the skeleton section"},
        {"cut in a key", std::vector<uint8_t>(good.begin(), good.end() - 3), "rotation key count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        T_ModelFileContents damaged;
        EXPECT_FALSE(ModelFile_Parse(c.bytes.data(), c.bytes.size(), &damaged, &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
}

} // namespace
