// frame.js - the one conversion between the host's frame and the 3-D library's.
//
// The host's frames (global and vessel) are left-handed: +x right, +y up, +z forward.
// The library's are right-handed. Mirroring z, host (x, y, z) -> library (x, y, -z),
// keeps every picture as the host would draw it: a camera that looks along the host's
// +z looks along the library's -z, its usual way. Under the mirror S = diag(1, 1, -1):
// a point or a direction maps by S; a rotation matrix R maps to S R S; a rotation by
// angle a about axis u maps to the rotation by -a about S u. A triangle keeps its look
// on the screen, clockwise on the side the host draws, but the library draws the side on
// which a triangle is counter-clockwise: so each triangle's order is reversed.
import { Matrix4, Vector3 } from 'three';

const mirror = new Matrix4().makeScale(1, 1, -1);

/** Host point or direction (x, y, z) in the library's frame. */
export function fromHost(x, y, z) {
  return new Vector3(x, y, -z);
}

/** Library point or direction back in the host's frame, as [x, y, z]. */
export function toHost(v) {
  return [v.x, v.y, -v.z];
}

/** Host rotation angle (radians) about a host axis, as the angle about fromHost(axis). */
export function fromHostAngle(angle) {
  return -angle;
}

/** Host 3x3 matrix (row-major, 9 numbers from index i of r) as the library's Matrix4 S R S. */
export function fromHostMatrix(r, i) {
  const m = new Matrix4().set(
    r[i], r[i + 1], r[i + 2], 0,
    r[i + 3], r[i + 4], r[i + 5], 0,
    r[i + 6], r[i + 7], r[i + 8], 0,
    0, 0, 0, 1);
  return m.premultiply(mirror).multiply(mirror);
}

/** Host triangles (flat vertex indices, host winding) in the library's winding. */
export function fromHostTriangles(tri) {
  const out = new Uint32Array(tri.length);
  for (let i = 0; i + 2 < tri.length; i += 3) {
    out[i] = tri[i];
    out[i + 1] = tri[i + 2];
    out[i + 2] = tri[i + 1];
  }
  return out;
}
