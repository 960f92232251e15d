// PictureTest.cpp - the picture renderer: named views show a vessel as the simulator
// does (not its mirror image), nearer faces hide farther ones, the Earth's limb, the
// Earth's shadow, the two file formats, and the stand-in truss stowed and deployed.
#include <gtest/gtest.h>

#include <fstream>

#include "RigParts.h"
#include "StandIns.h"
#include "hostsim/tools/picture.h"
#include "hostsim/tools/scene.h"

using namespace hostsim;
using namespace hostsim::tools;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

constexpr int kW = 160, kH = 120;

/// A material of one colour.
MeshMaterial Colour(const char* name, double r, double g, double b) {
    MeshMaterial m;
    m.name = name;
    m.diffuse = {r, g, b, 1};
    m.ambient = m.diffuse;
    return m;
}

/// A unit cube round the origin whose +x face is red (group 1) and the rest grey (group 0).
Mesh MarkedCube() {
    Mesh lm;
    lm.materials = {Colour("grey", 0.5, 0.5, 0.5), Colour("red", 1, 0, 0)};
    lm.groups.resize(2);
    for (int axis = 0; axis < 3; ++axis) {
        for (double s : {1.0, -1.0}) {
            MeshGroup& g = lm.groups[axis == 0 && s > 0 ? 1 : 0];
            g.material = axis == 0 && s > 0 ? 2 : 1;
            g.hasNormals = true;
            VECTOR3 n{0, 0, 0}, u{0, 0, 0}, w{0, 0, 0};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = s;
            (axis == 0 ? u.y : axis == 1 ? u.z : u.x) = 1;
            w = crossp(n, u);  // with n and u: (w - ... ) keeps the face clockwise from outside
            const VECTOR3 c = n * 0.5;
            const VECTOR3 p[4] = {c - u * 0.5 - w * 0.5, c + u * 0.5 - w * 0.5, c + u * 0.5 + w * 0.5, c - u * 0.5 + w * 0.5};
            const int base = static_cast<int>(g.vertices.size());
            for (const VECTOR3& q : p) g.vertices.push_back({q, n, 0, 0});
            // (p1 - p0) x (p3 - p0) = u x w = n for this order, so the faces are (0 1 2) (0 2 3).
            g.triangles.push_back({base, base + 1, base + 2});
            g.triangles.push_back({base, base + 2, base + 3});
        }
    }
    return lm;
}

Scene SceneOf(const Mesh& lm, const MATRIX3& rot = {1, 0, 0, 0, 1, 0, 0, 0, 1}) {
    Scene s;
    PlacedMesh pm;
    pm.mesh = &lm;
    pm.rot = rot;
    s.meshes.push_back(pm);
    s.sunDir = unit(_V(0.3, 0.8, 0.5));
    return s;
}

bool Reddish(std::uint32_t p) { return ((p >> 16) & 0xFF) > 80 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }

/// The share of red pixels in the left and the right half of a picture.
std::pair<double, double> RedHalves(const std::vector<std::uint32_t>& px) {
    int left = 0, right = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Reddish(px[static_cast<std::size_t>(y * kW + x)])) (x < kW / 2 ? left : right)++;
    return {left / double(kW * kH / 2), right / double(kW * kH / 2)};
}

struct ViewCase {
    const char* view;
    MATRIX3 attitude;
    const char* where;  ///< "left", "right" or "middle"
};

