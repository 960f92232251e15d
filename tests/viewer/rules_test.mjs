// rules_test.mjs - the viewer's rules without a browser: the loader's checks and frame
// conversion, the rig evaluator against the host's rule, the time line, and the page's
// assembly.
//
//   node rules_test.mjs NODE_MODULES_DIR
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { assemble, DATA_MARKER } from '../../hostsim/tools/viewer/assemble.mjs';
import { hostPoint } from './host_rule.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const src = join(here, '../../hostsim/tools/viewer/src');
const modules = process.argv[2];
if (!modules) {
  console.error('usage: node rules_test.mjs NODE_MODULES_DIR');
  process.exit(2);
}

// The page's own modules, bundled for node with the same three.js the page gets.
const esbuild = createRequire(join(modules, 'noop.js'))('esbuild');
const scratch = mkdtempSync(join(tmpdir(), 'viewer-rules-'));
const bundle = join(scratch, 'viewer.mjs');
await esbuild.build({
  stdin: {
    contents: ["'./load.js'", "'./rig.js'", "'./timeline.js'", "'./frame.js'"].map((m) => `export * from ${m};`).join('\n'),
    resolveDir: src,
  },
  nodePaths: [modules],
  bundle: true,
  format: 'esm',
  platform: 'node',
  outfile: bundle,
  logLevel: 'warning',
});
const viewer = await import(pathToFileURL(bundle));
rmSync(scratch, { recursive: true, force: true });
const { loadRun, DataError, fraction, groupPointAt, locate, blendState, vesselAt, newPose, fromHost, fromHostMatrix, toHost } = viewer;

const fixtureText = readFileSync(join(here, 'fixture.json'), 'utf8');
const fixture = () => JSON.parse(fixtureText);

test('every point of every group at every sample stands where the host rule puts it', () => {
  const data = fixture();
  const run = loadRun(data);
  const groups = data.meshes[0].groups;
  for (let i = 0; i < data.times.length; ++i) {
    groups.forEach((g, gi) => {
      for (let k = 0; k < g.vertices.length / 3; ++k) {
        const got = groupPointAt(run, 0, 0, gi, k, i);
        const want = hostPoint(data, 0, 0, gi, k, i);
        for (let a = 0; a < 3; ++a)
          assert.ok(Math.abs(got[a] - want[a]) < 1e-6, `sample ${i} group ${gi} vertex ${k}: ${got} != ${want}`);
      }
    });
  }
});

test('a quarter turn about +y, as written, takes the arm toward the host\'s -z', () => {
  // Worked by hand, apart from both evaluators: the arm's far corner (6, 0.2, 0.2),
  // turned 90 degrees about (0, 1, 0) through (2, 0, 0) by the ordinary Rodrigues
  // matrix, goes to (2.2, 0.2, -4). A viewer that mirrored the rotation would put it at +4.
  const data = fixture();
  data.vessels[0].rot = Array(5).fill([1, 0, 0, 0, 1, 0, 0, 0, 1]).flat();
  data.vessels[0].pos = Array(15).fill(0);
  const run = loadRun(data);
  const verts = data.meshes[0].groups[1].vertices;
  const k = [...Array(verts.length / 3).keys()].find((j) => verts[3 * j] === 6 && verts[3 * j + 1] === 0.2 && verts[3 * j + 2] === 0.2);
  const p = groupPointAt(run, 0, 0, 1, k, 3);  // sample 3: the arm's state is 1
  [2.2, 0.2, -4].forEach((v, a) => assert.ok(Math.abs(p[a] - v) < 1e-5, `${p}`));
});

