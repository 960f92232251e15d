// picture.cpp - the picture renderer: every front-facing triangle of the placed meshes
// (and of the Earth's visible cap) projected, shaded flat by the Sun and drawn far to
// near with cairo, so that nearer faces cover farther ones; long triangles are cut up
// first so that the order holds where faces overlap.
#include "hostsim/tools/picture.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

// Built with AddressSanitizer: GCC says so by a macro, Clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TRUSS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRUSS_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TRUSS_ADDRESS_SANITIZER)
// Cairo's text finds its fonts through fontconfig, which keeps what it read until the
// process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace hostsim {
namespace tools {

namespace {

constexpr double kNear = 0.05;          ///< m: nearer faces of a perspective view are left out
constexpr double kMinFov = 1.0;         ///< degrees: the narrowest perspective
constexpr double kMaxFov = 170.0;       ///< degrees: the widest perspective
constexpr double kAmbient = 0.25;       ///< light every face gets, of full sunlight
constexpr double kEarthAmbient = 0.10;  ///< the Earth's night side, a little lighter than the sky
constexpr double kEarthshine = 0.3;     ///< light from the Earth's day side below, of full sunlight
constexpr double kLimbHaze = 0.6;       ///< how far the haze at the limb lightens the ground
constexpr double kSpecular = 0.5;       ///< weight of a material's specular highlight
constexpr double kCutFraction = 1.0 / 30.0;  ///< grid cell that faces are cut on, of the scene's radius
constexpr int kMaxCuts = 64;            ///< grid cells along one axis of a face at most
constexpr int kEarthRings = 48;         ///< rings of the Earth's visible cap, centre to horizon
constexpr int kEarthSectors = 180;      ///< sectors round it
constexpr double kMarginPx = 64.0;      ///< faces are clipped this far outside the picture
constexpr double kFitMargin = 0.06;     ///< of the picture, left free round a fitted scene
constexpr double kSeamPx = 0.6;         ///< each face is also outlined, hiding seams
const double kSky[3] = {0.02, 0.02, 0.05};
const double kOcean[3] = {0.13, 0.36, 0.60};
const double kHaze[3] = {0.62, 0.76, 0.95};
const double kDefaultMaterial[3] = {1.0, 1.0, 1.0};

/// How world points land in the picture.
class View {
public:
    View(const Camera& cam, const PictureFormat& fmt) : w_(fmt.width), h_(fmt.height), persp_(cam.perspective) {
        c_ = cam.position;
        fwd_ = UnitOrZero(cam.target - cam.position);
        if (length(fwd_) == 0.0) fwd_ = _V(0, 0, 1);
        right_ = UnitOrZero(crossp(cam.up, fwd_));
        if (length(right_) == 0.0) right_ = UnitOrZero(crossp(std::fabs(fwd_.y) < 0.9 ? _V(0, 1, 0) : _V(0, 0, 1), fwd_));
        up_ = crossp(fwd_, right_);
        const double fov = std::clamp(cam.fovDeg, kMinFov, kMaxFov) * RAD;
        scale_ = persp_ ? (h_ / 2.0) / std::tan(fov / 2.0) : 1.0;  // orthographic: Fit sets it
        cx_ = w_ / 2.0;
        cy_ = h_ / 2.0;
    }
    /// Camera-frame coordinates: across, up, depth.
    VECTOR3 Local(const VECTOR3& p) const {
        const VECTOR3 d = p - c_;
        return _V(dotp(d, right_), dotp(d, up_), dotp(d, fwd_));
    }
    /// Picture coordinates (pixels, y down) of a camera-frame point; false when it cannot be shown.
    bool Pixel(const VECTOR3& l, double& x, double& y) const {
        if (persp_) {
            if (!(l.z > kNear)) return false;
            x = cx_ + scale_ * l.x / l.z;
            y = cy_ - scale_ * l.y / l.z;
        } else {
            if (!(l.z > 0.0)) return false;
            x = cx_ + scale_ * l.x;
            y = cy_ - scale_ * l.y;
        }
        return std::isfinite(x) && std::isfinite(y);
    }
    /// An orthographic view fitted to camera-frame extents [x0, x1] x [y0, y1].
    void Fit(double x0, double x1, double y0, double y1) {
        const double free = 1.0 - 2.0 * kFitMargin;
        const double sx = (x1 - x0) > 0 ? w_ * free / (x1 - x0) : 1e9, sy = (y1 - y0) > 0 ? h_ * free / (y1 - y0) : 1e9;
        scale_ = std::min(sx, sy);
        if (!(scale_ < 1e8)) scale_ = 1.0;
        cx_ = w_ / 2.0 - scale_ * (x0 + x1) / 2.0;
        cy_ = h_ / 2.0 + scale_ * (y0 + y1) / 2.0;
    }
    /// True when a face with this outward normal, through p, faces the camera.
    bool Faces(const VECTOR3& normal, const VECTOR3& p) const {
        return persp_ ? dotp(normal, c_ - p) > 0.0 : dotp(normal, fwd_) < 0.0;
    }
    /// Unit vector from p toward the camera.
    VECTOR3 ToCamera(const VECTOR3& p) const { return persp_ ? UnitOrZero(c_ - p) : -fwd_; }
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_;
    bool persp_;
    VECTOR3 c_, fwd_, right_, up_;
    double scale_, cx_, cy_;
};

/// A triangle ready to draw: camera-frame corners and its shaded colour.
struct Face {
    VECTOR3 l[3];
    double depth;  ///< of its centre
    double rgb[3];
};

/// The light on a vessel: the Sun (the part of its disc seen), the day side of the Earth
/// below, and the light every face gets.
struct Light {
    VECTOR3 sun{1, 0, 0};     ///< unit vector toward the Sun
    double sunlit = 1.0;      ///< 0 to 1
    VECTOR3 earth{0, 0, 0};   ///< unit vector toward the Earth's centre; zero: no earthshine
    double earthshine = 0.0;  ///< of full sunlight
    double ambient = kAmbient;
};

/// The light at a vessel at p: the Earth's day side lights it in proportion to the part
/// of the Earth's disc seen from p that is lit.
Light LightAt(const Scene& s, const VECTOR3& p, double sunlit) {
    Light l;
    l.sun = s.sunDir;
    l.sunlit = std::isfinite(sunlit) ? std::clamp(sunlit, 0.0, 1.0) : 1.0;
    if (s.hasEarth && s.earthRadius > 0) {
        const VECTOR3 up = UnitOrZero(p - s.earthCentre);
        l.earth = -up;
        l.earthshine = kEarthshine * std::max(0.0, (1.0 + dotp(up, s.sunDir)) / 2.0);
    }
    return l;
}

/// The colour a face gets from its base colour and normal in a light.
void Shade(const double* base, const MeshMaterial* m, const VECTOR3& n, const Light& light, const VECTOR3& toCamera,
           double* out) {
    const double direct = light.sunlit * std::max(0.0, dotp(n, light.sun));
    const double fill = light.earthshine * std::max(0.0, dotp(n, light.earth));
    double spec = 0.0;
    if (m && m->power > 0.0 && direct > 0.0) {
        const double c = std::max(0.0, dotp(n, UnitOrZero(light.sun + toCamera)));
        spec = light.sunlit * kSpecular * std::pow(c, m->power);
    }
    const double a = light.ambient;
    for (int i = 0; i < 3; ++i) {
        const double sp = m ? m->specular[static_cast<std::size_t>(i)] : 0.0;
        const double e = m ? m->emissive[static_cast<std::size_t>(i)] : 0.0;
        const double c = base[i] * (a + (1.0 - a) * std::min(1.0, direct + fill)) + sp * spec + e;
        out[i] = std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0;
    }
}

/// The texel at (u, v), wrapped into the texture; false for an empty texture.
bool Texel(const TextureImage& t, double u, double v, double* rgb) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return false;
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    u -= std::floor(u);
    v -= std::floor(v);
    const int x = std::min(t.width - 1, static_cast<int>(u * t.width));
    const int y = std::min(t.height - 1, static_cast<int>(v * t.height));
    const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
    for (int i = 0; i < 3; ++i) rgb[i] = p[i] / 255.0;
    return true;
}

bool Finite(const VECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Cuts a convex world polygon at the planes p[axis] = k * cell and adds each piece as
/// faces, ordered by the depth of the point of its plane nearest the centre of its grid
/// cell. Every face is cut on the same grid, so two faces close together are compared at
/// the same place and their order is that of their planes there.
void AddCut(std::vector<Face>& out, const View& view, std::vector<VECTOR3> poly, const double* rgb, double cell,
            VECTOR3 centre = {0, 0, 0}, int axis = 0) {
    auto coord = [&](const VECTOR3& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    auto setCoord = [&](VECTOR3& p, double v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; };
    if (axis < 3) {
        double lo = 1e300, hi = -1e300, sum = 0.0;
        for (const VECTOR3& p : poly) lo = std::min(lo, coord(p)), hi = std::max(hi, coord(p)), sum += coord(p);
        const double k0 = std::floor(lo / cell), k1 = std::ceil(hi / cell);
        if (k1 - k0 > kMaxCuts || !(k1 > k0)) {
            setCoord(centre, sum / static_cast<double>(poly.size()));
            return AddCut(out, view, std::move(poly), rgb, cell, centre, axis + 1);
        }
        for (double k = k0; k < k1; ++k) {
            // The piece between k * cell and (k + 1) * cell.
            std::vector<VECTOR3> piece = poly;
            for (int side = 0; side < 2 && piece.size() >= 3; ++side) {
                const double at = (k + side) * cell;
                std::vector<VECTOR3> kept;
                for (std::size_t i = 0; i < piece.size(); ++i) {
                    const VECTOR3& a = piece[i];
                    const VECTOR3& b = piece[(i + 1) % piece.size()];
                    const double da = side == 0 ? coord(a) - at : at - coord(a);
                    const double db = side == 0 ? coord(b) - at : at - coord(b);
                    if (da >= 0) kept.push_back(a);
                    if ((da >= 0) != (db >= 0)) kept.push_back(a + (b - a) * (da / (da - db)));
                }
                piece = std::move(kept);
            }
            setCoord(centre, (k + 0.5) * cell);
            if (piece.size() >= 3) AddCut(out, view, std::move(piece), rgb, cell, centre, axis + 1);
        }
        return;
    }
    const VECTOR3 n = UnitOrZero(crossp(poly[1] - poly[0], poly[2] - poly[0]));
    const double depth = view.Local(centre - n * dotp(centre - poly[0], n)).z;
    if (!std::isfinite(depth)) return;  // too far to draw; and no order without a depth
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        Face f;
        f.l[0] = view.Local(poly[0]);
        f.l[1] = view.Local(poly[i]);
        f.l[2] = view.Local(poly[i + 1]);
        f.depth = depth;
        std::copy(rgb, rgb + 3, f.rgb);
        out.push_back(f);
    }
}

/// The global position of a point of a placed mesh's group.
VECTOR3 Global(const PlacedMesh& pm, const GroupTransform& t, const VECTOR3& p) {
    return mul(pm.rot, t.apply(p) + pm.offset) + pm.pos;
}

/// The world corners of a placed mesh's triangle.
void Corners(const PlacedMesh& pm, const MeshGroup& g, const GroupTransform& t, const std::array<int, 3>& tri,
             VECTOR3 (&w)[3]) {
    for (int i = 0; i < 3; ++i) w[i] = Global(pm, t, g.vertices[static_cast<std::size_t>(tri[i])].pos);
}

/// Calls f(mesh, group, transform) for every group that is drawn.
template <class F>
void EachGroup(const Scene& s, F f) {
    for (const PlacedMesh& pm : s.meshes) {
        if (!pm.mesh) continue;
        const Mesh& m = *pm.mesh;
        for (std::size_t gi = 0; gi < m.groups.size(); ++gi) {
            const MeshGroup& g = m.groups[gi];
            if (!g.Rendered()) continue;
            f(pm, g, gi < pm.groups.size() ? pm.groups[gi] : GroupTransform{});
        }
    }
}

}  // namespace

void SceneBounds(const Scene& s, VECTOR3& centre, double& radius) {
    VECTOR3 lo = _V(1e300, 1e300, 1e300), hi = -lo;
    auto take = [&](const VECTOR3& p) {
        if (!Finite(p)) return;
        lo = _V(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = _V(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    EachGroup(s, [&](const PlacedMesh& pm, const MeshGroup& g, const GroupTransform& t) {
        for (const MeshVertex& v : g.vertices) take(Global(pm, t, v.pos));
    });
    for (const PictureMark& m : s.marks) take(m.pos);
    if (lo.x > hi.x) {
        centre = _V(0, 0, 0), radius = 1.0;
        return;
    }
    centre = (lo + hi) * 0.5;
    radius = std::max(0.5, length(hi - lo) * 0.5);
}

namespace {

/// The Earth's cap seen from the camera: rings round the point below the camera, closer
/// together toward the horizon, so that the limb is smooth.
void AddEarth(std::vector<Face>& out, const Scene& s, const Camera& cam, const View& view) {
    if (!s.hasEarth || !(s.earthRadius > 0) || !Finite(s.earthCentre)) return;
    const double r = s.earthRadius;
    VECTOR3 k;
    double horizon;
    if (cam.perspective) {
        const VECTOR3 rel = cam.position - s.earthCentre;
        const double d = length(rel);
        if (!(d > r)) return;
        k = rel / d;
        horizon = std::acos(r / d);
    } else {
        k = -UnitOrZero(cam.target - cam.position);
        horizon = PI / 2;
    }
    const VECTOR3 e1 = UnitOrZero(crossp(std::fabs(k.y) < 0.9 ? _V(0, 1, 0) : _V(1, 0, 0), k)), e2 = crossp(k, e1);
    auto point = [&](int ring, int sector) {
        const double f = 1.0 - static_cast<double>(ring) / kEarthRings;
        const double th = horizon * (1.0 - f * f), ph = 2.0 * PI * sector / kEarthSectors;
        return s.earthCentre + (k * std::cos(th) + (e1 * std::cos(ph) + e2 * std::sin(ph)) * std::sin(th)) * r;
    };
    for (int i = 0; i < kEarthRings; ++i) {
        for (int j = 0; j < kEarthSectors; ++j) {
            const VECTOR3 q[4] = {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
            const VECTOR3 centre = (q[0] + q[1] + q[2] + q[3]) * 0.25;
            const VECTOR3 n = UnitOrZero(centre - s.earthCentre);
            if (!view.Faces(n, centre)) continue;
            // Toward the limb the air between the camera and the ground lightens it.
            const double haze = kLimbHaze * std::pow(static_cast<double>(i) / kEarthRings, 4.0);
            double base[3];
            for (int c = 0; c < 3; ++c) base[c] = kOcean[c] + (kHaze[c] - kOcean[c]) * haze;
            Light daylight;
            daylight.sun = s.sunDir;
            daylight.ambient = kEarthAmbient;
            double rgb[3];
            Shade(base, nullptr, n, daylight, view.ToCamera(centre), rgb);
            for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                Face f;
                for (int c = 0; c < 3; ++c) f.l[c] = view.Local(q[t[c]]);
                f.depth = 0.0;  // the Earth is drawn before everything else
                std::copy(rgb, rgb + 3, f.rgb);
                out.push_back(f);
            }
        }
    }
}

/// Every face to draw, in drawing order: the Earth, then the meshes far to near.
std::vector<Face> Faces(const Scene& s, const Camera& cam, View& view) {
    VECTOR3 centre;
    double radius;
    SceneBounds(s, centre, radius);
    if (!cam.perspective) {
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        auto take = [&](const VECTOR3& p) {
            const VECTOR3 l = view.Local(p);
            if (!Finite(l)) return;
            x0 = std::min(x0, l.x), x1 = std::max(x1, l.x), y0 = std::min(y0, l.y), y1 = std::max(y1, l.y);
        };
        EachGroup(s, [&](const PlacedMesh& pm, const MeshGroup& g, const GroupTransform& t) {
            for (const MeshVertex& v : g.vertices) take(Global(pm, t, v.pos));
        });
        for (const PictureMark& m : s.marks) take(m.pos);
        if (x0 <= x1) view.Fit(x0, x1, y0, y1);
    }
    std::vector<Face> earth, faces;
    AddEarth(earth, s, cam, view);
    const double maxEdge = radius * kCutFraction;
    EachGroup(s, [&](const PlacedMesh& pm, const MeshGroup& g, const GroupTransform& t) {
        const Mesh& m = *pm.mesh;
        const MeshMaterial* mat = g.material > 0 && static_cast<std::size_t>(g.material) <= m.materials.size()
                                      ? &m.materials[static_cast<std::size_t>(g.material - 1)]
                                      : nullptr;
        const TextureImage* tex = g.texture > 0 && static_cast<std::size_t>(g.texture) <= pm.textures.size()
                                      ? pm.textures[static_cast<std::size_t>(g.texture - 1)]
                                      : nullptr;
        const Light light = LightAt(s, pm.pos, pm.sunlit);
        for (const auto& tri : g.triangles) {
            VECTOR3 w[3];
            Corners(pm, g, t, tri, w);
            if (!Finite(w[0]) || !Finite(w[1]) || !Finite(w[2])) continue;
            const VECTOR3 n = UnitOrZero(crossp(w[1] - w[0], w[2] - w[0]));
            if (length(n) == 0.0 || !view.Faces(n, w[0])) continue;
            double base[3];
            for (int i = 0; i < 3; ++i) base[i] = mat ? mat->diffuse[static_cast<std::size_t>(i)] : kDefaultMaterial[i];
            double texel[3];
            if (tex && g.hasUv) {
                double u = 0, v = 0;
                for (int i : tri) u += g.vertices[static_cast<std::size_t>(i)].u / 3, v += g.vertices[static_cast<std::size_t>(i)].v / 3;
                if (Texel(*tex, u, v, texel))
                    for (int i = 0; i < 3; ++i) base[i] *= texel[i];
            }
            double rgb[3];
            Shade(base, mat, n, light, view.ToCamera(w[0]), rgb);
            AddCut(faces, view, {w[0], w[1], w[2]}, rgb, maxEdge);
        }
    });
    std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });
    earth.insert(earth.end(), faces.begin(), faces.end());
    return earth;
}

/// Clips a polygon to a rectangle (Sutherland-Hodgman, one edge at a time).
std::vector<std::pair<double, double>> Clip(std::vector<std::pair<double, double>> poly, double x0, double y0,
                                            double x1, double y1) {
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        auto inside = [&](const std::pair<double, double>& p) {
            switch (edge) {
                case 0: return p.first >= x0;
                case 1: return p.first <= x1;
                case 2: return p.second >= y0;
                default: return p.second <= y1;
            }
        };
        auto cross = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            const double t = edge == 0   ? (x0 - a.first) / (b.first - a.first)
                             : edge == 1 ? (x1 - a.first) / (b.first - a.first)
                             : edge == 2 ? (y0 - a.second) / (b.second - a.second)
                                         : (y1 - a.second) / (b.second - a.second);
            return std::make_pair(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
        };
        std::vector<std::pair<double, double>> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            if (inside(a)) {
                out.push_back(a);
                if (!inside(b)) out.push_back(cross(a, b));
            } else if (inside(b)) {
                out.push_back(cross(a, b));
            }
        }
        poly = std::move(out);
    }
    return poly;
}

/// Draws the whole picture on a cairo context.
void Draw(cairo_t* cr, const Scene& s, const Camera& cam, const PictureFormat& fmt) {
    View view(cam, fmt);
    const std::vector<Face> faces = Faces(s, cam, view);
    cairo_set_source_rgb(cr, kSky[0], kSky[1], kSky[2]);
    cairo_paint(cr);
    cairo_set_line_width(cr, kSeamPx);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double x0 = -kMarginPx, y0 = -kMarginPx, x1 = view.Width() + kMarginPx, y1 = view.Height() + kMarginPx;
    for (const Face& f : faces) {
        std::vector<std::pair<double, double>> poly;
        bool ok = true;
        for (const VECTOR3& l : f.l) {
            double x = 0, y = 0;
            ok = ok && view.Pixel(l, x, y);
            poly.emplace_back(x, y);
        }
        if (!ok) continue;
        poly = Clip(std::move(poly), x0, y0, x1, y1);
        if (poly.size() < 3) continue;
        cairo_move_to(cr, poly[0].first, poly[0].second);
        for (std::size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr, poly[i].first, poly[i].second);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, f.rgb[0], f.rgb[1], f.rgb[2]);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.2);
    cairo_set_line_width(cr, 1.5);
    cairo_set_font_size(cr, 13);
    for (const PictureMark& m : s.marks) {
        double x = 0, y = 0;
        if (!view.Pixel(view.Local(m.pos), x, y) || x < x0 || x > x1 || y < y0 || y > y1) continue;
        cairo_move_to(cr, x - 6, y);
        cairo_line_to(cr, x + 6, y);
        cairo_move_to(cr, x, y - 6);
        cairo_line_to(cr, x, y + 6);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 8, y - 8);
        cairo_show_text(cr, m.label.c_str());
    }
    if (!fmt.caption.empty()) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_set_font_size(cr, 16);
        cairo_move_to(cr, 12, 24);
        cairo_show_text(cr, fmt.caption.c_str());
    }
}

