// Scene to model: node transforms baked into the meshes, bones to joints, channels to rotation keys.
#include "ModelImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <assimp/scene.h>

namespace {

constexpr uint32_t MESH_VERTICES_MAX = 65535; // 16-bit indices
constexpr size_t TEXTURE_NAME_MAX = 259;
constexpr size_t MATERIAL_NAME_MAX = 51;
constexpr double DEFAULT_TICKS_PER_SECOND = 25.0;

// Column-vector matrices held as T_Matrix4x4 (element (row, col) at m[row * 4 + col]).
T_Matrix4x4 Matrix_From(const aiMatrix4x4& a)
{
    return {{a.a1, a.a2, a.a3, a.a4, a.b1, a.b2, a.b3, a.b4, a.c1, a.c2, a.c3, a.c4, a.d1, a.d2, a.d3, a.d4}};
}

struct T_Rigid {
    aiQuaternion Rotation;
    aiVector3D Translation;
    aiVector3D Scaling;
};

T_Rigid Rigid_From(const aiMatrix4x4& m)
{
    T_Rigid r;
    m.Decompose(r.Scaling, r.Rotation, r.Translation);
    r.Rotation.Normalize();
    return r;
}

aiMatrix4x4 Matrix_Rigid(const aiQuaternion& rotation, const aiVector3D& translation)
{
    aiMatrix4x4 m(rotation.GetMatrix());
    m.a4 = translation.x;
    m.b4 = translation.y;
    m.c4 = translation.z;
    return m;
}

bool Scaling_IsOne(const aiVector3D& s)
{
    return std::fabs(s.x - 1.0f) < 1e-3f && std::fabs(s.y - 1.0f) < 1e-3f && std::fabs(s.z - 1.0f) < 1e-3f;
}

std::string Name_Of(const aiString& name) { return std::string(name.C_Str(), name.length); }

struct T_SceneNodes {
    std::vector<const aiNode*> Order;              // pre-order
    std::map<const aiNode*, aiMatrix4x4> Global;   // model space
    std::map<std::string, const aiNode*> ByName;   // first node of each name
};

void Nodes_Walk(const aiNode* node, const aiMatrix4x4& parent, T_SceneNodes& nodes, unsigned depth)
{
    if (!node || depth > 256)
        return;
    const aiMatrix4x4 global = parent * node->mTransformation;
    nodes.Order.push_back(node);
    nodes.Global[node] = global;
    nodes.ByName.emplace(Name_Of(node->mName), node);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        Nodes_Walk(node->mChildren[i], global, nodes, depth + 1);
}

// Material of the source as the model file keeps it.
T_ModelSourceMaterial Material_Convert(const aiMaterial& source, unsigned index, const aiScene& scene,
                                       const std::string& folder, const T_ModelConvOptions& options,
                                       T_ConvertedModel* out)
{
    T_ModelSourceMaterial material;
    aiColor4D colour;
    bool hasDiffuse = false;
    if (source.Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
        source.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
        material.Diffuse = {colour.r, colour.g, colour.b, colour.a};
        hasDiffuse = true;
    }
    float opacity = 1.0f;
    if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1.0f)
        material.Diffuse.a = opacity;
    // Exporters often leave ambient black; the engine's scenes light ambient strongly, so black
    // ambient would draw the unlit side black. Take the diffuse colour then, as most viewers do.
    if (source.Get(AI_MATKEY_COLOR_AMBIENT, colour) == AI_SUCCESS && (colour.r + colour.g + colour.b) > 0.0f)
        material.Ambient = {colour.r, colour.g, colour.b, 1.0f};
    else if (hasDiffuse)
        material.Ambient = {material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, 1.0f};
    if (source.Get(AI_MATKEY_COLOR_SPECULAR, colour) == AI_SUCCESS)
        material.Specular = {colour.r, colour.g, colour.b, 1.0f};
    if (source.Get(AI_MATKEY_COLOR_EMISSIVE, colour) == AI_SUCCESS)
        material.Emissive = {colour.r, colour.g, colour.b, 1.0f};
    float shininess = 0.0f;
    if (source.Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS && std::isfinite(shininess))
        material.Power = std::clamp(shininess, 0.0f, 128.0f);
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        material.Name = Name_Of(name).substr(0, MATERIAL_NAME_MAX);
    if (material.Name.empty())
        material.Name = "material" + std::to_string(index);