test('a component applies 0 below s0, 1 from s1 on and linearly in between', () => {
  const cases = [
    // state, s0, s1, fraction
    [-1, 0, 1, 0], [0, 0, 1, 0], [0.25, 0, 1, 0.25], [1, 0, 1, 1], [2, 0, 1, 1],
    [0.5, 0.25, 0.75, 0.5], [0.2, 0.25, 0.75, 0], [0.8, 0.25, 0.75, 1],
    [NaN, 0, 1, 0],
    [0.49, 0.5, 0.5, 0], [0.5, 0.5, 0.5, 1],  // s0 == s1: a step at s0
    [0.5, 0.8, 0.2, 0], [0.9, 0.8, 0.2, 1],   // s1 below s0: off below s0, full from it
  ];
  for (const [state, s0, s1, f] of cases) assert.equal(fraction(state, s0, s1), f, `state ${state} in ${s0}..${s1}`);
});

test('loading mirrors z once: points, attitudes and front faces', () => {
  const data = fixture();
  const run = loadRun(data);
  // A host attitude R and point p: the loaded attitude takes the loaded point to the
  // loaded R p.
  const r = [0.36, 0.48, -0.8, -0.8, 0.6, 0, 0.48, 0.64, 0.6];
  const p = [1, -2, 3];
  const rp = [0, 3, 6].map((k) => r[k] * p[0] + r[k + 1] * p[1] + r[k + 2] * p[2]);
  const got = fromHost(...p).applyMatrix4(fromHostMatrix(r, 0));
  assert.deepEqual([got.x, got.y, got.z].map((v) => +v.toFixed(12)), fromHost(...rp).toArray().map((v) => +v.toFixed(12)));
  // The host draws the side on which a triangle is clockwise; once loaded, every
  // triangle of the boxes is counter-clockwise seen from its outward normal.
  for (const g of run.meshes[0].groups) {
    const v = (k) => fromHost(0, 0, 0).fromArray(g.vertices, 3 * k);
    for (let t = 0; t < g.triangles.length; t += 3) {
      const [a, b, c] = [0, 1, 2].map((j) => v(g.triangles[t + j]));
      const n = fromHost(0, 0, 0).fromArray(g.normals, 3 * g.triangles[t]);
      assert.ok(b.sub(a).cross(c.sub(a)).dot(n) > 0, `${g.label} triangle ${t / 3}`);
    }
  }
  // Positions and the Sun too.
  assert.equal(run.vessels[0].pos[2], -data.vessels[0].pos[2]);
  assert.equal(run.sun[5], -data.sun[5]);
});