/// A format with a size cairo can take (at least one pixel, at most 8192 each way).
PictureFormat Bounded(const PictureFormat& f) {
    PictureFormat out = f;
    out.width = std::clamp(f.width, 1, 8192);
    out.height = std::clamp(f.height, 1, 8192);
    return out;
}

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

/// The picture drawn on an image surface.
Surface Render(const Scene& s, const Camera& cam, const PictureFormat& fmt) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, fmt.width, fmt.height), cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    Draw(cr.get(), s, cam, fmt);
    cairo_surface_flush(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw Error("cannot draw the picture");
    return surface;
}

}  // namespace

namespace {

/// A named view: where the camera stands and which way is up, in the vessel's frame
/// (the Sun's view stands toward the Sun).
struct NamedView {
    const char* name;
    VECTOR3 from, up;
};
const NamedView kNamedViews[] = {
    {"side", {1, 0, 0}, {0, 1, 0}},
    {"top", {0, 1, 0}, {0, 0, 1}},
    {"front", {0, 0, 1}, {0, 1, 0}},
    {"sun", {0, 0, 0}, {0, 1, 0}},
};

}  // namespace

const std::vector<std::string>& NamedViews() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const NamedView& v : kNamedViews) out.push_back(v.name);
        return out;
    }();
    return names;
}

