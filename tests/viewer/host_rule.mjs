// host_rule.mjs - the host's animation rule written out on its own, in the host's frame
// and in plain arithmetic (no 3-D library, no frame conversion), so that the tests can
// check the viewer's evaluator against it.

const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const scale = (a, k) => [a[0] * k, a[1] * k, a[2] * k];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];

// 0 below s0 or for a state that is not a number, 1 from s1 on, linear in between.
function share(state, s0, s1) {
  if (state === null || state < s0) return 0;
  if (state >= s1) return 1;
  return (state - s0) / (s1 - s0);
}

// Rodrigues' rotation of v by angle a about the unit vector u, as written.
function rotate(v, u, a) {
  const c = Math.cos(a);
  const s = Math.sin(a);
  return add(add(scale(v, c), scale(cross(u, v), s)), scale(u, dot(u, v) * (1 - c)));
}

function apply(c, f, p) {
  if (f === 0) return p;
  if (c.kind === 'translate') return add(p, scale(c.shift, f));
  const n = Math.hypot(...c.axis);
  if (n === 0) return p;
  return add(c.ref, rotate(sub(p, c.ref), scale(c.axis, 1 / n), f * c.angle));
}

/** Where vertex k of group g of vessel v's mesh slot m stands at sample i of a run as
 * written (the page's JSON), global host frame, [x, y, z]. */
export function hostPoint(run, v, m, g, k, i) {
  const ves = run.vessels[v];
  const verts = run.meshes[ves.meshes[m]].groups[g].vertices;
  let p = verts.slice(3 * k, 3 * k + 3);
  const states = ves.states.slice(ves.animations * i, ves.animations * (i + 1));
  for (const c of ves.rig) {
    if (c.mesh !== m || !(c.groups === null || c.groups.includes(g))) continue;  // null: the whole mesh
    for (let a = c; a; a = a.parent === null ? null : ves.rig[a.parent]) p = apply(a, share(states[a.anim], a.s0, a.s1), p);
  }
  const r = ves.rot.slice(9 * i, 9 * i + 9);
  const pos = ves.pos.slice(3 * i, 3 * i + 3);
  return add([dot(r.slice(0, 3), p), dot(r.slice(3, 6), p), dot(r.slice(6, 9), p)], pos);
}
