// load.js - reads a recorded run, checks it and converts it once into the library's frame.
//
// The run as the page receives it (JSON, the host's own frame: metres, radians, seconds;
// N = times.length samples; "vec3" is [x, y, z]; flat arrays hold their records one
// after another). Every field is required unless marked optional.
//
// {
//   "format": "truss-run-view", "version": 1,
//   "title":  string,                      optional; the page's title
//   "focus":  integer,                     optional (0); the vessel the camera follows
//   "times":  [number] N,                  simulation time of each sample, s, increasing
//   "mjd":    [number] N,                  date of each sample, MJD
//   "sun":    [number] 3N,                 the Sun's global position per sample
//   "earth":  { "centre": vec3, "radius": number },   global position, m
//   "meshes": [ {                          every mesh any vessel shows, once
//       "name": string,
//       "materials": [ {                   the mesh file's list; group material i is entry i-1
//           "diffuse": [r, g, b, a], "ambient": [r, g, b, a],
//           "specular": [r, g, b, a], "power": number, "emissive": [r, g, b, a] } ],
//       "groups": [ {                      in file order: the rig names groups by this index
//           "label": string,               optional
//           "material": integer,           0: the default white; i: materials[i - 1]
//           "texture": integer,            optional (0): 0 none; j: textures[j - 1]
//           "hidden": boolean,             optional (false); the file's "not rendered" flag
//           "vertices": [number] 3V,       x y z in the vessel frame
//           "normals": [number] 3V,        optional; computed from the faces when absent
//           "uvs": [number] 2V,            optional; u v per vertex (v = 0 at the texture's
//                                          top row): where the texture is read
//           "triangles": [integer] 3T      vertex indices, clockwise on the side drawn
//       } ],
//       "textures": [ {                    optional (none); the mesh file's list. A group
//                                          with uvs and a texture shows the material's
//                                          colour times the texel's, as the host does
//           "name": string,                as the mesh lists it
//           "width": integer, "height": integer,   texels, 1 to 8192 each
//           "rgba": string                 base64 of width x height x 4 bytes: red, green,
//                                          blue, alpha per texel, rows top first
//       } | null ]                         null: no texture that could be read (the group
//                                          shows its material's colour alone)
//   } ],
//   "vessels": [ {
//       "name": string,
//       "meshes": [integer],               indices into "meshes"; a component's "mesh" indexes
//                                          this list (a mesh or group it lacks moves nothing)
//       "animations": integer,             how many animations the vessel created
//       "rig": [ {                         the components in the order they were added
//           "anim": integer, "s0": number, "s1": number,
//           "kind": "rotate" | "translate",
//           "mesh": integer,
//           "groups": [integer] | null,    the groups it moves ([] for none, null for every
//                                          group of the mesh, as the host animates a null list)
//           "ref": vec3, "axis": vec3, "angle": number,  rotate: reference point, axis, radians
//           "shift": vec3,                 translate: the shift at full state
//           "parent": integer | null       an earlier component of this rig, or none
//       } ],
//       "pos": [number] 3N,                global position per sample
//       "rot": [number] 9N,                attitude per sample: vessel frame to global, row-major
//       "states": [number | null] A*N      A = "animations" states per sample; null: not a number
//       "present": [boolean] N             optional (all true); false: the vessel did not exist
//                                          at that sample (its pos, rot and states there are
//                                          placeholders, not shown)
//   } ],
//   "arrays": [ {                          the array segments, for the power plot
//       "name": string,
//       "kw": [number] N,                  power value per sample, kW
//       "sunlit": [number] N               sunlit fraction per sample, 0 to 1
//       "present": [boolean] N             optional (all true); false: the segment was gone
//   } ]
// }
import { fromHost, fromHostAngle, fromHostMatrix, fromHostTriangles } from './frame.js';

/** A fault in the run's data: names where it is and what is wrong. */
export class DataError extends Error {
  constructor(message) {
    super(message);
    this.name = 'DataError';
  }
}

function fail(path, what) {
  throw new DataError(`${path}: ${what}`);
}

function object(v, path) {
  if (v === null || typeof v !== 'object' || Array.isArray(v)) fail(path, 'expected an object');
  return v;
}

function list(v, path, length) {
  if (!Array.isArray(v)) fail(path, 'expected a list');
  if (length !== undefined && v.length !== length) fail(path, `expected ${length} entries, found ${v.length}`);
  return v;
}

