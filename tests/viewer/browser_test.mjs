// browser_test.mjs - the viewer page in a real browser: the fixture's page opened from
// disk in headless Chromium must draw without a script error or a network request, put
// group points where the host's rule does, and show its moving groups changed between
// two times, where the page says they are.
//
//   node browser_test.mjs TEMPLATE.html NODE_MODULES_DIR OUT_DIR
//
// Without a browser it prints "skipped: no chromium" and ends with 77 (ctest: skipped);
// with CI=true in the environment that is a failure. TRUSS_CHROMIUM names the browser
// when it is not chromium on PATH. The screenshots stay in OUT_DIR.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { assemble } from '../../hostsim/tools/viewer/assemble.mjs';
import { Browser, findChromium } from './browser.mjs';
import { hostPoint } from './host_rule.mjs';

const kWidth = 1200;  // px, the page's size in the browser
const kHeight = 800;
const kArmAndPanel = [1, 2];  // the fixture's groups that its rig moves most

const [template, modules, out] = process.argv.slice(2);
if (!template || !modules || !out) {
  console.error('usage: node browser_test.mjs TEMPLATE.html NODE_MODULES_DIR OUT_DIR');
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.log('skipped: no chromium');
  if (process.env.CI === 'true') {
    console.log('CI needs the browser test: install chromium (tools/install-deps.sh)');
    process.exit(1);
  }
  process.exit(77);
}
const { PNG } = createRequire(join(modules, 'noop.js'))('pngjs');

const here = dirname(fileURLToPath(import.meta.url));
const fixture = JSON.parse(readFileSync(join(here, 'fixture.json'), 'utf8'));
mkdirSync(out, { recursive: true });
const page = join(out, 'fixture-view.html');
writeFileSync(page, assemble(readFileSync(template, 'utf8'), fixture));

