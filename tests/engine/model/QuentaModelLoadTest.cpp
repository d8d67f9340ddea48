// CQuentaModel loaders: both layouts as written by the writers, the progress log, damaged input, copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ModelFixtures.h"
#include "model/ModelMilkShape.h"
#include "model/QuentaModel.h"
#include "support/Posix.h"

namespace {

enum class Layout { File, Block };

const char* LayoutName(Layout layout) { return layout == Layout::File ? "file" : "block"; }

std::vector<uint8_t> Layout_Bytes(Layout layout, const T_ModelSource& source)
{
    std::vector<uint8_t> bytes;
    if (layout == Layout::File)
        ModelFile_Append(bytes, source);
    else
        ModelBlock_Append(bytes, source);
    return bytes;
}

void ExpectEmpty(const CModel& model)
{
    EXPECT_EQ(0u, model.MaterialCount);
    EXPECT_EQ(nullptr, model.Materials);
    EXPECT_EQ(0u, model.MeshCount);
    EXPECT_EQ(nullptr, model.Meshes);
    EXPECT_EQ(0.0f, model.Bounds.Radius);
}

class QuentaModelLoad : public ::testing::Test {
protected:
    QuentaModelLoad() : renderer("model_load_log.txt")
    {
        model.Renderer = &renderer.Dx;
        const std::vector<uint32_t> pixels(4, 0xFF808080u);
        Tga_Write("tex", 2, 2, pixels);
        Tga_Write("ab", 2, 2, pixels); // present, yet its name is too short to be looked up
    }

