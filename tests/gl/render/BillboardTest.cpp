/*
 * Draws single billboards through GL's feedback and checks the geometry that comes back.
 * DrawnStrip captures the two triangles, joins them into the strip's four vertices and maps those
 * from window to object coordinates, which relies on the view that the fixture's SetUp loads. The
 * tests compare the corners with values worked out by hand, or check lengths, right angles and
 * winding with the small vector helpers. The last test calls DrawBillboard directly and looks at
 * the GL state it leaves.
 */
#include "RenderFixture.h"
#include "render/DrawBillboard.h"

namespace {

// One vertex as drawn: its place in object coordinates and its texture coordinates.
struct Corner {
    Vec3 position;
    float s, t;
};

// The strip's four vertices in drawing order, in object coordinates.
std::array<Corner, 4> DrawnStrip(float cx, float cy, float cz, float size, float fx, float fy, float fz) {
    // Culled triangles never reach the feedback buffer, and the square's front faces away from the
    // facing point, so culling is off during the capture. It is switched on again afterwards,
    // whatever it was before.
    glDisable(GL_CULL_FACE);
    const auto items = CaptureFeedback([&] { DrawBillboard(cx, cy, cz, size, fx, fy, fz); });
    glEnable(GL_CULL_FACE);
    std::array<Corner, 4> corners{};
    // A strip of four vertices makes two triangles. The check is not a fatal one because ASSERT
    // needs a void function; the early return keeps items[1] in range and hands back zeroed
    // corners.
    EXPECT_EQ(items.size(), 2u);
    if (items.size() != 2) return corners;
    const auto strip = StripFromTriangles(items[0], items[1]);
    for (size_t i = 0; i < 4; ++i) corners[i] = {ObjectFromWindow(strip[i]), strip[i].s, strip[i].t};
    return corners;
}

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed: x cross y gives +z. The winding test depends on this sign.
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

class BillboardTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        LoadObjectSpaceView();
        glDisable(GL_LIGHTING);
    }
};

struct BillboardCase {
    float centre[3], size, facing[3];
    Vec3 expected[4];
};

TEST_F(BillboardTest, EmitsTheFourCornersInStripOrderWithTheirTextureCoordinates) {
    // With d from centre to facing point, r = d x z and u = d x r, both at length size, the
    // corners are centre - r, + u, - u, + r. For d along +x, r is -y and u is -z, so the first
    // corner is (0, 1, 0) and the second (0, 0, -1). The third case is the second one moved and
    // halved.
    const BillboardCase cases[] = {
        {{0, 0, 0}, 1, {10, 0, 0}, {{0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}}},
        {{0, 0, 0}, 1, {0, 10, 0}, {{-1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}}},
        {{1, 2, 3}, 0.5f, {1, 12, 3}, {{0.5, 2, 3}, {1, 2, 2.5}, {1, 2, 3.5}, {1.5, 2, 3}}},
    };
    const float texture[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const BillboardCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing[0] << "," << c.facing[1] << "," << c.facing[2]);
        const auto strip = DrawnStrip(c.centre[0], c.centre[1], c.centre[2], c.size, c.facing[0], c.facing[1],
                                      c.facing[2]);
        for (size_t i = 0; i < 4; ++i) {
            // Positions have been through window coordinates and back, so they get a tolerance;
            // texture coordinates are compared exactly.
            EXPECT_NEAR(strip[i].position.x, c.expected[i].x, 1e-3) << "vertex " << i;
            EXPECT_NEAR(strip[i].position.y, c.expected[i].y, 1e-3) << "vertex " << i;
            EXPECT_NEAR(strip[i].position.z, c.expected[i].z, 1e-3) << "vertex " << i;
            EXPECT_EQ(strip[i].s, texture[i][0]) << "vertex " << i;
            EXPECT_EQ(strip[i].t, texture[i][1]) << "vertex " << i;
        }
    }
}