let browser;
const problems = [];  // script errors and network requests, as they come
before(async () => {
  browser = await Browser.start(chromium, { width: kWidth, height: kHeight });
  browser.on((method, p) => {
    if (method === 'Runtime.exceptionThrown') problems.push(`exception: ${p.exceptionDetails.exception?.description ?? p.exceptionDetails.text}`);
    if (method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert'))
      problems.push(`console.${p.type}: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
    if (method === 'Log.entryAdded' && p.entry.level === 'error') problems.push(`log: ${p.entry.text} ${p.entry.url ?? ''}`);
    if (method === 'Network.requestWillBeSent' && !/^(file|data):/.test(p.request.url)) problems.push(`network: ${p.request.url}`);
  });
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await browser.send(`${domain}.enable`);
  await open(page);
  await browser.evaluate('trussView.ready');
});
after(async () => {
  await browser?.close();
});

// Opens a page from disk and waits for its load event.
async function open(path) {
  const loaded = new Promise((resolve) => browser.on((method) => { if (method === 'Page.loadEventFired') resolve(); }));
  await browser.send('Page.navigate', { url: pathToFileURL(path).href });
  await loaded;
}

async function screenshot(name) {
  const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
  const png = Buffer.from(data, 'base64');
  writeFileSync(join(out, name), png);
  return PNG.sync.read(png);
}

// The pixels of an image inside a rectangle (CSS px = image px here), as offsets into its data.
function* within(img, r) {
  const x0 = Math.max(0, Math.floor(r.left));
  const y0 = Math.max(0, Math.floor(r.top));
  const x1 = Math.min(img.width, Math.ceil(r.left + r.width));
  const y1 = Math.min(img.height, Math.ceil(r.top + r.height));
  for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) yield 4 * (y * img.width + x);
}

const union = (a, b) => {
  const left = Math.min(a.left, b.left);
  const top = Math.min(a.top, b.top);
  return { left, top, width: Math.max(a.left + a.width, b.left + b.width) - left, height: Math.max(a.top + a.height, b.top + b.height) - top };
};

// The fixture's arm is its one red part: clearly red pixels are the arm's.
const red = (d, i) => d[i] - d[i + 1] > 60 && d[i] - d[i + 2] > 60;

test('the page opened from disk shows the run\'s title, data with "<" intact', async () => {
  assert.equal(await browser.evaluate('document.title'), 'Test vessel <T1> & its boxes - run viewer');
  assert.equal(await browser.evaluate('document.querySelectorAll(".plot polyline").length'), fixture.arrays.length);
});

test('the page\'s evaluator puts group points where the host\'s rule does', async () => {
  const points = [[0, 0], [1, 14], [1, 21], [2, 5], [3, 20]];  // group, vertex
  for (let i = 0; i < fixture.times.length; ++i) {
    for (const [g, k] of points) {
      const got = await browser.evaluate(`trussView.pointAt("T1", 0, ${g}, ${k}, ${i})`);
      const want = hostPoint(fixture, 0, 0, g, k, i);
      for (let a = 0; a < 3; ++a)
        assert.ok(Math.abs(got[a] - want[a]) < 1e-6, `sample ${i}, group ${g}, vertex ${k}: ${got} != ${want}`);
    }
  }
});

test('stowed and moved, the arm and panel are drawn where the page says, and differ', async () => {
  const shots = [];
  for (const t of [0, 20]) {
    await browser.evaluate(`trussView.seek(${t})`);
    assert.deepEqual(await browser.evaluate('trussView.time()'), { t, sample: t / 10, mjd: fixture.mjd[t / 10] });
    const rect = await browser.evaluate(`trussView.screenRect(0, 0, ${JSON.stringify(kArmAndPanel)})`);
    assert.ok(rect && rect.width > 5 && rect.height > 5, `t ${t}: rect ${JSON.stringify(rect)}`);
    const img = await screenshot(`fixture-t${t}.png`);
    const canvas = await browser.evaluate('(() => { const r = document.querySelector("canvas").getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()');
    shots.push({ t, rect, img, canvas, cursor: await browser.evaluate('+document.querySelector(".plot .cursor").getAttribute("x1")') });
  }
  for (const { t, rect, img, canvas } of shots) {
    // Not blank: beside its most common colour the canvas shows plenty of others.
    const counts = new Map();
    let total = 0;
    for (const i of within(img, canvas)) {
      const c = (img.data[i] << 16) | (img.data[i + 1] << 8) | img.data[i + 2];
      counts.set(c, (counts.get(c) ?? 0) + 1);
      ++total;
    }
    const common = Math.max(...counts.values());
    assert.ok(total - common > 0.02 * total, `t ${t}: the canvas is nearly one colour`);
    // The arm's pixels lie inside the rectangle the page computed for its groups.
    let inside = 0;
    for (const i of within(img, rect)) if (red(img.data, i)) ++inside;
    let all = 0;
    for (const i of within(img, canvas)) if (red(img.data, i)) ++all;
    assert.ok(inside > 50, `t ${t}: only ${inside} pixels of the arm in its rectangle`);
    assert.ok(inside >= 0.95 * all, `t ${t}: ${all - inside} of ${all} arm pixels outside its rectangle`);
  }
  const [a, b] = shots;
  const region = union(a.rect, b.rect);
  let changed = 0;
  let count = 0;
  for (const i of within(a.img, region)) {
    const d = Math.abs(a.img.data[i] - b.img.data[i]) + Math.abs(a.img.data[i + 1] - b.img.data[i + 1]) + Math.abs(a.img.data[i + 2] - b.img.data[i + 2]);
    if (d > 48) ++changed;
    ++count;
  }
  assert.ok(changed > 0.1 * count, `only ${changed} of ${count} pixels changed where the arm and panel are`);
  assert.ok(b.cursor > a.cursor, 'the plot\'s cursor follows the time');
});

test('play runs the time on to the end of the run and stops there', async () => {
  await browser.evaluate('trussView.seek(0).then(() => document.getElementById("play").click())');
  const end = fixture.times[fixture.times.length - 1];
  // Polled until playing stops (100 simulated seconds a second: well under a second here).
  for (let n = 0; n < 600 && (await browser.evaluate('document.getElementById("play").textContent')) !== 'Play'; ++n)
    await new Promise((r) => setTimeout(r, 50));
  assert.equal((await browser.evaluate('trussView.time()')).t, end);
});

test('nothing went wrong on the way: no script error, no network request', () => {
  assert.deepEqual(problems, []);
});

test('a page of wrong data says which field is wrong', async () => {
  const bad = structuredClone(fixture);
  bad.times[3] = bad.times[2];
  const badPage = join(out, 'wrong-data-view.html');
  writeFileSync(badPage, assemble(readFileSync(template, 'utf8'), bad));
  await open(badPage);
  assert.match(await browser.evaluate('document.getElementById("view").textContent'), /^This run cannot be shown: times\[3\]: expected times that increase$/);
  assert.equal(await browser.evaluate('trussView.ready.then(() => "ready", (e) => e.name)'), 'DataError');
});