    aiString path;
    const bool textured = source.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS ||
                          source.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS;
    if (!textured || path.length == 0)
        return material;
    std::string file = Name_Of(path);
    T_ModelTexture texture;
    texture.OutputName = options.TextureStem + "_" + std::to_string(out->Textures.size()) + ".png";
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(file.c_str())) {
        if (embedded->mHeight == 0) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(embedded->pcData);
            texture.Encoded.assign(bytes, bytes + embedded->mWidth);
        } else {
            texture.Width = embedded->mWidth;
            texture.Height = embedded->mHeight;
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(embedded->pcData);
            texture.Bgra.assign(bytes, bytes + size_t(embedded->mWidth) * embedded->mHeight * 4);
        }
    } else if (!file.empty() && file[0] == '*') {
        out->Warnings.push_back("material " + material.Name + " names embedded texture " + file +
                                ", which the file does not hold; drawn without a texture");
        return material;
    } else {
        std::replace(file.begin(), file.end(), '\\', '/');
        texture.SourcePath = file[0] == '/' ? file : folder + file;
    }
    const std::string stored = options.TexturePrefix + texture.OutputName;
    if (stored.size() > TEXTURE_NAME_MAX) {
        out->Warnings.push_back("texture name " + stored + " is longer than the 259 characters a model keeps; "
                                "material " + material.Name + " drawn without a texture");
        return material;
    }
    material.Texture = stored;
    out->Textures.push_back(std::move(texture));
    return material;
}

// A joint for each bone and animated node and each of their ancestors below the scene's root.
struct T_JointTable {
    std::vector<const aiNode*> Nodes;
    std::map<const aiNode*, int32_t> Index;
    std::map<std::string, int32_t> ByName;
};

T_JointTable Joints_Select(const aiScene& scene, const T_SceneNodes& nodes)
{
    std::set<const aiNode*> wanted;
    auto want = [&](const std::string& name) {
        auto found = nodes.ByName.find(name);
        for (const aiNode* n = found == nodes.ByName.end() ? nullptr : found->second; n && n != scene.mRootNode;
             n = n->mParent)
            wanted.insert(n);
    };
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b)
            want(Name_Of(scene.mMeshes[m]->mBones[b]->mName));
    for (unsigned a = 0; a < scene.mNumAnimations; ++a)
        for (unsigned c = 0; c < scene.mAnimations[a]->mNumChannels; ++c)
            want(Name_Of(scene.mAnimations[a]->mChannels[c]->mNodeName));
    T_JointTable table;
    for (const aiNode* node : nodes.Order)
        if (wanted.count(node)) {
            const int32_t index = int32_t(table.Nodes.size());
            table.Nodes.push_back(node);
            table.Index[node] = index;
            table.ByName.emplace(Name_Of(node->mName), index);
        }
    return table;
}

// Rotation keys of one channel as engine angles; times in milliseconds from offset.
void Channel_Keys(const aiNodeAnim& channel, double ticksPerSecond, float offset, const aiQuaternion& bindRotation,
                  const aiVector3D& bindTranslation, float scale, T_ModelSourceJoint* joint, float* translationDrift,
                  bool* scaled)
{
    aiQuaternion inverseBind = bindRotation;
    inverseBind.Conjugate();
    auto milliseconds = [&](double ticks) { return offset + float(ticks / ticksPerSecond * 1000.0); };
    for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
        const float time = milliseconds(channel.mRotationKeys[k].mTime);
        if (!joint->Rotations.empty() && time <= joint->Rotations.back().Time)
            continue;
        aiQuaternion local = channel.mRotationKeys[k].mValue;
        local.Normalize();
        aiQuaternion key = inverseBind * local;
        // The engine's key matrix acts as the inverse rotation in column-vector terms.
        joint->Rotations.push_back({time, Angles_FromQuaternion(-key.x, -key.y, -key.z, key.w)});
    }
    for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
        const aiVector3D p = channel.mPositionKeys[k].mValue * scale;
        joint->Translations.push_back({milliseconds(channel.mPositionKeys[k].mTime), {p.x, p.y, p.z}});
        *translationDrift = std::max(*translationDrift, (p - bindTranslation).Length());
    }
    for (unsigned k = 0; k < channel.mNumScalingKeys; ++k)
        if (!Scaling_IsOne(channel.mScalingKeys[k].mValue))
            *scaled = true;
}

