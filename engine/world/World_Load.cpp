// CWorld::Load: the world file read front to back, every count and index checked before use.
#include "world/World.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Camera.h"
#include "core/FileRead.h"
#include "core/Logfile.h"
#include "core/Math3D.h"
#include "model/ModelReader.h"
#include "world/WorldInternal.h"

namespace {

constexpr size_t NAME_SIZE = 260;
constexpr size_t SECTOR_NAME_SIZE = 50;
constexpr size_t MATERIAL_RECORD_SIZE = 638;
constexpr size_t VERTEX_RECORD_SIZE = 32;
constexpr size_t TRIANGLE_RECORD_SIZE = 13;
constexpr size_t SURFACE_MIN_SIZE = 8;
constexpr size_t PORTAL_MIN_SIZE = 17;
constexpr size_t OBJECT_RECORD_SIZE = 51;
constexpr size_t LIGHT_RECORD_SIZE = 106;
// A model block's material count, info word, bounds, mesh count and animation flag.
constexpr size_t MODEL_BLOCK_MIN_SIZE = 4 + 4 + sizeof(T_BoundingData) + 4 + 1;
// Name, the vertex, surface, unused, solid, portal and object counts, ambient, light count.
constexpr size_t SECTOR_MIN_SIZE = SECTOR_NAME_SIZE + 4 * 6 + 16 + 4;
constexpr uint32_t SECTOR_MAX_VERTICES = 65536; // surfaces index them with 16 bits
constexpr float TU2_SCALE = 0.125f;
constexpr float TU2_OFFSET = 0.5f;
constexpr float TV2_SCALE = 0.07692308f; // 1/13
constexpr float TV2_OFFSET = 0.3f;

// Print's format checks do not reach through here; every call passes at least one argument.
template <class... Args>
void World_Log(CRenderer* renderer, const char* format, Args... args)
{
    if (renderer && renderer->Logfile)
        renderer->Logfile->Print(format, args...);
}

// A fixed name field as a terminated string (a field without a zero ends at its size).
struct T_WorldName {
    char Text[NAME_SIZE + 1] = {};
};

bool Name_Read(CModelReader& in, T_WorldName& name, const char* field)
{
    return in.Bytes(name.Text, NAME_SIZE, field);
}

// A colour product truncated to an integer and kept to its low eight bits; values no integer can
// hold give 0.
uint32_t Color_PackByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

bool Texture_Found(unsigned id) { return id != TEXTURE_NONE && id != TEXTURE_CLEAR; }

// The places a texture name is looked for, in order, with the folders they are built from.
class CWorldTextures {
public:
    CWorldTextures(CRenderer* renderer, const char* worldPath, const char* folder, const char* textureFolder)
        : Renderer(renderer), Folder(folder), TextureFolder(textureFolder)
    {
        char drive[_MAX_DRIVE], dir[_MAX_DIR];
        _splitpath(worldPath, drive, dir, nullptr, nullptr);
        WorldDir = std::string(drive) + dir;
    }

    // The name as stored, then its file name beside the world file; sky box faces stop there.
    // Material textures go on to folder + "/GFX/" and TextureFolder + "/GFX/". The id of the last
    // attempt remains.
    unsigned Lookup(const char* name, bool allCandidates)
    {
        if (std::strlen(name) <= 2)
            return TEXTURE_CLEAR;
        unsigned id = Add(name);
        if (Texture_Found(id))
            return id;
        char fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(name, nullptr, nullptr, fname, ext);
        const std::string file = std::string(fname) + ext;
        id = Add((WorldDir + file).c_str());
        if (Texture_Found(id) || !allCandidates)
            return id;
        id = Add((Folder + "/GFX/" + file).c_str());
        if (Texture_Found(id))
            return id;
        return Add((TextureFolder + "/GFX/" + file).c_str());
    }

private:
    unsigned Add(const char* path)
    {
        std::string copy(path);
        return Renderer ? Renderer->Texture_AddToList(&copy[0]) : TEXTURE_NONE;
    }