// The host's frames are left-handed: seen from in front (+z) a vessel's +x side is on the
// picture's left, from above (nose up the picture) on its right; from +x it faces you.
TEST(Picture, MarkedSideLandsWhereTheSimulatorShowsIt) {
    const MATRIX3 id{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const MATRIX3 yawed = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // the vessel's +x along global -z
    const ViewCase cases[] = {
        {"front", id, "left"},   {"top", id, "right"},      {"side", id, "middle"},
        {"front", yawed, "left"}, {"side", yawed, "middle"},
    };
    const Mesh cube = MarkedCube();
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(std::string(c.view));
        for (bool persp : {false, true}) {
            Scene s = SceneOf(cube, c.attitude);
            Camera cam;
            cam.perspective = persp;
            ASSERT_TRUE(NamedCamera(c.view, s, _V(0, 0, 0), c.attitude, cam));
            // Moved toward the vessel's +x side, so that the red face shows beside the others.
            const VECTOR3 plusX = mul(c.attitude, _V(1, 0, 0));
            if (std::string(c.where) != "middle") cam.position = cam.position + plusX * (length(cam.position) * 0.6);
            s.sunDir = unit(cam.position);  // every face the camera sees is lit
            const auto [left, right] = RedHalves(PicturePixels(s, cam, {kW, kH, ""}));
            const std::string w = c.where;
            const bool leftRed = left > 0.05, rightRed = right > 0.05, leftClear = left < 0.01, rightClear = right < 0.01;
            EXPECT_TRUE(w == "left" ? leftRed && rightClear : w == "right" ? rightRed && leftClear : leftRed && rightRed)
                << left << " " << right;
        }
    }
    Camera cam;
    EXPECT_FALSE(NamedCamera("below", SceneOf(cube), _V(0, 0, 0), id, cam));
}

// The same through the world: a vessel whose mesh file is a cube with a red +x face,
// turned by its attitude, seen from views in its own frame (named, and from a point
// toward its +x side): the red face lands where the simulator shows it.
TEST(Picture, AVesselOfTheWorldIsNotShownMirrored) {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TRUSS_SOURCE_DIR "/tests/data", TRUSS_MODULE_DIR, {}, {TRUSS_SOURCE_DIR "/tests/data/Meshes"}});
    const Vessel& cube = w.CreateVessel("Cube", "MarkedCube");
    const VECTOR3 at = _V(7e6, 0, 0);
    w.PlaceVessel(cube, at, RotationFromEuler(_V(20, 35, -50)));
    struct Case {
        const char* named;  ///< or from below
        VECTOR3 from;
        bool redLeft, redRight;
    } cases[] = {
        {"side", {}, true, true},                   // the red face fills the picture
        {"", _V(2.5, 0.3, 4), true, false},         // in front, moved toward +x
        {"", _V(2.5, 4, 0.3), false, true},         // above, moved toward +x
        {"", _V(-2.5, 0.3, 4), false, false},       // in front, moved toward -x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " from " + std::to_string(c.from.x) + " " + std::to_string(c.from.y) + " " +
                     std::to_string(c.from.z));
        w.PlaceSun(at + mul(cube.rot, c.named[0] ? _V(1, 0, 0) : c.from) * 1e11);  // lit from the camera's side
        TextureShelf textures(w.Folders());
        const Scene s = SceneOfWorld(w, {}, textures);
        ViewSpec spec;
        spec.named = c.named;
        spec.from = c.from;
        spec.perspective = true;
        Camera cam;
        ASSERT_TRUE(ViewCamera(s, ViewReference(w, {}), spec, cam));
        const auto [left, right] = RedHalves(PicturePixels(s, cam, {kW, kH, ""}));
        EXPECT_EQ(left > 0.05, c.redLeft) << left;
        EXPECT_EQ(right > 0.05, c.redRight) << right;
        EXPECT_TRUE(c.redLeft || left < 0.01) << left;
        EXPECT_TRUE(c.redRight || right < 0.01) << right;
    }
    w.Clear();
}

// Whichever comes first in the mesh, the nearer of two plates covers the farther one.
TEST(Picture, NearerFacesHideFartherOnes) {
    for (bool redFirst : {true, false}) {
        Mesh lm;
        lm.materials = {Colour("red", 1, 0, 0), Colour("blue", 0, 0, 1)};
        for (int k = 0; k < 2; ++k) {
            const bool red = (k == 0) == redFirst;
            MeshGroup g;
            g.material = red ? 1 : 2;
            g.hasNormals = true;
            const double z = red ? -1.0 : 1.0;  // red nearer the camera at -z
            for (const VECTOR3& p : {_V(-1, -1, z), _V(-1, 1, z), _V(1, 1, z), _V(1, -1, z)})
                g.vertices.push_back({p, _V(0, 0, -1), 0, 0});
            g.triangles = {{0, 1, 2}, {0, 2, 3}};
            lm.groups.push_back(g);
        }
        Scene s = SceneOf(lm);
        s.sunDir = _V(0, 0, -1);
        Camera cam;
        cam.position = _V(0.5, 0.3, -10);
        cam.perspective = true;
        const auto px = PicturePixels(s, cam, {kW, kH, ""});
        EXPECT_TRUE(Reddish(px[static_cast<std::size_t>(kH / 2 * kW + kW / 2)])) << std::hex << px[kH / 2 * kW + kW / 2];
    }
}

