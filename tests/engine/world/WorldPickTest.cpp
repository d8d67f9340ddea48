// CWorld queries: the camera sector through doorways, picking objects by screen position, counting
// IDs; and CPath.
#include <gtest/gtest.h>

#include "WorldFixtures.h"
#include "world/Path.h"

namespace {

constexpr float PI = 3.14159265f;

class WorldQuery : public WorldTest {
protected:
    // Room 0 at z 0..4 and room 1 at z 4..8, joined by a doorway x 1..3, y 0..2.5; the camera starts
    // in room 0 at (2, 1, 2).
    void LoadTwoRooms(const std::vector<T_WorldSourceObject>& objects = {})
    {
        // World units line up across the rooms: room 1 begins at z 4, where room 0 ends, and the
        // doorway lies in that shared plane.
        T_WorldSource source = WorldSource_Empty();
        Room_Add(source, {0, 0, 0}, {4, 3, 4});
        Room_Add(source, {0, 0, 4}, {4, 3, 8});
        Doorway_AtZ(source, 0, 1, 4, 1, 3, 0, 2.5f);
        source.Models = {ModelSource_Box()};
        // Both sectors get the same list with the same world positions, so each object exists
        // twice. An object at z 2.5 is also listed in room 1, although that room spans z 4..8.
        source.Sectors[0].Objects = objects;
        source.Sectors[1].Objects = objects;
        source.StartPosition = {2, 1, 2};
        ASSERT_TRUE(Load(source));
    }
    // No frame is rendered in the picking test, so the camera matrix is handed to the renderer's
    // view here. Without it the pick would work with an old view.
    void LookFrom(T_Vector3D position, float turn)
    {
        Place(position, turn);
        Renderer.Dx.View_Set(Camera.GetCameraMatrix());
    }
};

T_WorldSourceObject Object_At(uint32_t id, T_Vector3D position)
{
    T_WorldSourceObject object;
    object.ID = id;
    object.Position = position;
    return object;
}

TEST_F(WorldQuery, FollowsTheCameraThroughDoorways)
{
    LoadTwoRooms();
    // The steps build on each other: each one starts from the sector and CamPos the previous one
    // left, so reordering or removing a row changes the meaning of those after it. From (0.5, 1,
    // 3.5) to (0.5, 1, 6) the path crosses the plane z 4 at x 0.5, outside the doorway's x 1..3,
    // so the sector stays 0. At y 2.8 the path passes over the doorway's top edge of 2.5.
    const struct {
        const char* step;
        T_Vector3D to;
        unsigned sector;
        bool moves; // CamPos follows
    } walk[] = {
        {"inside room 0", {2, 1, 3}, 0, true},
        {"through the doorway", {2, 1, 5}, 1, true},
        {"standing still", {2, 1, 5.000001f}, 1, false},
        {"back through the opposite portal", {2, 1, 3.5f}, 0, true},
        {"along the wall", {0.5f, 1, 3.5f}, 0, true},
        {"beside the doorway, behind its plane", {0.5f, 1, 6}, 0, true},
        {"back beside it", {0.5f, 1, 3}, 0, true},
        {"up under the lintel", {2, 2.8f, 3}, 0, true},
        {"above the doorway", {2, 2.8f, 5}, 0, true},
    };
    for (const auto& w : walk) {
        // Saved before the query, because Get_CamSektor itself updates CamPos. For the tiny step
        // from z 5 to 5.000001 CamPos.z has to stay exactly 5.
        const T_Vector3D before = World.CamPos;
        Camera.Position = w.to;
        EXPECT_EQ(w.sector, World.Get_CamSektor(Camera)) << w.step;
        EXPECT_EQ(w.sector, World.CamSector) << w.step;
        EXPECT_EQ(w.moves ? w.to.z : before.z, World.CamPos.z) << w.step;
    }
}

TEST_F(WorldQuery, PicksTheFirstListedObjectUnderTheScreenPosition)
{
    // Both on the line of sight straight ahead; the farther one is listed first.
    LoadTwoRooms({Object_At(8, {2, 1.5f, 3.5f}), Object_At(7, {2, 1.5f, 2.5f}), Object_At(9, {0.5f, 1.5f, 2.5f})});
    // Set by hand, since Get_CamSektor is not called here and the pick starts from this sector's
    // list.
    World.CamSector = 0;
    // Used for x and y alike, so it is the middle of the picture only on a screen as high as it is
    // wide.
    const int centre = Renderer.Dx.ScreenWidth / 2;
    // From z 1 the centres at z 3.5 and 2.5 are 2.5 and 1.5 away. A limit of 10 admits both and
    // list order decides for index 0, not nearness; 1.5 leaves only index 1, and 0.9 leaves none.
    // Turned by PI the same object is still picked, so the line of sight counts in both
    // directions.
    const struct {
        const char* name;
        float turn;          // camera at (2, 1.5, 1)
        int x, y;
        float maxDistance;
        bool picked;
        unsigned object, id;
    } cases[] = {
        {"straight ahead", 0, centre, centre, 10, true, 0, 8},
        {"the farther one beyond the distance", 0, centre, centre, 1.5f, true, 1, 7},
        {"both beyond the distance", 0, centre, centre, 0.9f, false, 0, 0},
        {"behind the camera", PI, centre, centre, 10, true, 0, 8},
        {"into empty space", 0, 1, 1, 10, false, 0, 0},
    };
    for (const auto& c : cases) {
        LookFrom({2, 1.5f, 1}, c.turn);
        // 99 is no valid result here, so a value still at 99 after a miss shows that the outputs
        // are left untouched.
        unsigned sector = 99, object = 99, id = 99;
        EXPECT_EQ(c.picked, World.Tool_PickObjectByScreenPos(c.x, c.y, &sector, &object, &id, c.maxDistance))
            << c.name;
        EXPECT_EQ(c.picked ? 0u : 99u, sector) << c.name;
        EXPECT_EQ(c.picked ? c.object : 99u, object) << c.name;
        EXPECT_EQ(c.picked ? c.id : 99u, id) << c.name;
    }
    // Only the camera's sector takes part: the same objects in room 1 are not seen from room 0's list.
    World.CamSector = 1;
    // The camera now stands straight in front of the object at x 0.5, the third in the list, hence
    // index 2 and ID 9. Its position lies in room 0, yet the reported sector is 1, because
    // CamSector and not the position selects the list.
    LookFrom({0.5f, 1.5f, 1}, 0);
    unsigned sector = 99, object = 99, id = 99;
    ASSERT_TRUE(World.Tool_PickObjectByScreenPos(centre, centre, &sector, &object, &id, 10));
    EXPECT_EQ(1u, sector);
    EXPECT_EQ(2u, object);
    EXPECT_EQ(9u, id);
}

TEST_F(WorldQuery, CountsObjectsByID)
{
    EXPECT_EQ(0u, World.GetObjectCountByID(0)); // nothing loaded
    LoadTwoRooms({Object_At(7, {1, 1, 1}), Object_At(8, {2, 1, 1}), Object_At(7, {3, 1, 1})});
    // The count runs over all sectors: ID 7 is listed twice in each of the two rooms, which gives
    // 4, and ID 8 once in each, which gives 2.
    const struct {
        unsigned id, count;
    } cases[] = {{7, 4}, {8, 2}, {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.count, World.GetObjectCountByID(c.id)) << c.id;
}

TEST(Path, GrowsByOnePointAndFallsBackToTheFirst)
{
    CPath path;
    EXPECT_TRUE(path.PathIsEmpty());
    EXPECT_EQ(nullptr, path.Points);
    EXPECT_EQ(0.0f, path.GetPointPosition(0).x); // no point 0 to fall back to
    // AddPoint returns the index of the new point. Position x and direction y both hold that
    // index, so one expected number serves both getters below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, path.AddPoint({float(i), 1, 2}, {0, float(i), 1}, 77));
    EXPECT_EQ(3, path.GetPointCount());
    EXPECT_FALSE(path.PathIsEmpty());
    // Indices below 0 or from the point count upwards give point 0, whose x is 0.
    const struct {
        int index;
        float x;
    } positions[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 0}, {3, 0}, {1000, 0}};
    for (const auto& p : positions) {
        EXPECT_EQ(p.x, path.GetPointPosition(p.index).x) << p.index;
        EXPECT_EQ(p.x, path.GetPointDirection(p.index).y) << p.index;
    }
    path.ClearPath();
    EXPECT_TRUE(path.PathIsEmpty());
    EXPECT_EQ(nullptr, path.Points);
    // After clearing, numbering starts again at 0 and the path can be filled anew.
    EXPECT_EQ(0, path.AddPoint({5, 5, 5}, {0, 0, 1}, 0));
}

TEST(Path, CopiesShareThePointsAndOutliveTheOriginal)
{
    CPath copy;
    {
        CPath path;
        path.AddPoint({1, 2, 3}, {0, 0, 1}, 0);
        path.AddPoint({4, 5, 6}, {0, 1, 0}, 0);
        // Assignment shares the array instead of duplicating it, so both paths hold the same
        // pointer. Clearing the original, and then destroying it at the end of the block, may only
        // give up its own share.
        copy = path;
        EXPECT_EQ(path.Points, copy.Points);
        path.ClearPath();
        EXPECT_EQ(2, copy.GetPointCount());
    }
    EXPECT_EQ(5.0f, copy.GetPointPosition(1).y);
    // Growing a copy leaves the other's array alone.
    CPath other = copy;
    // Both paths share one array up to this call. Adding a point has to move other to an array of
    // its own, or copy would change along with it.
    other.AddPoint({7, 8, 9}, {1, 0, 0}, 0);
    EXPECT_EQ(2, copy.GetPointCount());
    EXPECT_EQ(4.0f, copy.GetPointPosition(1).x);
    EXPECT_EQ(7.0f, other.GetPointPosition(2).x);
}

} // namespace