test('the loader names the first field that is missing or wrong', () => {
  const cases = [
    ['another format', (d) => { d.format = 'other'; }, /^run: not a run/],
    ['times that do not increase', (d) => { d.times[3] = d.times[2]; }, /^times\[3\]/],
    ['no samples', (d) => { d.times = []; }, /^times: expected at least one/],
    ['a short list of positions', (d) => { d.vessels[0].pos.pop(); }, /^vessels\[0\]\.pos: expected 15 entries/],
    ['a position that is not a number', (d) => { d.vessels[0].pos[4] = 'x'; }, /^vessels\[0\]\.pos\[4\]/],
    ['an attitude too short', (d) => { d.vessels[0].rot.length = 44; }, /^vessels\[0\]\.rot/],
    ['states for another number of animations', (d) => { d.vessels[0].animations = 3; }, /^vessels\[0\]\.states: expected 15/],
    ['a state that is a string', (d) => { d.vessels[0].states[2] = '0.5'; }, /^vessels\[0\]\.states\[2\]/],
    ['a parent that is the component itself', (d) => { d.vessels[0].rig[2].parent = 2; }, /^vessels\[0\]\.rig\[2\]\.parent/],
    ['a parent added later', (d) => { d.vessels[0].rig[0].parent = 1; }, /^vessels\[0\]\.rig\[0\]\.parent/],
    ['an unknown animation', (d) => { d.vessels[0].rig[1].anim = 2; }, /^vessels\[0\]\.rig\[1\]\.anim/],
    ['an unknown transform kind', (d) => { d.vessels[0].rig[3].kind = 'scale'; }, /^vessels\[0\]\.rig\[3\]\.kind/],
    ['a rotation without its axis', (d) => { delete d.vessels[0].rig[0].axis; }, /^vessels\[0\]\.rig\[0\]\.axis/],
    ['a negative group number', (d) => { d.vessels[0].rig[0].groups = [-1]; }, /^vessels\[0\]\.rig\[0\]\.groups\[0\]/],
    ['a triangle past the vertices', (d) => { d.meshes[0].groups[2].triangles[4] = 24; }, /^meshes\[0\]\.groups\[2\]\.triangles\[4\]/],
    ['vertices not in triples', (d) => { d.meshes[0].groups[0].vertices.pop(); }, /^meshes\[0\]\.groups\[0\]\.vertices/],
    ['normals not one per vertex', (d) => { d.meshes[0].groups[0].normals.length = 9; }, /^meshes\[0\]\.groups\[0\]\.normals/],
    ['a material past the list', (d) => { d.meshes[0].groups[1].material = 5; }, /^meshes\[0\]\.groups\[1\]\.material/],
    ['a colour of three values', (d) => { d.meshes[0].materials[0].diffuse.pop(); }, /^meshes\[0\]\.materials\[0\]\.diffuse/],
    ['a vessel with an unknown mesh', (d) => { d.vessels[0].meshes = [1]; }, /^vessels\[0\]\.meshes\[0\]/],
    ['an Earth without radius', (d) => { d.earth.radius = 0; }, /^earth\.radius/],
    ['a focus on no vessel', (d) => { d.focus = 1; }, /^focus/],
    ['no vessels', (d) => { d.vessels = []; }, /^vessels: expected at least one/],
    ['an array without sunlight', (d) => { delete d.arrays[0].sunlit; }, /^arrays\[0\]\.sunlit/],
  ];
  for (const [what, spoil, message] of cases) {
    const d = fixture();
    spoil(d);
    assert.throws(() => loadRun(d), (e) => e instanceof DataError && message.test(e.message), what);
  }
  assert.throws(() => loadRun(null), DataError);
});

// The fixture with a texture of two texels (dark blue, light blue) and one that could not
// be read, the panel (group 2) on the first: its front faces on the dark texel, the rest
// on the light one.
function textured() {
  const d = fixture();
  d.meshes[0].textures = [{ name: 'Test/sheet.dds', width: 2, height: 1, rgba: 'JjqW/56r0f8=' }, null];
  const panel = d.meshes[0].groups[2];
  panel.texture = 1;
  panel.uvs = Array.from({ length: panel.vertices.length / 3 }, (_, k) => (k < 4 ? [0.25, 0.5] : [0.75, 0.5])).flat();
  return d;
}

test('textures: a group\'s texture coordinates and the texels of the texture it names, wrong ones named', () => {
  const run = loadRun(textured());
  const [sheet, unread] = run.meshes[0].textures;
  assert.deepEqual({ ...sheet, rgba: [...sheet.rgba] },
    { name: 'Test/sheet.dds', width: 2, height: 1, rgba: [38, 58, 150, 255, 158, 171, 209, 255] });
  assert.equal(unread, null);
  const panel = run.meshes[0].groups[2];
  assert.equal(panel.texture, 1);
  assert.deepEqual([...panel.uvs.subarray(0, 2)], [0.25, 0.5]);
  assert.deepEqual([...panel.uvs.subarray(8, 10)], [0.75, 0.5], 'texture coordinates are not mirrored');
  assert.equal(run.meshes[0].groups[0].texture, 0);
  assert.equal(run.meshes[0].groups[0].uvs, null);
  assert.deepEqual(loadRun(fixture()).meshes[0].textures, [], 'no textures listed: none');
  const cases = [
    ['texels that are no base64', (d) => { d.meshes[0].textures[0].rgba = 'JjqW/56r0f8*'; }, /^meshes\[0\]\.textures\[0\]\.rgba: expected base64/],
    ['texels fewer than the size needs', (d) => { d.meshes[0].textures[0].rgba = 'JjqW/w=='; }, /^meshes\[0\]\.textures\[0\]\.rgba: expected 8 bytes, found 4/],
    ['a texture of no width', (d) => { d.meshes[0].textures[0].width = 0; }, /^meshes\[0\]\.textures\[0\]\.width/],
    ['a texture past the list', (d) => { d.meshes[0].groups[2].texture = 3; }, /^meshes\[0\]\.groups\[2\]\.texture/],
    ['texture coordinates not two per vertex', (d) => { d.meshes[0].groups[2].uvs.pop(); }, /^meshes\[0\]\.groups\[2\]\.uvs: expected 48 entries/],
    ['textures that are no list', (d) => { d.meshes[0].textures = {}; }, /^meshes\[0\]\.textures: expected a list/],
  ];
  for (const [what, spoil, message] of cases) {
    const d = textured();
    spoil(d);
    assert.throws(() => loadRun(d), (e) => e instanceof DataError && message.test(e.message), what);
  }
});