// Front side away from the facing point, corners at size from the centre,
// a square, for directions from every side.
TEST_F(BillboardTest, FrontFacesAwayFromTheFacingPointAndCornersLieAtSize) {
    const float centres[][3] = {{0, 0, 0}, {1, -2, 3}, {-4, 5, -6}};
    const float offsets[][3] = {{3, 1, 2}, {-1, -4, 0.5f}, {0.2f, 0.1f, -7}, {5, 0, 0}, {0, -3, 1}, {-2, 2, -2}};
    for (const auto& c : centres)
        for (const auto& o : offsets) {
            SCOPED_TRACE(testing::Message() << "centre " << c[0] << "," << c[1] << "," << c[2] << " offset " << o[0]
                                            << "," << o[1] << "," << o[2]);
            const float size = 0.75f;
            const auto strip = DrawnStrip(c[0], c[1], c[2], size, c[0] + o[0], c[1] + o[1], c[2] + o[2]);
            const Vec3 centre{c[0], c[1], c[2]}, d{o[0], o[1], o[2]};
            // The normal of the strip's first triangle, by its winding. For d = (10, 0, 0) at size
            // 1 the edges are (0, -1, -1) and (0, -1, 1), their product is (-2, 0, 0), and its dot
            // product with d is -20: the front looks away.
            const Vec3 normal = Cross(Sub(strip[1].position, strip[0].position),
                                      Sub(strip[2].position, strip[0].position));
            EXPECT_LT(Dot(normal, d), 0.0);
            for (const Corner& corner : strip) EXPECT_NEAR(Length(Sub(corner.position, centre)), size, 2e-3);
            // Two arms of equal length, at right angles to each other and both to d, fix the
            // square's plane and shape.
            EXPECT_NEAR(Dot(Sub(strip[0].position, centre), Sub(strip[1].position, centre)), 0.0, 2e-3);
            EXPECT_NEAR(Dot(Sub(strip[0].position, centre), d), 0.0, 2e-3);
            EXPECT_NEAR(Dot(Sub(strip[1].position, centre), d), 0.0, 2e-3);
        }
}

// Straight along z the side axis falls back to x; on the centre itself the
// direction falls back to +z. Either way the square stays finite and whole.
TEST_F(BillboardTest, FacingPointAlongZOrOnTheCentreFallsBackToTheXAxis) {
    struct Case {
        float facing[3];
        Vec3 expected[4];
    };
    // The product d x z is zero in all three cases, so it gives no side axis. The expected corners
    // keep the usual order centre - r, + u, - u, + r, here with r = x; turning d from +z to -z
    // swaps the middle two.
    const Case cases[] = {
        // d = (0, 0, 5): r = x, u = d x r = +y.
        {{1, 2, 8}, {{0, 2, 3}, {1, 3, 3}, {1, 1, 3}, {2, 2, 3}}},
        // d = (0, 0, -5): r = x, u = -y.
        {{1, 2, -2}, {{0, 2, 3}, {1, 1, 3}, {1, 3, 3}, {2, 2, 3}}},
        // d = 0: taken as +z.
        {{1, 2, 3}, {{0, 2, 3}, {1, 3, 3}, {1, 1, 3}, {2, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing[2]);
        const auto strip = DrawnStrip(1, 2, 3, 1, c.facing[0], c.facing[1], c.facing[2]);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(strip[i].position.x) && std::isfinite(strip[i].position.y) &&
                        std::isfinite(strip[i].position.z));
            EXPECT_NEAR(strip[i].position.x, c.expected[i].x, 1e-3) << "vertex " << i;
            EXPECT_NEAR(strip[i].position.y, c.expected[i].y, 1e-3) << "vertex " << i;
            EXPECT_NEAR(strip[i].position.z, c.expected[i].z, 1e-3) << "vertex " << i;
        }
    }
}

TEST_F(BillboardTest, SetsNoStateOfItsOwn) {
    // Colour and normal differ from GL's defaults of white and +z, so a call that set or reset
    // them would show.
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
    glNormal3f(0, 1, 0);
    // The other tests draw through DrawnStrip, which switches culling itself. Here it is off
    // before a direct call, so an enable inside DrawBillboard would be seen.
    glDisable(GL_CULL_FACE);
    DrawBillboard(0, 0, 0, 1, 3, 2, 1);
    GLfloat colour[4], normal[3];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[3], 0.125f);
    EXPECT_FLOAT_EQ(normal[1], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