// From 400 km up, looking along the horizon, the Earth fills the lower part of the
// picture and ends at its limb; the sky above; a vessel that sees less of the Sun is darker.
TEST(Picture, EarthsLimbAndShadow) {
    const Mesh cube = MarkedCube();
    Scene s = SceneOf(cube);
    s.hasEarth = true;
    s.earthRadius = 6.371e6;
    s.earthCentre = _V(0, -6.771e6, 0);
    s.sunDir = unit(_V(0.5, 0.85, 0));
    Camera cam;
    cam.position = _V(-20, 0, 0);
    // 18 degrees down, where the horizon is 19.8 degrees down: the limb crosses the picture.
    cam.target = cam.position + _V(std::cos(18 * RAD), -std::sin(18 * RAD), 0) * 1e6;
    cam.perspective = true;
    cam.fovDeg = 60;
    auto blue = [](std::uint32_t p) { return (p & 0xFF) > 60 && (p & 0xFF) > ((p >> 16) & 0xFF) * 2; };
    const auto px = PicturePixels(s, cam, {kW, kH, ""});
    EXPECT_TRUE(blue(px[static_cast<std::size_t>((kH - 2) * kW + 2)])) << "the Earth below";
    EXPECT_FALSE(blue(px[static_cast<std::size_t>(2 * kW + 2)])) << "the sky above";
    int limbRows = 0;
    for (int y = 1; y < kH; ++y) limbRows += blue(px[static_cast<std::size_t>(y * kW + 2)]) != blue(px[static_cast<std::size_t>((y - 1) * kW + 2)]);
    EXPECT_EQ(limbRows, 1);

    auto brightness = [&](const Scene& sc) {
        Camera c;
        c.position = _V(3, 0, 0);
        c.perspective = true;
        const std::uint32_t p = PicturePixels(sc, c, {kW, kH, ""})[static_cast<std::size_t>(kH / 2 * kW + kW / 2)];
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    };
    Scene lit = SceneOf(cube), half = SceneOf(cube), dark = SceneOf(cube);
    lit.sunDir = half.sunDir = dark.sunDir = _V(1, 0, 0);
    half.meshes[0].sunlit = 0.5;  // in the penumbra
    dark.meshes[0].sunlit = 0.0;  // in the umbra
    EXPECT_GT(brightness(lit), brightness(half));
    EXPECT_GT(brightness(half), 2 * brightness(dark));
}

// Numbers at the ends of the doubles' range (a mesh's vertices, the camera) draw what can
// be drawn and nothing else happens: no face without a depth reaches the ordering.
TEST(Picture, ExtremeNumbersDrawWhatTheyCan) {
    Mesh far = MarkedCube();
    for (MeshVertex& v : far.groups[1].vertices) v.pos = v.pos * 1e300;
    for (const VECTOR3& from : {_V(3, 2, -5), _V(1e300, -1e300, 1e300), _V(0, 0, 1e-300)}) {
        for (bool persp : {false, true}) {
            Camera cam;
            cam.position = from;
            cam.perspective = persp;
            EXPECT_EQ(PicturePixels(SceneOf(far), cam, {kW, kH, ""}).size(), static_cast<std::size_t>(kW * kH));
        }
    }
}

TEST(Picture, WritesPngAndSvg) {
    const Mesh cube = MarkedCube();
    Camera cam;
    const std::string png = PicturePng(SceneOf(cube), cam, {kW, kH, "cube"});
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::string svg = PictureSvg(SceneOf(cube), cam, {kW, kH, "cube"});
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"160px\" height=\"120px\""), std::string::npos);
}