test('a component may name groups and meshes the vessel lacks: they move nothing', () => {
  const d = fixture();
  d.vessels[0].rig[0].groups.push(40);
  d.vessels[0].rig[3].mesh = 7;
  const run = loadRun(d);
  // The slider (group 3) keeps only the rotation of the other component naming it.
  const still = fixture();
  still.vessels[0].rig[3].groups = [];
  for (let i = 0; i < 5; ++i) {
    const got = groupPointAt(run, 0, 0, 3, 0, i);
    hostPoint(still, 0, 0, 3, 0, i).forEach((v, a) => assert.ok(Math.abs(got[a] - v) < 1e-6));
  }
  assert.throws(() => groupPointAt(run, 0, 0, 9, 0, 0), RangeError);
  assert.throws(() => groupPointAt(run, 0, 0, 0, 24, 0), RangeError);
  assert.throws(() => groupPointAt(run, 1, 0, 0, 0, 0), RangeError);
  assert.throws(() => groupPointAt(run, 0, 0, 0, 0, 5), RangeError);
});

test('a null group list moves every group of its mesh, in the order the components were added', () => {
  // Component 1 (the empty one, a turn about z hung on the arm's turn) made whole-mesh:
  // every group turns with it, its chain applied after the groups' own components.
  const d = fixture();
  d.vessels[0].rig[1].groups = null;
  const run = loadRun(d);
  for (let i = 0; i < d.times.length; ++i) {
    d.meshes[0].groups.forEach((g, gi) => {
      const got = groupPointAt(run, 0, 0, gi, 0, i);
      const want = hostPoint(d, 0, 0, gi, 0, i);
      want.forEach((v, a) => assert.ok(Math.abs(got[a] - v) < 1e-6, `sample ${i} group ${gi}: ${got} != ${want}`));
    });
  }
  // The box that no listed component names now turns (anim 1 is 0.5 at the last sample).
  const last = d.times.length - 1;
  const before = hostPoint(fixture(), 0, 0, 0, 0, last);
  const after = groupPointAt(run, 0, 0, 0, 0, last);
  assert.ok(Math.hypot(...after.map((v, a) => v - before[a])) > 0.01, 'the unnamed box moved');
  // Another mesh's groups are not moved by it.
  d.vessels[0].rig[1].mesh = 3;
  const other = loadRun(d);
  hostPoint(fixture(), 0, 0, 0, 0, last).forEach((v, a) => assert.ok(Math.abs(groupPointAt(other, 0, 0, 0, 0, last)[a] - v) < 1e-6));
});