bool NamedCamera(const std::string& name, const Scene& scene, const VECTOR3& centre, const MATRIX3& frame,
                 Camera& out) {
    const NamedView* view = nullptr;
    for (const NamedView& v : kNamedViews)
        if (name == v.name) view = &v;
    if (!view) return false;
    VECTOR3 from = name == "sun" ? scene.sunDir : UnitOrZero(mul(frame, view->from));
    VECTOR3 up = mul(frame, view->up);
    if (length(crossp(up, from)) < 1e-6) up = mul(frame, _V(0, 0, 1));
    VECTOR3 c;
    double radius;
    SceneBounds(scene, c, radius);
    const double reach = length(c - centre) + radius;
    out.up = up;
    out.target = centre;
    const double fov = std::clamp(out.fovDeg, kMinFov, kMaxFov) * RAD;
    const double distance = out.perspective ? reach / std::sin(fov / 2.0) * 1.1 : reach * 3.0;
    out.position = centre + from * distance;
    return true;
}

// The drawing is a raster of many thousand small faces; as vector paths it would be
// tens of megabytes, so the SVG holds the same raster the PNG has.
std::string PictureSvg(const Scene& scene, const Camera& camera, const PictureFormat& format) {
    const PictureFormat fmt = Bounded(format);
    Surface image = Render(scene, camera, fmt);
    std::string out;
    Surface surface(cairo_svg_surface_create_for_stream(AppendTo, &out, fmt.width, fmt.height), cairo_surface_destroy);
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);  // as many pixels as the PNG
    {
        Context cr(cairo_create(surface.get()), cairo_destroy);
        cairo_set_source_surface(cr.get(), image.get(), 0, 0);
        cairo_paint(cr.get());
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw Error("cannot draw the picture");
    return out;
}