// Appends triangles of one source mesh as one or more output meshes of at most 65,535 vertices.
struct T_MeshSource {
    std::vector<T_Vertex_PNT1> Vertices;
    std::vector<uint32_t> Joint;
    std::vector<uint32_t> Indices; // three per triangle
};

void Mesh_Split(const T_MeshSource& source, uint32_t material, std::vector<T_ModelSourceMesh>* meshes)
{
    T_ModelSourceMesh current;
    current.MaterialID = material;
    std::vector<uint32_t> remap(source.Vertices.size(), UINT32_MAX);
    std::vector<uint32_t> used;
    auto flush = [&]() {
        if (!current.Indices.empty())
            meshes->push_back(std::move(current));
        current = T_ModelSourceMesh();
        current.MaterialID = material;
        for (uint32_t v : used)
            remap[v] = UINT32_MAX;
        used.clear();
    };
    for (size_t t = 0; t + 2 < source.Indices.size(); t += 3) {
        unsigned fresh = 0;
        for (int c = 0; c < 3; ++c)
            fresh += remap[source.Indices[t + size_t(c)]] == UINT32_MAX ? 1 : 0;
        if (current.Vertices.size() + fresh > MESH_VERTICES_MAX)
            flush();
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = source.Indices[t + size_t(c)];
            if (remap[v] == UINT32_MAX) {
                remap[v] = uint32_t(current.Vertices.size());
                used.push_back(v);
                current.Vertices.push_back(source.Vertices[v]);
                current.VertexExtra.push_back(source.Joint[v]);
            }
            current.Indices.push_back(uint16_t(remap[v]));
        }
    }
    flush();
}

} // namespace

T_Vector3D Angles_FromQuaternion(float x, float y, float z, float w)
{
    // Inverse of q = qz * qy * qx (rotation about x first).
    const double sinPitch = std::clamp(2.0 * (double(w) * y - double(z) * x), -1.0, 1.0);
    return {float(std::atan2(2.0 * (double(w) * x + double(y) * z), 1.0 - 2.0 * (double(x) * x + double(y) * y))),
            float(std::asin(sinPitch)),
            float(std::atan2(2.0 * (double(w) * z + double(x) * y), 1.0 - 2.0 * (double(y) * y + double(z) * z)))};
}