    CRenderer* Renderer;
    std::string Folder, TextureFolder, WorldDir;
};

struct T_StartView {
    T_Vector3D Position;
    T_Vector3D Rotation;
    uint32_t Sector;
};

bool Materials_Read(CModelReader& in, CWorldTextures& textures, T_WorldStorage& world)
{
    uint32_t count = 0;
    if (!in.Value(count, "the material count") || !in.CountFits(count, MATERIAL_RECORD_SIZE, "material count"))
        return false;
    world.Materials.resize(count);
    for (T_WorldMaterial& material : world.Materials) {
        D3DMATERIAL9& d3d = material.Material;
        T_WorldName texture1, texture2;
        // The file's colour order is ambient, diffuse, emissive, specular.
        if (!in.Skip(SECTOR_NAME_SIZE, "a material's name") || !in.Value(d3d.Ambient, "a material's ambient colour") ||
            !in.Value(d3d.Diffuse, "a material's diffuse colour") ||
            !in.Value(d3d.Emissive, "a material's emissive colour") ||
            !in.Value(d3d.Specular, "a material's specular colour") ||
            !in.Value(d3d.Power, "a material's specular power") ||
            !Name_Read(in, texture1, "a material's first texture name") ||
            !Name_Read(in, texture2, "a material's second texture name"))
            return false;
        material.Texture1 = textures.Lookup(texture1.Text, true);
        material.Texture2 = textures.Lookup(texture2.Text, true);
    }
    return true;
}

bool Vertices_Read(CModelReader& in, uint32_t s, T_Sector& sector, T_SectorArrays& arrays)
{
    std::vector<uint8_t> records;
    if (!in.Value(sector.VertexCount, "a sector's vertex count"))
        return false;
    if (sector.VertexCount > SECTOR_MAX_VERTICES)
        return in.Fail("sector %u has %u vertices, at most %u", s, sector.VertexCount, SECTOR_MAX_VERTICES);
    if (!in.Records(records, sector.VertexCount, VERTEX_RECORD_SIZE, "vertex count"))
        return false;
    arrays.Vertices.resize(sector.VertexCount);
    for (uint32_t v = 0; v < sector.VertexCount; ++v) {
        T_Vertex_PNT2& vertex = arrays.Vertices[v];
        std::memcpy(&vertex, records.data() + static_cast<size_t>(v) * VERTEX_RECORD_SIZE, VERTEX_RECORD_SIZE);
        vertex.tu2 = vertex.tu * TU2_SCALE + TU2_OFFSET;
        vertex.tv2 = vertex.tv * TV2_SCALE + TV2_OFFSET;
    }
    return true;
}

bool Surfaces_Read(CModelReader& in, uint32_t s, uint32_t materialCount, T_Sector& sector, T_SectorArrays& arrays)
{
    uint32_t unused = 0;
    if (!in.Value(sector.SurfaceCount, "a sector's surface count") || !in.Value(unused, "a sector's unused count") ||
        !in.Value(sector.SolidCount, "a sector's solid triangle count") ||
        !in.CountFits(sector.SurfaceCount, SURFACE_MIN_SIZE, "surface count") ||
        !in.CountFits(sector.SolidCount, TRIANGLE_RECORD_SIZE, "solid triangle count"))
        return false;
    arrays.Surfaces.resize(sector.SurfaceCount);
    arrays.SurfaceIndices.resize(sector.SurfaceCount);
    arrays.SolidTriangles.reserve(static_cast<size_t>(sector.SolidCount) * 3);
    std::vector<uint8_t> records;
    for (uint32_t p = 0; p < sector.SurfaceCount; ++p) {
        T_Surface& surface = arrays.Surfaces[p];
        surface = {};
        if (!in.Value(surface.TriangleCount, "a surface's triangle count") ||
            !in.Value(surface.MaterialID, "a surface's material index"))
            return false;
        if (surface.MaterialID >= materialCount)
            return in.Fail("sector %u surface %u uses material %u of %u", s, p, surface.MaterialID, materialCount);
        if (!in.Records(records, surface.TriangleCount, TRIANGLE_RECORD_SIZE, "triangle count"))
            return false;
        std::vector<uint16_t>& indices = arrays.SurfaceIndices[p];
        indices.resize(static_cast<size_t>(surface.TriangleCount) * 3);
        uint32_t highest = 0;
        for (uint32_t t = 0; t < surface.TriangleCount; ++t) {
            const uint8_t* record = records.data() + static_cast<size_t>(t) * TRIANGLE_RECORD_SIZE;
            uint32_t corners[3];
            std::memcpy(corners, record, sizeof(corners));
            for (int c = 0; c < 3; ++c) {
                if (corners[c] >= sector.VertexCount)
                    return in.Fail("sector %u surface %u triangle %u uses vertex %u of %u", s, p, t, corners[c],
                                   sector.VertexCount);
                indices[static_cast<size_t>(t) * 3 + static_cast<size_t>(c)] = static_cast<uint16_t>(corners[c]);
                highest = corners[c] > highest ? corners[c] : highest;
            }
            if (record[12] != 0) {
                if (arrays.SolidTriangles.size() / 3 >= sector.SolidCount)
                    return in.Fail("sector %u flags more solid triangles than its count %u", s, sector.SolidCount);
                const auto triangle = indices.begin() + static_cast<std::ptrdiff_t>(t) * 3;
                arrays.SolidTriangles.insert(arrays.SolidTriangles.end(), triangle, triangle + 3);
            }
        }
        surface.VertexSpan = highest + 1;
        surface.Indices = indices.empty() ? nullptr : indices.data();
    }
    if (arrays.SolidTriangles.size() / 3 != sector.SolidCount)
        return in.Fail("sector %u flags %zu solid triangles, its count says %u", s, arrays.SolidTriangles.size() / 3,
                       sector.SolidCount);
    return true;
}

bool Portals_Read(CModelReader& in, uint32_t s, uint32_t sectorCount, T_Sector& sector, T_SectorArrays& arrays)
{
    if (!in.Value(sector.PortalCount, "a sector's portal count") ||
        !in.CountFits(sector.PortalCount, PORTAL_MIN_SIZE, "portal count"))
        return false;
    arrays.Portals.resize(sector.PortalCount);
    arrays.PortalIndices.resize(sector.PortalCount);
    for (uint32_t q = 0; q < sector.PortalCount; ++q) {
        T_Portal& portal = arrays.Portals[q];
        portal = {};
        if (!in.Value(portal.VertexCount, "a portal's vertex count"))
            return false;
        if (portal.VertexCount < WORLD_PORTAL_MIN_VERTICES || portal.VertexCount > WORLD_PORTAL_MAX_VERTICES)
            return in.Fail("sector %u portal %u has %d corners, not %d to %d", s, q, portal.VertexCount,
                           WORLD_PORTAL_MIN_VERTICES, WORLD_PORTAL_MAX_VERTICES);
        std::vector<int32_t>& indices = arrays.PortalIndices[q];
        indices.resize(static_cast<size_t>(portal.VertexCount));
        if (!in.Bytes(indices.data(), indices.size() * sizeof(int32_t), "a portal's corners"))
            return false;
        for (int32_t index : indices)
            if (index < 0 || static_cast<uint32_t>(index) >= sector.VertexCount)
                return in.Fail("sector %u portal %u uses vertex %d of %u", s, q, index, sector.VertexCount);
        int32_t unusedWord = 0;
        if (!in.Value(unusedWord, "a portal's first unused word") || !in.Value(portal.Target, "a portal's target") ||
            !in.Value(unusedWord, "a portal's second unused word") || !in.Skip(1, "a portal's unused byte"))
            return false;
        if (portal.Target >= sectorCount)
            return in.Fail("sector %u portal %u leads to sector %u of %u", s, q, portal.Target, sectorCount);
        portal.Indices = indices.data();
        CalcPlane(&portal.Plane, &arrays.Vertices[static_cast<size_t>(indices[0])].Position,
                  &arrays.Vertices[static_cast<size_t>(indices[1])].Position,
                  &arrays.Vertices[static_cast<size_t>(indices[2])].Position);
    }
    return true;
}

bool Objects_Read(CModelReader& in, uint32_t s, uint32_t modelCount, T_Sector& sector, T_SectorArrays& arrays)
{
    std::vector<uint8_t> records;
    if (!in.Value(sector.ObjectCount, "a sector's object count") ||
        !in.Records(records, sector.ObjectCount, OBJECT_RECORD_SIZE, "object count"))
        return false;
    arrays.Objects.resize(sector.ObjectCount);
    for (uint32_t o = 0; o < sector.ObjectCount; ++o) {
        const uint8_t* record = records.data() + static_cast<size_t>(o) * OBJECT_RECORD_SIZE;
        T_WorldObject& object = arrays.Objects[o];
        object = {};
        std::memcpy(&object.ID, record, 4);
        std::memcpy(&object.Model, record + 4, 4);
        std::memcpy(&object.Position, record + 13, 12);
        std::memcpy(&object.Rotation, record + 25, 12);
        object.Visible = record[37] != 0;
        object.CastsShadow = record[38] != 0;
        if (object.Model >= modelCount)
            return in.Fail("sector %u object %u uses model %u of %u", s, o, object.Model, modelCount);
        object.Rotation = {Deg2Rad(object.Rotation.x), Deg2Rad(object.Rotation.y), Deg2Rad(object.Rotation.z)};
        object.LastFrame = 0;
    }
    return true;
}

bool Lights_Read(CModelReader& in, T_Sector& sector, T_SectorArrays& arrays)
{
    std::vector<uint8_t> records;
    if (!in.Value(sector.LightCount, "a sector's light count") ||
        !in.Records(records, sector.LightCount, LIGHT_RECORD_SIZE, "light count"))
        return false;
    arrays.Lights.resize(sector.LightCount);
    for (uint32_t l = 0; l < sector.LightCount; ++l) {
        const uint8_t* record = records.data() + static_cast<size_t>(l) * LIGHT_RECORD_SIZE;
        T_WorldLight& light = arrays.Lights[l];
        light = {};
        D3DLIGHT9& d3d = light.Light;
        std::memcpy(&light.UserValue, record, 4);
        light.UserFlag = record[4];
        d3d.Type = record[5] == 1 ? D3DLIGHT_POINT : record[5] == 2 ? D3DLIGHT_SPOT : D3DLIGHT_DIRECTIONAL;
        std::memcpy(&d3d.Range, record + 6, 4);
        std::memcpy(&d3d.Ambient, record + 10, 16);
        std::memcpy(&d3d.Diffuse, record + 26, 16);
        std::memcpy(&d3d.Specular, record + 42, 16);
        std::memcpy(&d3d.Position, record + 58, 12);
        std::memcpy(&d3d.Direction, record + 70, 12);
        std::memcpy(&d3d.Attenuation0, record + 82, 4);
        std::memcpy(&d3d.Attenuation1, record + 86, 4);
        std::memcpy(&d3d.Attenuation2, record + 90, 4);
        std::memcpy(&d3d.Phi, record + 94, 4);
        std::memcpy(&d3d.Theta, record + 98, 4);
        std::memcpy(&d3d.Falloff, record + 102, 4);
    }
    return true;
}

bool Sector_Read(CModelReader& in, uint32_t s, T_WorldStorage& world, T_Sector& sector, T_SectorArrays& arrays)
{
    sector = {};
    const uint32_t sectorCount = static_cast<uint32_t>(world.Sectors.size());
    float ambient[4];
    if (!in.Skip(SECTOR_NAME_SIZE, "a sector's name") || !Vertices_Read(in, s, sector, arrays) ||
        !Surfaces_Read(in, s, static_cast<uint32_t>(world.Materials.size()), sector, arrays) ||
        !Portals_Read(in, s, sectorCount, sector, arrays) || !Objects_Read(in, s, world.ModelCount, sector, arrays) ||
        !in.Bytes(ambient, sizeof(ambient), "a sector's ambient colour") || !Lights_Read(in, sector, arrays))
        return false;
    sector.Ambient = Color_PackByte(ambient[3]) << 24 | Color_PackByte(ambient[0]) << 16 |
                     Color_PackByte(ambient[1]) << 8 | Color_PackByte(ambient[2]);
    sector.Vertices = arrays.Vertices.empty() ? nullptr : arrays.Vertices.data();
    sector.SolidTriangles = arrays.SolidTriangles.empty() ? nullptr : arrays.SolidTriangles.data();
    sector.Surfaces = arrays.Surfaces.empty() ? nullptr : arrays.Surfaces.data();
    sector.Lights = arrays.Lights.empty() ? nullptr : arrays.Lights.data();
    sector.Portals = arrays.Portals.empty() ? nullptr : arrays.Portals.data();
    sector.Objects = arrays.Objects.empty() ? nullptr : arrays.Objects.data();
    return true;
}

// Everything after the model blocks: the header words, sky box, start view and sectors.
bool World_ReadRest(CModelReader& in, CWorldTextures& textures, T_WorldStorage& world, uint32_t& headerWord,
                    uint32_t sky[6], T_StartView& start)
{
    uint32_t unused = 0;
    if (!in.Value(unused, "the unused header word") || !in.Value(headerWord, "the header word"))
        return false;
    for (int face = 0; face < 6; ++face) {
        T_WorldName name;
        if (!Name_Read(in, name, "a sky box texture name"))
            return false;
        sky[face] = textures.Lookup(name.Text, false);
    }
    uint32_t sectorCount = 0;
    if (!in.Value(start.Position, "the start position") || !in.Value(start.Rotation, "the start rotation") ||
        !in.Value(start.Sector, "the start sector") || !in.Value(sectorCount, "the sector count") ||
        !in.CountFits(sectorCount, SECTOR_MIN_SIZE, "sector count"))
        return false;
    if (start.Sector >= sectorCount)
        return in.Fail("start sector %u of %u", start.Sector, sectorCount);
    world.Sectors.resize(sectorCount);
    world.SectorArrays.resize(sectorCount);
    for (uint32_t s = 0; s < sectorCount; ++s)
        if (!Sector_Read(in, s, world, world.Sectors[s], world.SectorArrays[s]))
            return false;
    return true;
}

// The collision trees over the loaded sectors' solid triangles and the models' meshes.
void CollideTrees_Build(T_WorldStorage& world)
{
    world.SectorTrees.resize(world.Sectors.size());
    for (size_t s = 0; s < world.Sectors.size(); ++s) {
        const T_Sector& sector = world.Sectors[s];
        world.SectorTrees[s].Build(sector.Vertices, sizeof(T_Vertex_PNT2), sector.VertexCount, sector.SolidTriangles,
                                   sector.SolidCount);
    }
    world.MeshTrees.resize(world.ModelCount);
    for (uint32_t m = 0; m < world.ModelCount; ++m) {
        const CQuentaModel& model = world.Models[m];
        world.MeshTrees[m].resize(model.MeshCount);
        for (uint32_t i = 0; i < model.MeshCount; ++i) {
            const T_ModelMesh& mesh = model.Meshes[i];
            world.MeshTrees[m][i].Build(mesh.Vertices, sizeof(T_Vertex_PNT1), mesh.VertexCount, mesh.CollideIndices,
                                        mesh.CollideFaceCount);
        }
    }
}

} // namespace