function number(v, path) {
  if (typeof v !== 'number' || !Number.isFinite(v)) fail(path, 'expected a finite number');
  return v;
}

function integer(v, path, lo, hi) {
  if (!Number.isInteger(v) || v < lo || v > hi) fail(path, `expected an integer from ${lo} to ${hi}`);
  return v;
}

function flag(v, path) {
  if (typeof v !== 'boolean') fail(path, 'expected true or false');
  return v;
}

function text(v, path) {
  if (typeof v !== 'string') fail(path, 'expected a string');
  return v;
}

function numbers(v, path, length) {
  list(v, path, length);
  const out = new Float64Array(v.length);
  for (let i = 0; i < v.length; ++i) out[i] = number(v[i], `${path}[${i}]`);
  return out;
}

function vec3(v, path) {
  const a = numbers(v, path, 3);
  return fromHost(a[0], a[1], a[2]);
}

// Flat host points (3 a record) in the library's frame.
function points(v, path, length) {
  const a = numbers(v, path, length);
  for (let i = 2; i < a.length; i += 3) a[i] = -a[i];
  return a;
}

function colour(v, path) {
  return numbers(v, path, 4);
}

function material(m, path) {
  object(m, path);
  return {
    diffuse: colour(m.diffuse, `${path}.diffuse`),
    ambient: colour(m.ambient, `${path}.ambient`),
    specular: colour(m.specular, `${path}.specular`),
    power: number(m.power, `${path}.power`),
    emissive: colour(m.emissive, `${path}.emissive`),
  };
}

// A texture's texels from their base64 text, as many bytes as its size needs.
function texels(v, path, bytes) {
  let raw;
  try {
    raw = atob(text(v, path));
  } catch {
    fail(path, 'expected base64 text');
  }
  if (raw.length !== bytes) fail(path, `expected ${bytes} bytes, found ${raw.length}`);
  return Uint8Array.from(raw, (c) => c.charCodeAt(0));
}

function texture(t, path) {
  if (t === null) return null;
  object(t, path);
  const width = integer(t.width, `${path}.width`, 1, 8192);
  const height = integer(t.height, `${path}.height`, 1, 8192);
  return { name: text(t.name, `${path}.name`), width, height, rgba: texels(t.rgba, `${path}.rgba`, 4 * width * height) };
}

function group(g, path, materialCount, textureCount) {
  object(g, path);
  const vertices = points(g.vertices, `${path}.vertices`);
  if (vertices.length % 3 !== 0) fail(`${path}.vertices`, 'expected a list of x y z triples');
  const count = vertices.length / 3;
  const tri = list(g.triangles, `${path}.triangles`);
  if (tri.length % 3 !== 0) fail(`${path}.triangles`, 'expected a list of index triples');
  tri.forEach((k, i) => integer(k, `${path}.triangles[${i}]`, 0, count - 1));
  return {
    label: g.label === undefined ? '' : text(g.label, `${path}.label`),
    material: integer(g.material, `${path}.material`, 0, materialCount),
    texture: g.texture === undefined ? 0 : integer(g.texture, `${path}.texture`, 0, textureCount),
    hidden: g.hidden === undefined ? false : flag(g.hidden, `${path}.hidden`),
    vertices,
    normals: g.normals === undefined ? null : points(g.normals, `${path}.normals`, vertices.length),
    uvs: g.uvs === undefined ? null : numbers(g.uvs, `${path}.uvs`, 2 * count),
    triangles: fromHostTriangles(tri),
  };
}

function mesh(m, path) {
  object(m, path);
  const materials = list(m.materials, `${path}.materials`).map((x, i) => material(x, `${path}.materials[${i}]`));
  const textures = m.textures === undefined ? []
    : list(m.textures, `${path}.textures`).map((t, i) => texture(t, `${path}.textures[${i}]`));
  return {
    name: text(m.name, `${path}.name`),
    materials,
    textures,
    groups: list(m.groups, `${path}.groups`).map((g, i) => group(g, `${path}.groups[${i}]`, materials.length, textures.length)),
  };
}