    // Loads bytes in the given layout; a block is read from a stream holding it and 3 more bytes.
    bool Load(Layout layout, const std::vector<uint8_t>& bytes, long* streamEnd = nullptr)
    {
        if (layout == Layout::File) {
            FILE* file = std::fopen("model_load.q3m", "wb");
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            return model.LoadModel(nullptr, const_cast<char*>("model_load.q3m"), 1.0f, nullptr);
        }
        std::vector<uint8_t> stream = bytes;
        stream.insert(stream.end(), {0xAA, 0xBB, 0xCC});
        FILE* file = fmemopen(stream.data(), stream.size(), "rb");
        const bool ok = model.LoadDataPart(file);
        if (streamEnd)
            *streamEnd = std::ftell(file);
        std::fclose(file);
        return ok;
    }
    bool LoadPrefix(Layout layout, const std::vector<uint8_t>& bytes, size_t length)
    {
        if (layout == Layout::File)
            return Load(layout, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        // A block that ends early is the end of its stream.
        std::vector<uint8_t> stream(bytes.begin(), bytes.begin() + static_cast<long>(length));
        FILE* file = fmemopen(stream.empty() ? nullptr : stream.data(), length, "rb");
        if (!file)
            file = std::fopen("/dev/null", "rb");
        const bool ok = model.LoadDataPart(file);
        std::fclose(file);
        return ok;
    }
    std::string LastLogLine()
    {
        std::string text = renderer.LogText();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t cut = text.rfind('\n');
        return cut == std::string::npos ? text : text.substr(cut + 1);
    }

    ModelRendererFixture renderer;
    CQuentaModel model;
};

TEST_F(QuentaModelLoad, BothLayoutsLoadWhatTheWriterWrote)
{
    ASSERT_TRUE(renderer.DeviceReady);
    const T_ModelSource source = ModelSource_Sample();
    const unsigned texId = renderer.Dx.Texture_AddToList(const_cast<char*>("tex"));
    ASSERT_LT(texId, TEXTURE_NONE);
    for (Layout layout : {Layout::File, Layout::Block}) {
        SCOPED_TRACE(LayoutName(layout));
        model = CQuentaModel();
        model.Renderer = &renderer.Dx;
        const std::vector<uint8_t> bytes = Layout_Bytes(layout, source);
        long streamEnd = -1;
        ASSERT_TRUE(Load(layout, bytes, &streamEnd));

        ASSERT_EQ(2u, model.MaterialCount);
        const D3DMATERIAL9& first = model.Materials[0].Material;
        EXPECT_EQ(1.0f, first.Diffuse.r);
        EXPECT_NEAR(0.502f, first.Diffuse.g, 0.001f);
        EXPECT_EQ(0.0f, first.Diffuse.b);
        EXPECT_EQ(1.0f, first.Diffuse.a);
        EXPECT_NEAR(0.4f, first.Ambient.g, 0.002f);
        EXPECT_EQ(12.5f, first.Power);
        EXPECT_EQ(texId, model.Materials[0].Texture);
        EXPECT_EQ(TEXTURE_CLEAR, model.Materials[1].Texture);
        EXPECT_NEAR(0.5f, model.Materials[1].Material.Diffuse.a, 0.002f);
        EXPECT_EQ(0xC0FFEEu, model.InfoWord);

        ASSERT_EQ(2u, model.MeshCount);
        for (uint32_t m = 0; m < 2; ++m) {
            const T_ModelMesh& mesh = model.Meshes[m];
            const T_ModelSourceMesh& written = source.Meshes[m];
            EXPECT_EQ(written.MaterialID, mesh.MaterialID);
            ASSERT_EQ(written.Vertices.size(), mesh.VertexCount);
            ASSERT_EQ(written.Indices.size() / 3, mesh.FaceCount);
            EXPECT_EQ(mesh.FaceCount, mesh.CollideFaceCount);
            EXPECT_EQ(0, std::memcmp(written.Vertices.data(), mesh.Vertices, mesh.VertexCount * sizeof(T_Vertex_PNT1)));
            EXPECT_NE(mesh.Indices, mesh.CollideIndices);
            for (uint32_t i = 0; i < mesh.FaceCount * 3; ++i) {
                EXPECT_EQ(written.Indices[i], mesh.Indices[i]);
                EXPECT_EQ(mesh.Indices[i], mesh.CollideIndices[i]);
            }
            for (uint32_t f = 0; f < mesh.FaceCount; ++f)
                EXPECT_EQ(written.FaceExtra[f], mesh.FaceExtra[f]);
        }
        EXPECT_EQ(13u, model.Meshes[0].VertexExtra[2]);
        EXPECT_EQ(0u, model.Meshes[1].VertexExtra[0]);

        EXPECT_EQ(2.0f, model.Bounds.Max.y);
        EXPECT_EQ(1.0f, model.Bounds.Center.z);
        if (layout == Layout::File) {
            EXPECT_NEAR(std::sqrt(3.0f), model.Bounds.Radius, 1e-6f); // not stored: |max - centre|
            EXPECT_FALSE(model.Animated);
        } else {
            EXPECT_EQ(5.0f, model.Bounds.Radius);
            EXPECT_TRUE(model.Animated);
            EXPECT_EQ(static_cast<long>(bytes.size()), streamEnd); // left right after the block
        }
    }
}

TEST_F(QuentaModelLoad, TextureNamesOfThreeCharactersAreLookedUp)
{
    T_ModelSource source = ModelSource_Sample();
    source.Materials[1].Texture = "abx"; // three characters, no such file
    for (Layout layout : {Layout::File, Layout::Block}) {
        SCOPED_TRACE(LayoutName(layout));
        ASSERT_TRUE(Load(layout, Layout_Bytes(layout, source)));
        EXPECT_EQ(TEXTURE_NONE, model.Materials[1].Texture);
        EXPECT_NE(std::string::npos, renderer.LogText().find("Texture abx: "));
    }
}

TEST_F(QuentaModelLoad, ModelsWithoutMeshesStillReadTheirBounds)
{
    T_ModelSource source = ModelSource_Sample();
    source.Meshes.clear();
    for (Layout layout : {Layout::File, Layout::Block}) {
        SCOPED_TRACE(LayoutName(layout));
        ASSERT_TRUE(Load(layout, Layout_Bytes(layout, source)));
        EXPECT_EQ(0u, model.MeshCount);
        EXPECT_EQ(nullptr, model.Meshes);
        EXPECT_EQ(2u, model.MaterialCount);
        EXPECT_EQ(2.0f, model.Bounds.Max.x);
        EXPECT_TRUE(model.RenderModel());
    }
}

TEST_F(QuentaModelLoad, ModelFileLogsEveryFieldInOrder)
{
    T_ModelSource source;
    source.Materials.resize(1);
    T_ModelSourceMaterial& m = source.Materials[0];
    m.Ambient = {0.0f, 1.0f, 128.0f / 255.0f, 1.0f};
    m.Diffuse = {1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
    m.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Power = 2.5f;
    m.Values[0] = 1;
    m.Values[1] = 2;
    m.Values[2] = 4000000000u;
    m.Texture = "ab";
    m.Texture2 = "second.tga";
    m.Flags[0] = 0;
    m.Flags[1] = 1;
    m.Flags[2] = 7;
    m.Words[0] = -3;
    m.Words[2] = 9;
    m.Name = "Body";
    source.Meshes.resize(1);
    source.Meshes[0].Floats[0] = 0.5f;
    source.Meshes[0].Floats[9] = -1.0f;
    source.Meshes[0].Vertices = {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 0, 0), Vertex(0, 1, 0, 0, 0)};
    source.Meshes[0].Indices = {0, 2, 1};
    ASSERT_TRUE(Load(Layout::File, Layout_Bytes(Layout::File, source)));
    EXPECT_EQ(" Obj -> Mat Count = 1 \n"
              " Obj -> Ambient 0 255 128 255 \n"
              " Obj -> Diffuse 255 128 0 255 \n"
              " Obj -> Emissive 0 0 0 0 \n"
              " Obj -> Specular 255 255 255 255 \n"
              " Obj -> SpecPower 2.500000 \n"
              " Obj -> ui 1 2 4000000000 \n"
              " Obj -> Tex1 File = ab \n"
              " Obj -> Tex2 File = second.tga \n"
              " Obj -> Tex3 File =  \n"
              " Obj -> 3 Bool 0 1 1 \n"
              " Obj -> 3 dword -3 0 9 \n"
              " Obj -> Name = Body \n"
              " Obj -> Mesh Count = 1 \n"
              " Obj -> Mesh MatID  = 0 \n"
              " Obj -> 10 Float 0.500000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
              "0.000000 -1.000000\n"
              " Obj -> Vertex Count = 3 \n"
              " Obj -> Vertex Face 1 \n",
              renderer.LogText());
}

// Every prefix of a valid file or block is refused without reading past it, and leaves the model
// empty with a log line naming what ran out.
TEST_F(QuentaModelLoad, EveryTruncationIsRefused)
{
    T_ModelSource source = ModelSource_Sample();
    source.Meshes.resize(1);
    source.Materials.resize(1);
    for (Layout layout : {Layout::File, Layout::Block}) {
        SCOPED_TRACE(LayoutName(layout));
        const std::vector<uint8_t> bytes = Layout_Bytes(layout, source);
        for (size_t length = 0; length < bytes.size(); ++length) {
            ASSERT_TRUE(Load(layout, bytes)) << "the whole input loads";
            renderer.LogRestart();
            ASSERT_FALSE(LoadPrefix(layout, bytes, length)) << "prefix of " << length << " bytes";
            ExpectEmpty(model);
            const std::string line = LastLogLine();
            ASSERT_NE(std::string::npos, line.find(layout == Layout::File ? "Model \"model_load.q3m\" is damaged: "
                                                                          : "Model block at offset 0 is damaged: "))
                << line;
            ASSERT_TRUE(line.find("data ends inside") != std::string::npos || line.find(" left") != std::string::npos)
                << line;
        }
    }
}

TEST_F(QuentaModelLoad, DamagedCountsAndIndicesAreRefused)
{
    struct Case {
        const char* what;
        void (*damage)(T_ModelSource&);
        const char* logged;
    };
    const Case cases[] = {
        {"vertex index", [](T_ModelSource& s) { s.Meshes[1].Indices[4] = 4; }, "mesh 1 triangle 1 uses vertex 4 of 4"},
        {"material id", [](T_ModelSource& s) { s.Meshes[0].MaterialID = 2; }, "mesh 0 uses material 2 of 2"},
        {"material id without materials", [](T_ModelSource& s) { s.Materials.clear(); }, "mesh 0 uses material 0 of 0"},
    };
    for (Layout layout : {Layout::File, Layout::Block}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(LayoutName(layout)) + " " + c.what);
            T_ModelSource source = ModelSource_Sample();
            c.damage(source);
            ASSERT_TRUE(Load(layout, Layout_Bytes(layout, ModelSource_Sample())));
            EXPECT_FALSE(Load(layout, Layout_Bytes(layout, source)));
            ExpectEmpty(model);
            EXPECT_NE(std::string::npos, LastLogLine().find(c.logged)) << LastLogLine();
        }
    }
}

