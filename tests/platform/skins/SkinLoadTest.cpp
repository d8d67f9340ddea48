// Skin loading: bounds and buffers of a fixture, folder search, once-only loading, refusals with log lines.
#include "SkinTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "skins/SkinManager.h"
#include "support/Child.h"

namespace {

// A box from (-1, 0, -2) to (3, 2, 2): 8 positions, quads, no normals, no texture coordinates.
const char* const kOffsetBoxObj =
    "v -1 0 -2\nv 3 0 -2\nv 3 2 -2\nv -1 2 -2\nv -1 0 2\nv 3 0 2\nv 3 2 2\nv -1 2 2\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";

} // namespace

// The box is deliberately off the origin, so a centre or radius computed as if it stood at the
// origin gives wrong numbers.
TEST_F(SkinTest, BoxLoadsWithItsBoundsBuffersAndSmoothNormals)
{
    ASSERT_TRUE(File_Write(Local("box.obj"), kOffsetBoxObj));
    CSkin* skin = Add("box.obj");
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->Name, "box.obj");
    const T_BoundingData& b = skin->BoundingData;
    EXPECT_FLOAT_EQ(b.Min.x, -1.0f);
    EXPECT_FLOAT_EQ(b.Min.y, 0.0f);
    EXPECT_FLOAT_EQ(b.Min.z, -2.0f);
    EXPECT_FLOAT_EQ(b.Max.x, 3.0f);
    EXPECT_FLOAT_EQ(b.Max.y, 2.0f);
    EXPECT_FLOAT_EQ(b.Max.z, 2.0f);
    EXPECT_FLOAT_EQ(b.Center.x, 1.0f);
    EXPECT_FLOAT_EQ(b.Center.y, 1.0f);
    EXPECT_FLOAT_EQ(b.Center.z, 0.0f);
    EXPECT_FLOAT_EQ(b.Radius, 3.0f); // sqrt(2^2 + 1^2 + 2^2)

    const T_DeviceCall* vb = Device()->Last("CreateVertexBuffer");
    const T_DeviceCall* ib = Device()->Last("CreateIndexBuffer");
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    // A vertex takes 32 bytes: 12 for the position, 12 for the normal and 8 for one pair of
    // texture coordinates. Args follow the parameter order of the Direct3D call, so 0 is the
    // length in bytes and 2 the vertex format, or the index format for the index buffer.
    EXPECT_EQ(vb->Args[0], 8u * 32u) << "one vertex per position: no normal or texture index splits them";
    EXPECT_EQ(vb->Args[2], uint64_t(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    // Six quads split into two triangles each give 12 triangles and 36 indices.
    EXPECT_EQ(ib->Args[0], 36u * 2u) << "12 triangles of 16-bit indices";
    EXPECT_EQ(ib->Args[2], uint64_t(D3DFMT_INDEX16));

    // Drawing is what lets the test see the vertices: the recorded call carries their bytes in
    // Data.
    skin->Render_Model();
    const T_DeviceCall* draw = Device()->Last("DrawIndexedPrimitive");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->Args[3], 8u);  // vertices
    EXPECT_EQ(draw->Args[5], 12u); // triangles
    // Each corner's normal leans out of all three faces that meet there.
    for (size_t v = 0; v < draw->VertexCount(); ++v) {
        D3DVECTOR p = draw->Position(v);
        // The normal follows the 12 bytes of the position in each 32-byte vertex.
        const float* n = reinterpret_cast<const float*>(draw->Data.data() + v * 32 + 12);
        // The product is positive when the normal and the offset from the centre (1, 1, 0) have
        // the same sign. For corner (3, 2, 2) the offset is (2, 1, 2), so all three parts of the
        // normal must be positive.
        EXPECT_GT(n[0] * (p.x - 1.0f), 0.0f) << "vertex " << v;
        EXPECT_GT(n[1] * (p.y - 1.0f), 0.0f) << "vertex " << v;
        EXPECT_GT(n[2] * p.z, 0.0f) << "vertex " << v;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
    }
    // The file names no material, yet the count is 1: the faces still need one to be drawn with.
    EXPECT_EQ(LogLines("box.obj loaded: 8 vertices, 12 triangles, 1 materials").size(), 1u);
}