std::string PicturePng(const Scene& scene, const Camera& camera, const PictureFormat& format) {
    Surface surface = Render(scene, camera, Bounded(format));
    std::string out;
    if (cairo_surface_write_to_png_stream(surface.get(), AppendTo, &out) != CAIRO_STATUS_SUCCESS)
        throw Error("cannot write the picture as PNG");
    return out;
}

std::vector<std::uint32_t> PicturePixels(const Scene& scene, const Camera& camera, const PictureFormat& format) {
    const PictureFormat fmt = Bounded(format);
    Surface surface = Render(scene, camera, fmt);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(fmt.width) * fmt.height);
    for (int y = 0; y < fmt.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < fmt.width; ++x) out.push_back(row[x] & 0xFFFFFFu);
    }
    return out;
}

// --- textures ---------------------------------------------------------------------------

TextureImage ParseDdsTexture(const char* data, std::size_t size, const std::string& name) {
    constexpr std::size_t kHeader = 128;  // "DDS " and the 124-byte header
    constexpr std::uint32_t kMaxSide = 8192;
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (size < kHeader || std::string(data, 4) != "DDS ") throw Error(name + ": not a DDS texture");
    const std::uint32_t height = u32(12), width = u32(16), pfFlags = u32(80), bits = u32(88);
    const std::uint32_t masks[4] = {u32(92), u32(96), u32(100), u32(104)};
    if ((pfFlags & 0x4) || !(pfFlags & 0x40)) throw Error(name + ": only uncompressed RGB textures are read");
    if (bits != 24 && bits != 32) throw Error(name + ": only 24- and 32-bit textures are read");
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) throw Error(name + ": bad texture size");
    const std::size_t bytes = bits / 8, need = static_cast<std::size_t>(width) * height * bytes;
    if (size - kHeader < need) throw Error(name + ": the texture is cut short");
    // Each channel's shift from its mask (the lowest set bit), for the bytes as read.
    auto shift = [](std::uint32_t m) {
        int s = 0;
        while (m && !(m & 1u)) m >>= 1, ++s;
        return m ? s : -1;
    };
    TextureImage t;
    t.width = static_cast<int>(width);
    t.height = static_cast<int>(height);
    t.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < bytes; ++b) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[kHeader + i * bytes + b])) << (8 * b);
        for (int c = 0; c < 4; ++c) {
            const int s = shift(masks[c]);
            t.rgba[i * 4 + static_cast<std::size_t>(c)] = s < 0 ? (c == 3 ? 255 : 0) : static_cast<std::uint8_t>((v >> s) & 0xFF);
        }
    }
    return t;
}

TextureImage ReadDdsTexture(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error("cannot open texture " + path);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return ParseDdsTexture(data.data(), data.size(), path);
}

}  // namespace tools
}  // namespace hostsim