// Counts far beyond the data are refused before anything is allocated for them.
TEST_F(QuentaModelLoad, CountsBeyondTheDataAreRefused)
{
    const T_ModelSource source = ModelSource_Sample();
    struct Case {
        Layout layout;
        size_t offset; // of the count in the written bytes
        const char* logged;
    };
    const size_t fileMesh = 208 + 4 + 2 * 884 + 8;
    const size_t blockMesh = 4 + 2 * 328 + 4 + 40 + 4;
    const Case cases[] = {
        {Layout::File, 208, "material count 4294967295 needs"},
        {Layout::File, 208 + 4 + 2 * 884 + 4, "mesh count 4294967295 needs"},
        {Layout::File, fileMesh + 45, "vertex count 4294967295 needs"},
        {Layout::File, fileMesh + 49 + 3 * 36, "face count 4294967295 needs"},
        {Layout::Block, 0, "material count 4294967295 needs"},
        {Layout::Block, blockMesh - 4, "mesh count 4294967295 needs"},
        {Layout::Block, blockMesh + 4, "vertex count 4294967295 needs"},
        {Layout::Block, blockMesh + 8 + 3 * 36, "face count 4294967295 needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LayoutName(c.layout)) + " " + c.logged);
        std::vector<uint8_t> bytes = Layout_Bytes(c.layout, source);
        ASSERT_LE(c.offset + 4, bytes.size());
        std::memset(&bytes[c.offset], 0xFF, 4);
        EXPECT_FALSE(Load(c.layout, bytes));
        ExpectEmpty(model);
        EXPECT_NE(std::string::npos, LastLogLine().find(c.logged)) << LastLogLine();
    }
}

#ifndef _WIN32 // pipes reached through /proc are Linux's
// A stream that cannot seek gives no size to check counts against: a false count must run out of
// data, not memory. The file is reached as a pipe through its /proc path, the block as the pipe.
TEST_F(QuentaModelLoad, FalseCountsInAPipeRunOutOfData)
{
    const T_ModelSource source = ModelSource_Sample();
    struct Case {
        Layout layout;
        size_t offset; // of the count in the written bytes
    };
    const Case cases[] = {
        {Layout::File, 208},                    // materials
        {Layout::File, 208 + 4 + 2 * 884 + 4},  // meshes
        {Layout::Block, 0},                     // materials
        {Layout::Block, 4 + 2 * 328 + 4 + 40},  // meshes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << LayoutName(c.layout) << " count at " << c.offset);
        std::vector<uint8_t> bytes = Layout_Bytes(c.layout, source);
        ASSERT_LE(c.offset + 4, bytes.size());
        std::memset(&bytes[c.offset], 0xFF, 4);
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(ends[1], bytes.data(), bytes.size()));
        close(ends[1]);
        bool loaded = true;
        if (c.layout == Layout::File) {
            // A model file must be a regular file: the pipe is refused before it is read.
            const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
            EXPECT_FALSE(model.LoadModel(nullptr, const_cast<char*>(path.c_str()), 1.0f, nullptr));
            close(ends[0]);
            ExpectEmpty(model);
            EXPECT_NE(std::string::npos, LastLogLine().find("not loaded: not a regular file")) << LastLogLine();
            continue;
        } else {
            FILE* stream = fdopen(ends[0], "rb");
            ASSERT_NE(nullptr, stream);
            loaded = model.LoadDataPart(stream);
            std::fclose(stream);
        }
        EXPECT_FALSE(loaded);
        ExpectEmpty(model);
        EXPECT_NE(std::string::npos, LastLogLine().find("data ends inside")) << LastLogLine();
    }
}
#endif