TEST(Picture, TexturesAreReadStrictly) {
    std::string dds(128, '\0');
    dds.replace(0, 4, "DDS ");
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) dds[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(12, 1), put(16, 2), put(80, 0x41), put(88, 32), put(92, 0xFF0000), put(96, 0xFF00), put(100, 0xFF), put(104, 0xFF000000);
    EXPECT_THROW(ParseDdsTexture(dds.data(), dds.size(), "t.dds"), Error) << "no texels";
    dds += std::string("\x03\x02\x01\xFF\x30\x20\x10\xFF", 8);
    const TextureImage t = ParseDdsTexture(dds.data(), dds.size(), "t.dds");
    ASSERT_EQ(t.width, 2);
    EXPECT_EQ(t.rgba[0], 1);
    EXPECT_EQ(t.rgba[2], 3);
    EXPECT_EQ(t.rgba[4], 0x10);
    put(80, 0x4);  // compressed
    EXPECT_THROW(ParseDdsTexture(dds.data(), dds.size(), "t.dds"), Error);
    EXPECT_THROW(ParseDdsTexture(dds.data(), 60, "t.dds"), Error);
}

/// The stand-in truss (P3/P4, P5, P6) as the demo joins it, with every deployment state at
/// deploy; its picture from an oblique camera, also written beside the tests.
std::vector<std::uint32_t> TrussPicture(double deploy, const std::string& file) {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR, {}, {TRUSS_SOURCE_DIR "/Meshes"}});
    const Vessel& p34 = w.CreateVessel("P34", "kvt_trs34");
    const Vessel& p5 = w.CreateVessel("P5", "kvt_trs5");
    const Vessel& p6 = w.CreateVessel("P6", "kvt_trs6");
    w.PlaceVessel(p34, UnitOrZero(w.Sun().pos) * 7e6);  // on the day side, in full sunlight
    EXPECT_TRUE(w.Attach(p34, p34.childPoints.at(0), p5, p5.parentPoints.at(0)));
    EXPECT_TRUE(w.Attach(p5, p5.childPoints.at(0), p6, p6.parentPoints.at(0)));
    // Deployment animations only: the joints' (full turns) stay at 0.
    for (const Vessel* v : {&p34, &p6}) {
        const std::vector<UINT> joints = meshgen::RecogniseRig(hostsim::RigOf(*v)).jointAnims;
        for (UINT a = 0; a < v->animations.size(); ++a)
            v->iface->SetAnimation(a, std::count(joints.begin(), joints.end(), a) ? 0.0 : deploy);
    }
    TextureShelf textures(w.Folders());
    Scene s = SceneOfWorld(w, {}, textures);
    s.sunDir = unit(_V(0.5, 0.4, 0.75));
    s.hasEarth = false;
    Camera cam;
    cam.target = p5.pos;
    cam.position = p5.pos + _V(50, 30, 60) * (deploy > 0.3 ? 2.0 : 0.3);
    cam.perspective = true;
    const PictureFormat f{900, 700, file};
    std::ofstream(std::string(PICTURE_OUT_DIR) + "/" + file + ".png", std::ios::binary) << PicturePng(s, cam, f);
    auto px = PicturePixels(s, cam, f);
    meshgen::Reset(w, TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR);
    return px;
}

/// Pixels of the blankets' cell side (blue well above red and green).
int CellPixels(const std::vector<std::uint32_t>& px) {
    int n = 0;
    for (std::uint32_t p : px) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += b > 60 && b > 2 * r && b > g + 30;
    }
    return n;
}

// Stowed, the wings are boxes on the truss; deployed, the blankets fill much of the picture.
TEST(Picture, StandInTrussStowedAndDeployed) {
    const int stowed = CellPixels(TrussPicture(0.0, "truss-stowed"));
    const int half = CellPixels(TrussPicture(0.5, "truss-half-deployed"));
    const int deployed = CellPixels(TrussPicture(1.0, "truss-deployed"));
    EXPECT_LT(stowed, 900 * 700 / 100);
    EXPECT_GT(half, stowed);
    EXPECT_GT(deployed, 900 * 700 / 20);
}

}  // namespace