function component(c, path, index, animations) {
  object(c, path);
  const out = {
    anim: integer(c.anim, `${path}.anim`, 0, animations - 1),
    s0: number(c.s0, `${path}.s0`),
    s1: number(c.s1, `${path}.s1`),
    kind: c.kind,
    mesh: integer(c.mesh, `${path}.mesh`, 0, Number.MAX_SAFE_INTEGER),
    groups: c.groups === null ? null
      : list(c.groups, `${path}.groups`).map((g, i) => integer(g, `${path}.groups[${i}]`, 0, Number.MAX_SAFE_INTEGER)),
    parent: c.parent === null ? null : integer(c.parent, `${path}.parent`, 0, index - 1),
  };
  if (c.kind === 'rotate') {
    out.ref = vec3(c.ref, `${path}.ref`);
    out.axis = vec3(c.axis, `${path}.axis`);
    if (out.axis.lengthSq() > 0) out.axis.normalize();  // a zero axis turns nothing
    out.angle = fromHostAngle(number(c.angle, `${path}.angle`));
  } else if (c.kind === 'translate') {
    out.shift = vec3(c.shift, `${path}.shift`);
  } else {
    fail(`${path}.kind`, 'expected "rotate" or "translate"');
  }
  return out;
}

// The optional per-sample presence flags of a record: all true when absent.
function presence(v, path, n) {
  if (v === undefined) return new Array(n).fill(true);
  return list(v, path, n).map((p, i) => flag(p, `${path}[${i}]`));
}

function vessel(v, path, n, meshes) {
  object(v, path);
  const meshList = list(v.meshes, `${path}.meshes`).map((m, i) => integer(m, `${path}.meshes[${i}]`, 0, meshes.length - 1));
  const animations = integer(v.animations, `${path}.animations`, 0, 100000);
  const rot = numbers(v.rot, `${path}.rot`, 9 * n);
  const states = list(v.states, `${path}.states`, animations * n);
  const stateValues = new Float64Array(states.length);
  states.forEach((s, i) => { stateValues[i] = s === null ? NaN : number(s, `${path}.states[${i}]`); });
  return {
    name: text(v.name, `${path}.name`),
    meshes: meshList,
    animations,
    rig: list(v.rig, `${path}.rig`).map((c, i) => component(c, `${path}.rig[${i}]`, i, animations)),
    pos: points(v.pos, `${path}.pos`, 3 * n),
    rot: Array.from({ length: n }, (_, s) => fromHostMatrix(rot, 9 * s)),
    states: stateValues,
    present: presence(v.present, `${path}.present`, n),
  };
}

function array(a, path, n) {
  object(a, path);
  return {
    name: text(a.name, `${path}.name`),
    kw: numbers(a.kw, `${path}.kw`, n),
    sunlit: numbers(a.sunlit, `${path}.sunlit`, n),
    present: presence(a.present, `${path}.present`, n),
  };
}

/**
 * The run from its parsed JSON, in the library's frame. Throws DataError naming the
 * first field that is missing or wrong.
 */
export function loadRun(data) {
  object(data, 'run');
  if (data.format !== 'truss-run-view' || data.version !== 1)
    fail('run', 'not a run of format "truss-run-view", version 1');
  const times = numbers(data.times, 'times');
  const n = times.length;
  if (n === 0) fail('times', 'expected at least one sample');
  for (let i = 1; i < n; ++i)
    if (!(times[i] > times[i - 1])) fail(`times[${i}]`, 'expected times that increase');
  const earth = object(data.earth, 'earth');
  const radius = number(earth.radius, 'earth.radius');
  if (!(radius > 0)) fail('earth.radius', 'expected a radius above 0');
  const meshes = list(data.meshes, 'meshes').map((m, i) => mesh(m, `meshes[${i}]`));
  const vessels = list(data.vessels, 'vessels').map((v, i) => vessel(v, `vessels[${i}]`, n, meshes));
  if (vessels.length === 0) fail('vessels', 'expected at least one vessel');
  return {
    title: data.title === undefined ? '' : text(data.title, 'title'),
    focus: data.focus === undefined ? 0 : integer(data.focus, 'focus', 0, vessels.length - 1),
    times,
    mjd: numbers(data.mjd, 'mjd', n),
    sun: points(data.sun, 'sun', 3 * n),
    earth: { centre: vec3(earth.centre, 'earth.centre'), radius },
    meshes,
    vessels,
    arrays: list(data.arrays, 'arrays').map((a, i) => array(a, `arrays[${i}]`, n)),
  };
}