// OBJ counts v upward from the bottom and Direct3D downward from the top, so the loader stores 1 -
// v. The fourth pair (0.5, 0.25) must arrive as (0.5, 0.75), while u stays as it is.
TEST_F(SkinTest, TextureCoordinatesTurnToTheDeviceConventionAndSplitVertices)
{
    // The same position with two texture coordinates becomes two vertices.
    ASSERT_TRUE(File_Write(Local("uv.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 0.5 0.25\n"
                                            "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1/4/1 3/3/1 2/2/1\n"));
    CSkin* skin = Add("uv.obj");
    ASSERT_NE(skin, nullptr);
    skin->Render_Model();
    const T_DeviceCall* draw = Device()->Last("DrawIndexedPrimitive");
    ASSERT_NE(draw, nullptr);
    // Six corners give four vertices: the second triangle reuses (v3, vt3) and (v2, vt2), and only
    // its first corner is a new combination.
    ASSERT_EQ(draw->Args[3], 4u);
    // Vertex order follows first use: (v1, vt1), (v2, vt2), (v3, vt3), (v1, vt4).
    EXPECT_FLOAT_EQ(draw->TexCoord(0, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(draw->TexCoord(1, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(draw->TexCoord(2, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(draw->TexCoord(3, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(draw->TexCoord(3, 0, 1), 0.75f);
    // The file's winding is kept.
    EXPECT_EQ(draw->Index(0), 0u);
    EXPECT_EQ(draw->Index(1), 1u);
    EXPECT_EQ(draw->Index(2), 2u);
}

// The same name exists in both folders with different boxes, so the upper x bound tells which file
// was read: 1 for the local box, 3 for the global one.
TEST_F(SkinTest, LocalFolderWinsAndEachNameLoadsOnce)
{
    ASSERT_TRUE(File_Write(Local("tree.obj"), kBoxObj));
    ASSERT_TRUE(File_Write(Global("tree.obj"), kOffsetBoxObj));
    ASSERT_TRUE(File_Write(Global("rock.obj"), kOffsetBoxObj));
    CSkin* tree = Add("tree.obj");
    ASSERT_NE(tree, nullptr);
    EXPECT_FLOAT_EQ(tree->BoundingData.Max.x, 1.0f) << "the local box, not the global one";
    CSkin* rock = Add("rock.obj");
    ASSERT_NE(rock, nullptr);
    EXPECT_FLOAT_EQ(rock->BoundingData.Max.x, 3.0f) << "found in the global folder";
    // A repeated name must return the same pointer, not an equal copy. Four requests therefore
    // leave two vertex buffers.
    EXPECT_EQ(Add("tree.obj"), tree);
    EXPECT_EQ(Add("rock.obj"), rock);
    EXPECT_EQ(Device()->Count("CreateVertexBuffer"), 2u);
}

TEST_F(SkinTest, BadFilesAndNamesGiveNullAndOneLogLine)
{
    // This file really exists, so the refusal of the path that leads to it cannot be explained by
    // a missing file.
    ASSERT_TRUE(File_Write(Global("outside.obj"), kBoxObj));
    struct Case {
        const char* Name;
        const char* Text; // null: no file
        const char* Logged;
    };
    // Index 9 and normal 4 point past the ends of their lists, which OBJ counts from 1. The value
    // 1e39 is above the largest float, about 3.4e38, and would become infinity. The last name
    // shows that backslashes count as folder separators too.
    const Case cases[] = {
        {"missing.obj", nullptr, "not found in"},
        {"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "does not exist"},
        {"normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//4\n", "does not exist"},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "no triangles"},
        {"empty.obj", "", "no triangles"},
        {"huge.obj", "v 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not a finite number"},
        {"../global/outside.obj", nullptr, "leads out of the skin folders"},
        {"/etc/hostname", nullptr, "leads out of the skin folders"},
        {"sub\\..\\..\\x.obj", nullptr, "leads out of the skin folders"},
    };
    for (const Case& c : cases) {
        if (c.Text) {
            ASSERT_TRUE(File_Write(Local(c.Name), c.Text));
        }
        EXPECT_EQ(Add(c.Name), nullptr) << c.Name;
        // The lines are picked by reason and then searched for the name, so a line with the right
        // reason about another file does not count.
        bool named = false;
        for (const std::string& line : LogLines(c.Logged))
            named = named || line.find(c.Name) != std::string::npos;
        EXPECT_TRUE(named) << c.Name << " should be logged with \"" << c.Logged << "\"";
        // A name that failed is not tried or logged again.
        size_t before = LogLines(c.Name).size();
        // Failures are remembered by name, unlike in the texture list, where a failed path is
        // tried again. A model that is requested over and over thus logs its failure once.
        EXPECT_EQ(Add(c.Name), nullptr) << c.Name;
        EXPECT_EQ(LogLines(c.Name).size(), before) << c.Name;
    }
    EXPECT_EQ(Add(""), nullptr);
    EXPECT_EQ(LogLines("Skin: no file name given").size(), 1u);
    // No case may get as far as the device, so a refused file leaves no buffer behind.
    EXPECT_EQ(Device()->Count("CreateVertexBuffer"), 0u);
}

TEST_F(SkinTest, NoRendererMeansNoSkin)
{
    ASSERT_TRUE(File_Write(Local("box.obj"), kBoxObj));
    CSkinManager unlinked;
    // The manager gets the same local folder as the fixture's, where the file exists. Without it,
    // null could simply mean that the file was not found.
    std::snprintf(unlinked.LocalObjPath, sizeof(unlinked.LocalObjPath), "%s", skins.LocalObjPath);
    // A writable array, because AddSkinToList is handed a plain char pointer.
    char name[] = "box.obj";
    EXPECT_EQ(unlinked.AddSkinToList(name), nullptr);
}

TEST_F(SkinTest, MoreThan65535VerticesUse32BitIndices)
{
    std::string text;
    // A 16-bit index ends at 65535. The 21846 triangles have 65538 vertices and need indices up to
    // 65537, while one triangle fewer would still fit.
    const unsigned triangles = 21846; // 65538 vertices, one triangle each
    for (unsigned t = 0; t < triangles; ++t) {
        float x = float(t);
        // The last corner of each triangle has the same position as the first corner of the next
        // one. They are separate v lines, so the vertex count stays at three per triangle only as
        // long as vertices are not merged by position.
        text += "v " + std::to_string(x) + " 0 0\nv " + std::to_string(x + 0.5f) + " 1 0\nv " +
                std::to_string(x + 1) + " 0 0\n";
    }
    // Face indices in an OBJ start at 1, so triangle 0 uses 1, 2 and 3.
    for (unsigned t = 0; t < triangles; ++t)
        text += "f " + std::to_string(t * 3 + 1) + " " + std::to_string(t * 3 + 2) + " " + std::to_string(t * 3 + 3) + "\n";
    ASSERT_TRUE(File_Write(Local("big.obj"), text));
    CSkin* skin = Add("big.obj");
    ASSERT_NE(skin, nullptr);
    const T_DeviceCall* ib = Device()->Last("CreateIndexBuffer");
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->Args[2], uint64_t(D3DFMT_INDEX32));
    EXPECT_EQ(ib->Args[0], uint64_t(triangles) * 3u * 4u);
    skin->Render_Model();
    const T_DeviceCall* draw = Device()->Last("DrawIndexedPrimitive");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->IndexSize, 4u);
    // The last index must be 65537. Cut to 16 bits it would read 1, so this also catches a wide
    // buffer filled with narrowed values.
    EXPECT_EQ(draw->Index(draw->IndexCount() - 1), triangles * 3 - 1);
}

// All three files lie in the global folder, so the library and the texture have to be looked up
// beside the OBJ and not in the local folder.
TEST_F(SkinTest, MaterialsComeFromTheMtlWithTexturesBesideTheObj)
{
    ASSERT_TRUE(Tga_Write(Global("bark.tga"), 8, [](unsigned, unsigned) { return 0xFF804020u; }));
    ASSERT_TRUE(File_Write(Global("tree.mtl"), "newmtl bark\nKd 0.5 0.25 1\nKs 0.1 0.2 0.3\nNs 12\nmap_Kd bark.tga\n"
                                               "newmtl plain\nKa 0.1 0.1 0.1\nKd 1 1 1\n"));
    ASSERT_TRUE(File_Write(Global("tree.obj"), "mtllib tree.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                               "usemtl bark\nf 1 2 3\nusemtl plain\nf 1 3 4\nf 1 4 2\n"));
    CSkin* skin = Add("tree.obj");
    ASSERT_NE(skin, nullptr);
    skin->Render_Model();
    std::vector<const T_DeviceCall*> draws = Device()->Find("DrawIndexedPrimitive");
    // There is one draw call for each material, in the order of the file. The recorded state
    // belongs to the single call, so the first material can still be read after the second was
    // set.
    ASSERT_EQ(draws.size(), 2u);
    const D3DMATERIAL9& bark = draws[0]->State->Material;
    EXPECT_FLOAT_EQ(bark.Diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(bark.Ambient.b, 1.0f) << "no Ka: ambient follows Kd";
    EXPECT_FLOAT_EQ(bark.Specular.b, 0.3f);
    EXPECT_FLOAT_EQ(bark.Power, 12.0f);
    EXPECT_NE(draws[0]->State->Texture[0], nullptr);
    // One face uses the first material and two faces the second, so the triangle counts 1 and 2
    // show that no face moved to the wrong group.
    EXPECT_EQ(draws[0]->Args[5], 1u);
    EXPECT_FLOAT_EQ(draws[1]->State->Material.Ambient.r, 0.1f);
    EXPECT_EQ(draws[1]->State->Texture[0], nullptr) << "a material without map_Kd draws untextured";
    EXPECT_EQ(draws[1]->Args[5], 2u);
    EXPECT_EQ(dx.Texture_GetCount(), 1u);
    // The texture is entered under its full path, so another skin that names the same file can
    // share it.
    EXPECT_STREQ(dx.TextureList[0].Path, Global("bark.tga").c_str());
}

// A missing library costs only the look: the mesh still loads, and the unknown material name does
// not split it into more than one draw call.
TEST_F(SkinTest, MissingMtlIsLoggedAndTheMeshLoadsPlain)
{
    ASSERT_TRUE(File_Write(Local("lost.obj"), std::string("mtllib gone.mtl\nusemtl x\n") + kBoxObj));
    CSkin* skin = Add("lost.obj");
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(LogLines("gone.mtl").empty());
    skin->Render_Model();
    EXPECT_EQ(Device()->Count("DrawIndexedPrimitive"), 1u);
}

TEST_F(SkinTest, TextureNamesThatLeaveTheFolderAreRefused)
{
    // The texture exists one level above the skin folder, so it could be loaded if the name were
    // followed. Only the refusal explains the empty texture list.
    ASSERT_TRUE(Tga_Write(folder + "/secret.tga", 8, [](unsigned, unsigned) { return 0xFF102030u; }));
    ASSERT_TRUE(File_Write(Local("sly.mtl"), "newmtl m\nKd 1 1 1\nmap_Kd ../secret.tga\n"));
    ASSERT_TRUE(File_Write(Local("sly.obj"), std::string("mtllib sly.mtl\nusemtl m\n") + kBoxObj));
    CSkin* skin = Add("sly.obj");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(LogLines("texture ../secret.tga refused").size(), 1u);
    EXPECT_EQ(dx.Texture_GetCount(), 0u);
    skin->Render_Model();
    // The skin is still drawn, but nothing may be bound to the first texture stage.
    EXPECT_EQ(Device()->BoundTexture(0), nullptr);
}

TEST_F(SkinTest, MaterialLibrariesThatLeaveTheFolderAreRefused)
{
    // Each source has its own red value: 0.1 outside, 0.4 inside and 0.8 by default. The drawn
    // colour thus shows which library was used, and 0.1 must not appear.
    ASSERT_TRUE(File_Write(folder + "/outside.mtl", "newmtl m\nKd 0.1 0.2 0.3\n"));
    ASSERT_TRUE(File_Write(Local("inside.mtl"), "newmtl m\nKd 0.4 0.5 0.6\n"));
    const struct {
        const char* Library;
        float Red; // diffuse red of the drawn material: 0.8 is the default
        // Decides the expected number of refusal lines: one for a refused library, none for an
        // accepted one. The third path enters a subfolder and then climbs two levels, so it leads
        // out although it does not begin with two dots.
        bool Refused;
    } cases[] = {{"inside.mtl", 0.4f, false}, {"../outside.mtl", 0.8f, true}, {"sub/../../outside.mtl", 0.8f, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Library);
        // Each case needs a new name, lib0.obj to lib2.obj, because a name is loaded once and a
        // repeat would return the first skin with its old material.
        const std::string name = "lib" + std::to_string(n++) + ".obj";
        ASSERT_TRUE(File_Write(Local(name), std::string("mtllib ") + c.Library + "\nusemtl m\n" + kBoxObj));
        CSkin* skin = Add(name);
        ASSERT_NE(skin, nullptr);
        Device()->ClearLog();
        skin->Render_Model();
        EXPECT_FLOAT_EQ(Device()->Material().Diffuse.r, c.Red);
        EXPECT_EQ(LogLines(std::string("material library ") + c.Library + " refused").size(), c.Refused ? 1u : 0u);
    }
}

namespace {

// An OBJ linked to /dev/zero once became a 30 GiB line; a FIFO blocked the reader. Each is refused
// with one log line, in a child under a memory limit; an MTL of the same kind is only a warning.
TEST_F(SkinTest, FilesThatAreNotRegularOrTooLargeAreRefusedUnread)
{
    ASSERT_TRUE(File_Write(Local("large.obj"), ""));
    // Sets the size to one byte over the limit without writing the content, so the test stays
    // quick. The refusal has to come from the size alone.
    std::filesystem::resize_file(Local("large.obj"), uint64_t(SKIN_MAX_OBJ_BYTES) + 1);
    std::filesystem::create_directory(Local("folder.obj"));
    std::filesystem::create_directory(Local("folder.mtl"));
    ASSERT_TRUE(File_Write(Local("folder_mtl.obj"), std::string("mtllib folder.mtl\nusemtl m\n") + kBoxObj));
    // Loads tells whether a skin is expected. It is false for an OBJ that cannot be read and true
    // when only its material library cannot.
    struct T_Case {
        const char* Name;
        bool Loads;
        const char* Logged;
    };
    std::vector<T_Case> cases = {
        {"large.obj", false, "large.obj: larger than any valid file of its format"},
        {"folder.obj", false, "folder.obj: not a regular file"},
        {"folder_mtl.obj", true, "folder_mtl.obj: material library folder.mtl not read: not a regular file"}};
#ifndef _WIN32 // FIFOs and /dev/zero are POSIX file kinds
    // A link to a device must be judged by its target: the link's own name looks like an ordinary
    // OBJ.
    ASSERT_EQ(symlink("/dev/zero", Local("zero.obj").c_str()), 0);
    ASSERT_EQ(mkfifo(Local("pipe.obj").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", Local("zero.mtl").c_str()), 0);
    ASSERT_TRUE(File_Write(Local("zero_mtl.obj"), std::string("mtllib zero.mtl\nusemtl m\n") + kBoxObj));
    cases.push_back({"zero.obj", false, "zero.obj: not a regular file"});
    cases.push_back({"pipe.obj", false, "pipe.obj: not a regular file"});
    cases.push_back({"zero_mtl.obj", true, "zero_mtl.obj: material library zero.mtl not read: not a regular file"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The child reports 0 when the outcome matches Loads, whether that is a skin or null. The
        // log line it wrote is then counted outside the child.
        const T_ChildResult child = Child_Run([&] { return (Add(c.Name) != nullptr) == c.Loads ? 0 : 1; });
        EXPECT_TRUE(child.Ok()) << child.Describe();
        EXPECT_EQ(LogLines(c.Logged).size(), 1u);
    }
}

// The second line of a multi-line parser warning once lost the skin's name.
TEST_F(SkinTest, EveryLineOfAWarningNamesTheSkin)
{
    // One mtllib line names two absent libraries, which gives the warning more than one line of
    // text.
    ASSERT_TRUE(File_Write(Local("two.obj"), std::string("mtllib gone1.mtl gone2.mtl\nusemtl m\n") + kBoxObj));
    ASSERT_NE(Add("two.obj"), nullptr);
    const std::vector<std::string> lines = LogLines("gone");
    // Both names contain "gone", so the filter finds the lines of both. Without this minimum, the
    // loop below would pass with no lines to check.
    ASSERT_GE(lines.size(), 2u);
    // Searching backward from position 0 can match only at the start of the line, so each line
    // must begin with the skin's full path and not just contain it.
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Skin " + Local("two.obj") + ": ", 0), 0u) << line;
}

} // namespace
