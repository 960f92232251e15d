// timeline.js - the run between its samples: which samples a time falls between, and the
// vessels' positions, attitudes and animation states there.
import { Matrix4, Quaternion, Vector3 } from 'three';

/** Where time t falls: sample i (the last at or before t, clamped to the run) and the
 * weight w of sample i + 1, 0 to 1. */
export function locate(times, t) {
  const last = times.length - 1;
  if (!(t > times[0])) return { i: 0, w: 0 };
  if (t >= times[last]) return { i: last, w: 0 };
  let lo = 0;
  let hi = last;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (times[mid] <= t) lo = mid;
    else hi = mid;
  }
  return { i: lo, w: (t - times[lo]) / (times[hi] - times[lo]) };
}

/** An animation state between two samples: linear, except across a jump of more than
 * half the state range (a joint's state wrapping from 1 to 0), which takes the nearer
 * sample's state rather than sweeping back through the whole turn. */
export function blendState(a, b, w) {
  if (w === 0) return a;
  if (!(Math.abs(b - a) <= 0.5)) return w < 0.5 ? a : b;
  return a + (b - a) * w;
}

const next = new Vector3();
const qa = new Quaternion();
const qb = new Quaternion();

/** Entry i of a list of numbers, moved toward entry i + 1 by w. */
export function blendValue(list, { i, w }) {
  return w === 0 ? list[i] : list[i] + (list[i + 1] - list[i]) * w;
}

/** Record i of a flat list of points (3 numbers each), moved toward record i + 1 by w. */
export function blendPoint(flat, { i, w }, out) {
  out.fromArray(flat, 3 * i);
  if (w === 0) return out;
  return out.lerp(next.fromArray(flat, 3 * i + 3), w);
}

/** Where a record with presence flags stands between samples: nowhere while it is absent
 * at sample i, at sample i alone while it is absent at sample i + 1 (it was gone by then),
 * else at `at`. */
export function presentAt(present, at) {
  if (!present[at.i]) return null;
  return at.w > 0 && !present[at.i + 1] ? { i: at.i, w: 0 } : at;
}

/** A vessel's pose between samples: position, attitude and animation states, and whether
 * it is there at all (present). */
export function vesselAt(v, where, out) {
  const at = presentAt(v.present, where);
  out.present = at !== null;
  if (!at) return out;
  blendPoint(v.pos, at, out.pos);
  const { i, w } = at;
  if (w === 0) {
    out.rot.copy(v.rot[i]);
  } else {
    qa.setFromRotationMatrix(v.rot[i]);
    qb.setFromRotationMatrix(v.rot[i + 1]);
    out.rot.makeRotationFromQuaternion(qa.slerp(qb, w));
  }
  const n = v.animations;
  for (let a = 0; a < n; ++a) {
    const s = v.states[n * i + a];
    out.states[a] = w === 0 ? s : blendState(s, v.states[n * (i + 1) + a], w);
  }
  return out;
}

/** A place for vesselAt's results. */
export function newPose(v) {
  return { present: false, pos: new Vector3(), rot: new Matrix4(), states: new Float64Array(v.animations) };
}