TEST_F(QuentaModelLoad, UnreadablePathLeavesTheModelUnchanged)
{
    ASSERT_TRUE(Load(Layout::File, Layout_Bytes(Layout::File, ModelSource_Sample())));
    const std::string before = renderer.LogText();
    EXPECT_FALSE(model.LoadModel(nullptr, const_cast<char*>("no/such/model.q3m"), 1.0f, nullptr));
    EXPECT_FALSE(model.LoadModel(nullptr, nullptr, 1.0f, nullptr));
    EXPECT_EQ(2u, model.MeshCount);
    EXPECT_EQ(3u, model.Meshes[0].VertexCount);
    EXPECT_EQ(before, renderer.LogText());
}

// Copies share the arrays; whichever copy goes or reloads first, the others stay valid, and the
// arrays are released once (the sanitizer build checks both).
TEST_F(QuentaModelLoad, CopiesShareArraysAndReleaseThemOnce)
{
    ASSERT_TRUE(Load(Layout::Block, Layout_Bytes(Layout::Block, ModelSource_Sample())));
    auto* copy = new CQuentaModel(model);
    CQuentaModel assigned;
    assigned = model;
    EXPECT_EQ(model.Meshes, copy->Meshes);
    EXPECT_EQ(model.Meshes[1].Indices, assigned.Meshes[1].Indices);

    std::vector<uint8_t> damaged = Layout_Bytes(Layout::Block, ModelSource_Sample());
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(LoadPrefix(Layout::Block, damaged, damaged.size()));
    ExpectEmpty(model);
    EXPECT_EQ(3u, copy->Meshes[1].Indices[5]);
    delete copy;
    EXPECT_EQ(2.0f, assigned.Meshes[1].Vertices[2].Position.x);
    EXPECT_EQ(TEXTURE_CLEAR, assigned.Materials[1].Texture);
}

TEST_F(QuentaModelLoad, WithoutRendererLoadsSilentlyWithoutTextures)
{
    model.Renderer = nullptr;
    for (Layout layout : {Layout::File, Layout::Block}) {
        SCOPED_TRACE(LayoutName(layout));
        ASSERT_TRUE(Load(layout, Layout_Bytes(layout, ModelSource_Sample())));
        EXPECT_EQ(TEXTURE_NONE, model.Materials[0].Texture);
        EXPECT_EQ(TEXTURE_CLEAR, model.Materials[1].Texture);
        EXPECT_FALSE(model.RenderModel());
    }
    EXPECT_EQ("", renderer.LogText());
}

} // namespace