test('a vessel absent at a sample is nowhere there; next to it the present sample holds', () => {
  const d = fixture();
  d.vessels[0].present = [false, true, true, false, true];
  const run = loadRun(d);
  const v = run.vessels[0];
  const pose = newPose(v);
  const cases = [
    [{ i: 0, w: 0 }, null], [{ i: 0, w: 0.5 }, null],  // appears at sample 1
    [{ i: 1, w: 0.5 }, { i: 1, w: 0.5 }],             // between two present samples: blended
    [{ i: 2, w: 0.5 }, { i: 2, w: 0 }],               // gone by sample 3: sample 2 holds
    [{ i: 3, w: 0 }, null], [{ i: 4, w: 0 }, { i: 4, w: 0 }],
  ];
  for (const [at, shown] of cases) {
    vesselAt(v, at, pose);
    assert.equal(pose.present, shown !== null, JSON.stringify(at));
    if (shown) assert.deepEqual(toHost(pose.pos), toHost(vesselAt(v, shown, newPose(v)).pos));
  }
  assert.equal(groupPointAt(run, 0, 0, 1, 0, 3), null);
  const bad = fixture();
  bad.vessels[0].present = [true, 1, true, true, true];
  assert.throws(() => loadRun(bad), /^DataError: vessels\[0\]\.present\[1\]/);
  bad.vessels[0].present = [true];
  assert.throws(() => loadRun(bad), /^DataError: vessels\[0\]\.present: expected 5 entries/);
  bad.vessels[0].present = undefined;
  bad.arrays[0].present = [true, true];
  assert.throws(() => loadRun(bad), /^DataError: arrays\[0\]\.present/);
});

test('between samples: the samples around a time, states that wrap, a pose halfway', () => {
  const times = Float64Array.from([0, 10, 20, 30]);
  const cases = [[-5, 0, 0], [0, 0, 0], [5, 0, 0.5], [10, 1, 0], [27.5, 2, 0.75], [30, 3, 0], [99, 3, 0]];
  for (const [t, i, w] of cases) assert.deepEqual(locate(times, t), { i, w }, `t ${t}`);
  assert.ok(Math.abs(blendState(0.2, 0.4, 0.5) - 0.3) < 1e-12);
  assert.equal(blendState(0.95, 0.05, 0.4), 0.95);  // a joint wrapping past a full turn
  assert.equal(blendState(0.95, 0.05, 0.6), 0.05);
  assert.ok(Number.isNaN(blendState(NaN, 0.5, 0.2)));
  // Halfway between a sample at rest and one turned 90 degrees about the host's y: the
  // position halfway, the attitude turned 45 degrees, the states halfway.
  const d = fixture();
  const c = Math.SQRT1_2;
  d.vessels[0].rot.splice(0, 18, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, -1, 0, 0);
  const v = loadRun(d).vessels[0];
  const pose = vesselAt(v, { i: 0, w: 0.5 }, newPose(v));
  const half = [0, 1, 2].map((a) => (d.vessels[0].pos[a] + d.vessels[0].pos[3 + a]) / 2);
  toHost(pose.pos).forEach((x, a) => assert.ok(Math.abs(x - half[a]) < 1e-6, `position ${a}`));
  const turned = toHost(fromHost(1, 0, 0).applyMatrix4(pose.rot));
  [c, 0, -c].forEach((x, a) => assert.ok(Math.abs(turned[a] - x) < 1e-9, `attitude ${turned}`));
  assert.equal(pose.states[0], 0.125);
  assert.ok(Number.isNaN(pose.states[1]));  // from 0 to null: no blend; halfway takes the later
});

test('the assembled page holds the data once, inert inside its script element', () => {
  const template = `<html><script type="application/json" id="d">${DATA_MARKER}</script></html>`;
  const data = { title: 'a </script><script>alert(1)</script> <!-- b', n: [1, 2] };
  const page = assemble(template, data);
  const inner = page.slice(page.indexOf('id="d">') + 7, page.lastIndexOf('</script>'));
  assert.ok(!/[<]/.test(inner), inner);
  assert.deepEqual(JSON.parse(inner), data);
  assert.throws(() => assemble('<html></html>', data), /exactly once/);
  assert.throws(() => assemble(`${DATA_MARKER}${DATA_MARKER}`, data), /exactly once/);
});
