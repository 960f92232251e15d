// hostsim_page_test.mjs - the page of a real run against hostsim's own group transforms:
// hostsim flies the demo truss with the real plug-ins (both array segments deploying,
// then tracking the Sun, P6 carried by P5 on the rotary joint), prints its `group`
// answers for every group of both array segments at several recorded times and writes
// the run's viewer; headless Chromium opens the page from disk, and the page's positions
// of group points at those samples must be where hostsim's transforms put them.
//
//   node hostsim_page_test.mjs HOSTSIM SOURCE_ROOT OUT_DIR
//
// Skipped (77, "skipped: no chromium") without a browser, a failure with CI=true.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Browser, chromiumOrSkip, openPage, pageData, watchProblems } from './browser.mjs';

const [hostsim, root, out] = process.argv.slice(2);
if (!hostsim || !root || !out) {
  console.error('usage: node hostsim_page_test.mjs HOSTSIM SOURCE_ROOT OUT_DIR');
  process.exit(2);
}
const chromium = chromiumOrSkip();

// The checked times (s): stowed, wings unfolding, deployed, tracking with the joints turned.
const kChecks = [0, 150, 360, 900];
const kVessels = [['P34', 'Meshes/KVT_TRS/kvt_trs34.msh'], ['P6', 'Meshes/KVT_TRS/kvt_trs6.msh']];
const kUnit = [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]];  // points whose images give a group's whole transform

// The group count of a mesh file: one GEOM line a group.
const groupCount = (file) => readFileSync(join(root, file), 'utf8').split('\n').filter((l) => l.trim().startsWith('GEOM')).length;

// The script: at each check, every group's image of the four points.
function script() {
  const lines = ['load truss-demo', 'timeacc 1', 'record start 10', 'key P34 G', 'key P6 G'];
  let now = 0;
  for (const t of kChecks) {
    if (t > now) lines.push(`run ${t - now} 0.5`);
    if (t >= 360 && now < 360) lines.push('key P34 K', 'key P6 K');
    now = t;
    lines.push(`echo check ${t}`);
    for (const [name, file] of kVessels)
      for (let g = 0; g < groupCount(file); ++g) for (const p of kUnit) lines.push(`group ${name} 0 ${g} ${p.join(' ')}`);
  }
  lines.push('record view run-view.html "hostsim against its page"');
  return `${lines.join('\n')}\n`;
}

mkdirSync(out, { recursive: true });
writeFileSync(join(out, 'run.hss'), script());
const printed = execFileSync(hostsim, ['--root', root, '--out', out, '--json', join(out, 'run.hss')], { encoding: 'utf8', maxBuffer: 1 << 28 });

// hostsim's answers: time -> vessel -> group -> the images of the four points.
const answers = new Map();
let at = null;
for (const line of printed.split('\n').filter(Boolean)) {
  const o = JSON.parse(line);
  if (o.cmd === 'echo') answers.set((at = Number(o.output[0].split(' ')[1])), new Map());
  if (o.cmd !== 'group') continue;
  const byVessel = answers.get(at);
  if (!byVessel.has(o.vessel)) byVessel.set(o.vessel, new Map());
  const groups = byVessel.get(o.vessel);
  if (!groups.has(o.group)) groups.set(o.group, []);
  groups.get(o.group).push(o.moved_to);
}

// The run's data as the page holds it.
const pagePath = join(out, 'run-view.html');
const run = pageData(pagePath);

/** Where hostsim puts a vessel-frame point p of a group (from its four answers), then
 * carried to the global frame by the vessel's recorded pose at sample i. */
function hostsimPoint(images, p, vessel, i) {
  const [o, x, y, z] = images;
  const local = [0, 1, 2].map((a) => o[a] + (x[a] - o[a]) * p[0] + (y[a] - o[a]) * p[1] + (z[a] - o[a]) * p[2]);
  const r = vessel.rot.slice(9 * i, 9 * i + 9);
  return [0, 1, 2].map((a) => r[3 * a] * local[0] + r[3 * a + 1] * local[1] + r[3 * a + 2] * local[2] + vessel.pos[3 * i + a]);
}

let browser;
const problems = [];
before(async () => {
  browser = await Browser.start(chromium, { width: 1200, height: 800 });
  await watchProblems(browser, problems);
  await openPage(browser, pagePath);
  await browser.evaluate('trussView.ready');
});
after(async () => {
  await browser?.close();
});

test('the run has both array segments and a sample at every checked time', () => {
  for (const [name] of kVessels) assert.ok(run.vessels.some((v) => v.name === name), name);
  for (const t of kChecks) assert.ok(run.times.includes(t), `no sample at ${t} s`);
  assert.ok(answers.size === kChecks.length);
});

test('at every checked sample the page puts every group\'s first and last vertex where hostsim does', async () => {
  let compared = 0;
  let moved = 0;  // points away from where they stand stowed: the checks see the rig at work
  for (const t of kChecks) {
    const i = run.times.indexOf(t);
    for (const [name] of kVessels) {
      const vi = run.vessels.findIndex((v) => v.name === name);
      const vessel = run.vessels[vi];
      const mesh = run.meshes[vessel.meshes[0]];
      const asks = [];
      const wants = [];
      for (const [g, images] of answers.get(t).get(name)) {
        const verts = mesh.groups[g].vertices;
        for (const k of [0, verts.length / 3 - 1]) {
          const p = verts.slice(3 * k, 3 * k + 3);
          asks.push([vi, 0, g, k, i]);
          wants.push({ g, k, want: hostsimPoint(images, p, vessel, i), rest: hostsimPoint(kUnit.map((u) => u), p, vessel, i) });
        }
      }
      const got = await browser.evaluate(`${JSON.stringify(asks)}.map((a) => trussView.pointAt(...a))`);
      got.forEach((g, n) => {
        const { want, rest } = wants[n];
        const d = Math.hypot(...g.map((v, a) => v - want[a]));
        assert.ok(d < 1e-6, `${name} at ${t} s, group ${wants[n].g} vertex ${wants[n].k}: page ${g}, hostsim ${want} (${d} m apart)`);
        if (Math.hypot(...want.map((v, a) => v - rest[a])) > 0.1) ++moved;
        ++compared;
      });
    }
  }
  assert.ok(compared > 3000, `${compared} points compared`);
  assert.ok(moved > 1000, `only ${moved} of ${compared} points moved by the rig`);
});

test('nothing went wrong in the page', () => {
  assert.deepEqual(problems, []);
});
