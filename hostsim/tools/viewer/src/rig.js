// rig.js - where a vessel's mesh groups stand for given animation states, by the host's
// rule: a group's point undergoes the transform of the component that names it first,
// then those of that component's parent, grandparent and so on; a group named by several
// components takes each such chain in the order the components were added (a component
// whose group list is null names every group of its mesh). Then the
// vessel's attitude and position carry it into the global frame. Library frame
// throughout (load.js has converted the rig).
import { Matrix4, Vector3 } from 'three';

import { toHost } from './frame.js';
import { newPose, vesselAt } from './timeline.js';

/** How far a component's transform applies at an animation state: 0 below s0 (or for
 * a state that is not a number), 1 from s1 on, linear in between. */
export function fraction(state, s0, s1) {
  if (Number.isNaN(state) || state < s0) return 0;
  if (state >= s1) return 1;
  return (state - s0) / (s1 - s0);
}

const moved = new Vector3();

/** The transform of component c at fraction f, written into out. */
export function componentMatrix(c, f, out) {
  if (f === 0) return out.identity();
  if (c.kind === 'translate') return out.makeTranslation(c.shift.x * f, c.shift.y * f, c.shift.z * f);
  if (c.axis.lengthSq() === 0) return out.identity();
  // p -> ref + R (p - ref): the rotation, then the translation ref - R ref.
  out.makeRotationAxis(c.axis, f * c.angle);
  moved.copy(c.ref).applyMatrix4(out);
  return out.setPosition(moved.subVectors(c.ref, moved));
}

/** The pose of one vessel's rig: each component's whole chain, then each group's transform. */
export class RigPose {
  /** For a loaded vessel (load.js). */
  constructor(vessel) {
    this.rig = vessel.rig;
    this.chains = vessel.rig.map(() => new Matrix4());
    this.own = new Matrix4();
    // "mesh group" -> the components that list it; mesh -> those that move its every group.
    this.listing = new Map();
    this.whole = new Map();
    vessel.rig.forEach((c, i) => {
      if (c.groups === null) {
        if (!this.whole.has(c.mesh)) this.whole.set(c.mesh, []);
        this.whole.get(c.mesh).push(i);
        return;
      }
      for (const g of c.groups) {
        const key = `${c.mesh} ${g}`;
        if (!this.listing.has(key)) this.listing.set(key, []);
        const names = this.listing.get(key);
        if (names[names.length - 1] !== i) names.push(i);
      }
    });
    this.naming = new Map();  // "mesh group" -> every component that moves it, in the order added
  }

  /** The components that move group g of the vessel's mesh m, in the order they were added. */
  componentsOf(m, g) {
    const key = `${m} ${g}`;
    let names = this.naming.get(key);
    if (!names) {
      names = [...(this.listing.get(key) ?? []), ...(this.whole.get(m) ?? [])].sort((a, b) => a - b);
      this.naming.set(key, names);
    }
    return names;
  }

  /** Poses the rig for the vessel's animation states (states[a] for animation a). */
  update(states) {
    this.rig.forEach((c, i) => {
      componentMatrix(c, fraction(states[c.anim], c.s0, c.s1), this.own);
      // The component's own transform first, then its ancestors' (parents come first).
      if (c.parent === null) this.chains[i].copy(this.own);
      else this.chains[i].multiplyMatrices(this.chains[c.parent], this.own);
    });
  }

  /** Whether any component moves group g of the vessel's mesh m. */
  moves(m, g) {
    return this.componentsOf(m, g).length > 0;
  }

  /** The transform of group g of the vessel's mesh m (vessel frame), written into out. */
  groupMatrix(m, g, out) {
    out.identity();
    for (const i of this.componentsOf(m, g)) out.premultiply(this.chains[i]);
    return out;
  }
}

/** The vessel frame to the scene's frame: attitude rot, then position pos less origin. */
export function vesselMatrix(rot, pos, origin, out) {
  return out.copy(rot).setPosition(moved.subVectors(pos, origin));
}

/** The global position, in the host's frame as [x, y, z], of vertex k of group g of
 * vessel v's mesh slot m at sample i of a loaded run, evaluated afresh; null when the
 * vessel is absent at that sample. */
export function groupPointAt(run, v, m, g, k, i) {
  const vessel = run.vessels[v];
  const verts = vessel && run.meshes[vessel.meshes[m]]?.groups[g]?.vertices;
  if (!verts || !(k >= 0 && 3 * k < verts.length) || !(i >= 0 && i < run.times.length))
    throw new RangeError(`no vertex ${k} of group ${g} of mesh ${m} of vessel ${v} at sample ${i}`);
  const pose = vesselAt(vessel, { i, w: 0 }, newPose(vessel));
  if (!pose.present) return null;
  const rig = new RigPose(vessel);
  rig.update(pose.states);
  const p = new Vector3().fromArray(verts, 3 * k).applyMatrix4(rig.groupMatrix(m, g, new Matrix4()));
  return toHost(p.applyMatrix4(vesselMatrix(pose.rot, pose.pos, new Vector3(), new Matrix4())));
}