bool CWorld::Load(char* folder, char* file, CCamera* camera)
{
    if (Storage) {
        World_Log(WorldRenderer, "Loading \"%s\" refused: the world is already loaded\n", file ? file : "");
        return false;
    }
    if (!file)
        file = const_cast<char*>("");
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(folder ? folder : "", drive, dir, nullptr, nullptr);
    const std::string joined = std::string(drive) + dir + file;
    const char* path = joined.c_str();

    // The joined path, then the file as given (when that is another path); each attempt ends its
    // line with "okay" or "failed" and the reason.
    const char* fault = nullptr;
    World_Log(WorldRenderer, "Loading \"%s\" ... ", path);
    FILE* stream = File_OpenBounded(path, WORLD_MAX_FILE_BYTES, &fault);
    if (!stream) {
        World_Log(WorldRenderer, "failed: %s\n", fault);
        if (joined == file)
            return false;
        path = file;
        World_Log(WorldRenderer, "Loading \"%s\" ... ", path);
        stream = File_OpenBounded(path, WORLD_MAX_FILE_BYTES, &fault);
        if (!stream) {
            World_Log(WorldRenderer, "failed: %s\n", fault);
            return false;
        }
    }
    World_Log(WorldRenderer, "%s", "okay\n");

    auto world = std::make_shared<T_WorldStorage>();
    CWorldTextures textures(WorldRenderer, path, folder ? folder : "", TextureFolder);
    uint32_t headerWord = 0;
    uint32_t sky[6];
    T_StartView start = {};
    char error[sizeof(CModelReader::Error) + 64] = {};

    CModelReader head(stream);
    uint32_t modelCount = 0;
    bool ok = Materials_Read(head, textures, *world) && head.Value(modelCount, "the model count");
    std::snprintf(error, sizeof(error), "%s", head.Error);
    if (ok && !head.CountFits(modelCount, MODEL_BLOCK_MIN_SIZE, "model count")) {
        ok = false;
        std::snprintf(error, sizeof(error), "%s", head.Error);
    }
    if (ok) {
        world->Models.reset(new CQuentaModel[modelCount]);
        world->ModelCount = modelCount;
        for (uint32_t m = 0; ok && m < modelCount; ++m) {
            world->Models[m].Renderer = WorldRenderer;
            if (!world->Models[m].LoadDataPart(stream)) {
                ok = false;
                std::snprintf(error, sizeof(error), "model block %u is damaged", m);
            }
        }
    }
    if (ok) {
        CModelReader rest(stream); // counts the bytes left after the model blocks
        ok = World_ReadRest(rest, textures, *world, headerWord, sky, start);
        std::snprintf(error, sizeof(error), "%s", rest.Error);
    }
    std::fclose(stream);
    if (!ok) {
        World_Log(WorldRenderer, "World \"%s\" is damaged: %s\n", path, error);
        return false;
    }

    CollideTrees_Build(*world);
    Storage = world;
    HeaderWord = headerWord;
    std::memcpy(SkyTextures, sky, sizeof(SkyTextures));
    MaterialCount = static_cast<uint32_t>(world->Materials.size());
    Materials = world->Materials.empty() ? nullptr : world->Materials.data();
    ModelCount = world->ModelCount;
    Models = modelCount ? world->Models.get() : nullptr;
    SectorCount = static_cast<uint32_t>(world->Sectors.size());
    Sectors = world->Sectors.data();
    CamSector = start.Sector;
    CamPos = start.Position;
    if (camera) {
        camera->Position = start.Position;
        camera->Rotation = start.Rotation;
    }
    return true;
}
