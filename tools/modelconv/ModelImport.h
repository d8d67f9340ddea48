// Conversion of an imported scene (assimp) into the engine's model file: meshes, materials, textures,
// skeleton and keys, with a warning for each thing the engine's model cannot hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ModelJointWriter.h"
#include "formats/ModelWriter.h"

struct aiScene;

struct T_ModelConvOptions {
    float Scale = 1.0f;         // applied to positions and joint translations
    std::string TexturePrefix;  // stored before each texture file name (the engine opens the name as stored)
    std::string TextureStem;    // file names of extracted textures: <stem>_<n>.png
};

// A texture the model names: copied from a file beside the source, or embedded in it.
struct T_ModelTexture {
    std::string OutputName;      // file name written next to the model file
    std::string SourcePath;      // file to read, empty for embedded data
    std::vector<uint8_t> Encoded;  // embedded compressed image (PNG, JPEG...), when SourcePath is empty
    unsigned Width = 0, Height = 0; // embedded raw BGRA texels, when Encoded is empty
    std::vector<uint8_t> Bgra;
};

struct T_ModelAnimationWindow {
    std::string Name;
    float Start = 0.0f, End = 0.0f; // animation milliseconds: the window for SetAnimationSequenz
};

struct T_ConvertedModel {
    T_ModelSource Model;
    std::vector<T_ModelSourceJoint> Joints;          // empty for a model without a skeleton
    std::vector<T_ModelAnimationWindow> Animations;  // all animations, one after the other in time
    std::vector<T_ModelTexture> Textures;
    std::vector<std::string> Warnings;
};

// Converts scene, read from sourcePath (textures are found relative to its folder). Every mesh is
// placed in model space by its node; meshes over 65,535 vertices are split. False (reason in *error)
// for a scene without a triangle. Warnings: vertices moved by more than one joint (the strongest is
// kept), scale and scale keys, translation keys, morph targets, missing textures, points and lines.
bool Model_Convert(const aiScene& scene, const std::string& sourcePath, const T_ModelConvOptions& options,
                   T_ConvertedModel* out, std::string* error);

// Euler angles (about x, then y, then z; radians) whose engine quaternion is (x, y, z, w).
T_Vector3D Angles_FromQuaternion(float x, float y, float z, float w);
