// MeshBuilder.cpp - boxes, bars, plates, prisms and tubes as triangles of one group.
#include "MeshBuilder.h"

#include <cmath>

namespace meshgen {

namespace {
constexpr double kCornerGap = 0.001;  ///< m: a tube's walls end this far short of its corners
}  // namespace

// Every face gets vertices of its own, so edges stay sharp. The normal may have any length but
// zero. The first three points must not lie on one line, since they alone decide the winding; if
// it disagrees with the normal, the points are taken in reverse, so callers may pass either order.
void MeshBuilder::Face(const VECTOR3* p, int n, const VECTOR3& normal, const double* uv) {
    const VECTOR3 nrm = unit(normal);
    const bool reverse = dotp(crossp(p[1] - p[0], p[2] - p[0]), nrm) < 0.0;
    const int base = static_cast<int>(g_.vertices.size());
    for (int i = 0; i < n; ++i) {
        hostsim::MeshVertex v;
        v.pos = p[reverse ? n - 1 - i : i];
        v.normal = nrm;
        if (uv) {
            v.u = uv[0];
            v.v = uv[1];
        }
        g_.vertices.push_back(v);
    }
    // A fan from the first corner, which needs a convex outline: with base 8 and n 4 it adds {8,
    // 9, 10} and {8, 10, 11}.
    for (int i = 1; i + 1 < n; ++i) g_.triangles.push_back({base, base + i, base + i + 1});
}

// Two faces for each axis make 24 vertices and 12 triangles. Half sizes must not be zero, because
// the scaled axes also serve as normals.
void MeshBuilder::Box(const VECTOR3& centre, const Axes& axes, const VECTOR3& half) {
    const VECTOR3 ax[3] = {axes.a * half.x, axes.b * half.y, axes.c * half.z};
    for (int i = 0; i < 3; ++i) {
        const VECTOR3& u = ax[(i + 1) % 3];
        const VECTOR3& w = ax[(i + 2) % 3];
        for (double s : {1.0, -1.0}) {
            const VECTOR3 c = centre + ax[i] * s;
            const VECTOR3 p[4] = {c - u - w, c + u - w, c + u + w, c - u + w};
            Face(p, 4, ax[i] * s);
        }
    }
}

void MeshBuilder::AlignedBox(const VECTOR3& lo, const VECTOR3& hi) {
    // The absolute differences let lo and hi be any two opposite corners.
    Box((lo + hi) * 0.5, Axes{}, _V(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z)) * 0.5);
}

void MeshBuilder::Bar(const VECTOR3& p, const VECTOR3& q, double w, const VECTOR3& side) {
    const VECTOR3 along = unit(q - p);
    const VECTOR3 b = unit(crossp(along, side));
    // c is the part of side at right angles to the bar, made unit length: a bar along x with side
    // y gives b = z and c = y.
    const VECTOR3 c = crossp(b, along);
    Box((p + q) * 0.5, Axes{along, b, c}, _V(length(q - p) * 0.5, w, w));
}

void MeshBuilder::Plate(const VECTOR3 (&p)[4], const VECTOR3& front, const SideUv* uv) {
    // The flag is for the whole group, so faces added without uv keep the vertex's default
    // coordinates.
    if (uv) g_.hasUv = true;
    const double frontUv[2] = {uv ? uv->frontU : 0.0, uv ? uv->frontV : 0.0};
    const double backUv[2] = {uv ? uv->backU : 0.0, uv ? uv->backV : 0.0};
    const VECTOR3 n = unit(crossp(p[1] - p[0], p[3] - p[0]));
    // The quad's own normal follows its point order, so it is flipped when it points away from
    // front.
    const VECTOR3 f = dotp(n, front) >= 0.0 ? n : -n;
    Face(p, 4, f, uv ? frontUv : nullptr);
    Face(p, 4, -f, uv ? backUv : nullptr);
}

void MeshBuilder::Prism(const VECTOR3& centre, const VECTOR3& axis, double radius, double halfLength, int sides) {
    const VECTOR3 z = unit(axis);
    // The helper direction changes to x when the axis is near y, where the cross product would
    // shrink toward zero.
    const VECTOR3 x = unit(crossp(std::fabs(z.y) < 0.9 ? _V(0, 1, 0) : _V(1, 0, 0), z));
    const VECTOR3 y = crossp(z, x);
    std::vector<VECTOR3> ring;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * PI * i / sides;
        ring.push_back(x * (radius * std::cos(a)) + y * (radius * std::sin(a)));
    }
    for (int i = 0; i < sides; ++i) {
        const VECTOR3& r0 = ring[i];
        const VECTOR3& r1 = ring[(i + 1) % sides];
        const VECTOR3 p[4] = {centre + r0 - z * halfLength, centre + r1 - z * halfLength,
                              centre + r1 + z * halfLength, centre + r0 + z * halfLength};
        // The radius reaches the corners, and the mean of two neighbouring corners points straight
        // out of the flat between them. It needs at least three sides; with two the mean is zero.
        Face(p, 4, (r0 + r1) * 0.5);
    }
    for (double s : {1.0, -1.0}) {
        const VECTOR3 c = centre + z * (halfLength * s);
        for (int i = 0; i < sides; ++i) {
            const VECTOR3 p[3] = {c, c + ring[i], c + ring[(i + 1) % sides]};
            Face(p, 3, z * s);
        }
    }
}

void MeshBuilder::Tube(const VECTOR3& centre, const VECTOR3& axis, const VECTOR3& ref, double from, double to,
                       double w) {
    const VECTOR3 z = unit(axis);
    // Only the part of ref across the axis counts, so ref must not lie along it.
    const VECTOR3 x = unit(ref - z * dotp(ref, z));
    const VECTOR3 y = crossp(z, x);
    const VECTOR3 sides[4] = {x, y, -x, -y};
    for (int i = 0; i < 4; ++i) {
        const VECTOR3 n = sides[i];
        const VECTOR3 t = sides[(i + 1) % 4];
        const VECTOR3 c0 = centre + n * w + z * from;
        const VECTOR3 c1 = centre + n * w + z * to;
        // The walls stop just short of the corners, so that each is a part of its own.
        const double e = w - kCornerGap;
        // With w = 0.05 each wall reaches 0.049 to either side of its middle.
        const VECTOR3 p[4] = {c0 - t * e, c0 + t * e, c1 + t * e, c1 - t * e};
        Plate(p, n);
    }
}

}  // namespace meshgen