bool Model_Convert(const aiScene& scene, const std::string& sourcePath, const T_ModelConvOptions& options,
                   T_ConvertedModel* out, std::string* error)
{
    const size_t slash = sourcePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : sourcePath.substr(0, slash + 1);
    const float scale = options.Scale;
    T_SceneNodes nodes;
    Nodes_Walk(scene.mRootNode, aiMatrix4x4(), nodes, 0);

    for (unsigned m = 0; m < scene.mNumMaterials; ++m)
        out->Model.Materials.push_back(Material_Convert(*scene.mMaterials[m], m, scene, folder, options, out));
    if (out->Model.Materials.empty())
        out->Model.Materials.push_back(T_ModelSourceMaterial());

    // Skeleton: bind poses from the bones' offset matrices where a mesh names the joint, else the node.
    const T_JointTable table = Joints_Select(scene, nodes);
    std::vector<aiMatrix4x4> bind(table.Nodes.size());
    std::vector<bool> fromBone(table.Nodes.size(), false);
    for (const aiNode* node : nodes.Order)
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (node->mMeshes[i] >= scene.mNumMeshes)
                continue;
            const aiMesh& mesh = *scene.mMeshes[node->mMeshes[i]];
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                auto found = table.ByName.find(Name_Of(mesh.mBones[b]->mName));
                if (found == table.ByName.end() || fromBone[size_t(found->second)])
                    continue;
                aiMatrix4x4 offset = mesh.mBones[b]->mOffsetMatrix;
                bind[size_t(found->second)] = nodes.Global.at(node) * offset.Inverse();
                fromBone[size_t(found->second)] = true;
            }
        }
    // Posing starts from the nodes' rest pose (which may differ from the bind pose, as glTF allows);
    // scale is taken out of every model-space matrix so that joints stay rigid.
    bool jointScaled = false;
    std::vector<aiMatrix4x4> rest(table.Nodes.size());
    for (size_t j = 0; j < table.Nodes.size(); ++j) {
        if (!fromBone[j])
            bind[j] = nodes.Global.at(table.Nodes[j]);
        for (aiMatrix4x4* m : {&bind[j], &rest[j]}) {
            if (m == &rest[j])
                *m = nodes.Global.at(table.Nodes[j]);
            T_Rigid rigid = Rigid_From(*m);
            const float mean = (rigid.Scaling.x + rigid.Scaling.y + rigid.Scaling.z) / 3.0f;
            jointScaled = jointScaled || std::fabs(rigid.Scaling.x - mean) > 1e-3f * mean ||
                          std::fabs(rigid.Scaling.y - mean) > 1e-3f * mean || std::fabs(rigid.Scaling.z - mean) > 1e-3f * mean;
            *m = Matrix_Rigid(rigid.Rotation, rigid.Translation * scale);
        }
    }
    if (jointScaled)
        out->Warnings.push_back("joints are scaled unevenly; the engine's joints keep rotation and translation "
                                "only (the scale is dropped)");
    std::vector<T_Rigid> relativeRigid(table.Nodes.size());
    for (size_t j = 0; j < table.Nodes.size(); ++j) {
        T_ModelSourceJoint joint;
        joint.Name = Name_Of(table.Nodes[j]->mName).substr(0, MODEL_JOINT_NAME_SIZE - 1);
        auto parent = table.Index.find(table.Nodes[j]->mParent);
        joint.Parent = parent == table.Index.end() ? -1 : parent->second;
        aiMatrix4x4 relative = rest[j];
        if (joint.Parent >= 0) {
            aiMatrix4x4 parentRest = rest[size_t(joint.Parent)];
            relative = parentRest.Inverse() * rest[j];
        }
        relativeRigid[j] = Rigid_From(relative);
        joint.Relative = Matrix_From(relative);
        joint.Bind = Matrix_From(bind[j]);
        out->Joints.push_back(joint);
    }

    // Animations one after the other; joints a clip leaves alone hold their bind pose through it.
    float offset = 0.0f, drift = 0.0f;
    bool scaleKeys = false;
    for (unsigned a = 0; a < scene.mNumAnimations && !out->Joints.empty(); ++a) {
        const aiAnimation& animation = *scene.mAnimations[a];
        const double ticksPerSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond : DEFAULT_TICKS_PER_SECOND;
        const float length = float(animation.mDuration / ticksPerSecond * 1000.0);
        std::vector<bool> animated(out->Joints.size(), false);
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            auto found = table.ByName.find(Name_Of(channel.mNodeName));
            if (found == table.ByName.end())
                continue;
            const size_t j = size_t(found->second);
            const T_Rigid local = Rigid_From(table.Nodes[j]->mTransformation);
            Channel_Keys(channel, ticksPerSecond, offset, relativeRigid[j].Rotation, local.Translation * scale, scale,
                         &out->Joints[j], &drift, &scaleKeys);
            animated[j] = true;
        }
        for (size_t j = 0; j < out->Joints.size(); ++j) {
            std::vector<T_ModelSourceKey>& keys = out->Joints[j].Rotations;
            if (!animated[j] || keys.empty() || keys.back().Time < offset)
                keys.push_back({offset, {0.0f, 0.0f, 0.0f}});
            if (keys.back().Time < offset + length)
                keys.push_back({offset + length, keys.back().Value});
        }
        T_ModelAnimationWindow window;
        window.Name = Name_Of(animation.mName);
        if (window.Name.empty())
            window.Name = "animation" + std::to_string(a);
        window.Start = offset;
        window.End = offset + length;
        out->Animations.push_back(window);
        offset += length + 1.0f; // one millisecond apart, so a window's last key is not the next one's first
    }
    if (drift > 1e-3f * std::max(scale, 1e-3f))
        out->Warnings.push_back("translation keys move joints up to " + std::to_string(drift) +
                                " units from their bind pose; the engine keeps them but applies rotation keys only");
    if (scaleKeys)
        out->Warnings.push_back("scale keys are dropped: the engine's joints have no scale");

    // Meshes in model space, each vertex with its strongest joint.
    unsigned skipped = 0, morphed = 0, multiInfluence = 0;
    T_MeshSource source;
    for (const aiNode* node : nodes.Order) {
        const aiMatrix4x4 global = nodes.Global.at(node);
        aiMatrix3x3 normalMatrix(global);
        normalMatrix.Inverse().Transpose();
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (node->mMeshes[i] >= scene.mNumMeshes)
                continue;
            const aiMesh& mesh = *scene.mMeshes[node->mMeshes[i]];
            if (mesh.mNumAnimMeshes > 0)
                ++morphed;
            source = T_MeshSource();
            source.Vertices.resize(mesh.mNumVertices);
            source.Joint.assign(mesh.mNumVertices, MODEL_JOINT_NO_JOINT);
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                const aiVector3D p = global * mesh.mVertices[v] * scale;
                aiVector3D n = mesh.mNormals ? normalMatrix * mesh.mNormals[v] : aiVector3D(0, 1, 0);
                if (n.SquareLength() > 0.0f)
                    n.Normalize();
                const aiVector3D uv = mesh.mTextureCoords[0] ? mesh.mTextureCoords[0][v] : aiVector3D();
                source.Vertices[v] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, uv.x, uv.y};
            }
            std::vector<float> strongest(mesh.mNumVertices, 0.0f);
            std::vector<uint8_t> influences(mesh.mNumVertices, 0);
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiBone& bone = *mesh.mBones[b];
                auto found = table.ByName.find(Name_Of(bone.mName));
                if (found == table.ByName.end())
                    continue;
                for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                    const aiVertexWeight& weight = bone.mWeights[w];
                    if (weight.mVertexId >= mesh.mNumVertices || !(weight.mWeight > 1e-3f))
                        continue;
                    influences[weight.mVertexId] = uint8_t(std::min(255, influences[weight.mVertexId] + 1));
                    if (weight.mWeight > strongest[weight.mVertexId]) {
                        strongest[weight.mVertexId] = weight.mWeight;
                        source.Joint[weight.mVertexId] = uint32_t(found->second);
                    }
                }
            }
            for (uint8_t count : influences)
                multiInfluence += count > 1 ? 1 : 0;
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                if (face.mNumIndices != 3) {
                    ++skipped;
                    continue;
                }
                bool valid = true;
                for (int c = 0; c < 3; ++c)
                    valid = valid && face.mIndices[c] < mesh.mNumVertices;
                if (!valid) {
                    ++skipped;
                    continue;
                }
                source.Indices.insert(source.Indices.end(), face.mIndices, face.mIndices + 3);
            }
            const uint32_t material = mesh.mMaterialIndex < out->Model.Materials.size() ? mesh.mMaterialIndex : 0;
            Mesh_Split(source, material, &out->Model.Meshes);
        }
    }
    if (multiInfluence > 0)
        out->Warnings.push_back(std::to_string(multiInfluence) + " vertices are moved by more than one joint; the "
                                "engine's model keeps one joint per vertex (the strongest)");
    if (morphed > 0)
        out->Warnings.push_back(std::to_string(morphed) + " meshes have morph targets, which the engine's model "
                                "cannot hold; the base shape is kept");
    if (skipped > 0)
        out->Warnings.push_back(std::to_string(skipped) + " points, lines and broken faces dropped (the model holds triangles)");
    if (out->Model.Meshes.empty()) {
        if (error)
            *error = "holds no triangles";
        return false;
    }

    T_Vector3D low = {INFINITY, INFINITY, INFINITY}, high = {-INFINITY, -INFINITY, -INFINITY};
    for (const T_ModelSourceMesh& mesh : out->Model.Meshes)
        for (const T_Vertex_PNT1& v : mesh.Vertices) {
            const T_Vector3D& p = v.Position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    out->Model.Bounds.Min = low;
    out->Model.Bounds.Max = high;
    out->Model.Bounds.Center = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    const T_Vector3D reach = {high.x - out->Model.Bounds.Center.x, high.y - out->Model.Bounds.Center.y,
                              high.z - out->Model.Bounds.Center.z};
    out->Model.Bounds.Radius = std::sqrt(reach.x * reach.x + reach.y * reach.y + reach.z * reach.z);
    out->Model.Animated = !out->Animations.empty();
    return true;
}
