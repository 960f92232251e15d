// build.mjs - bundles the viewer's sources and three.js into one classic script and
// inlines it into page.html: the viewer template, which holds the data marker alone.
//
//   node build.mjs NODE_MODULES_DIR OUT_TEMPLATE.html
//
// NODE_MODULES_DIR is where `npm ci` installed package.json's packages (the build tree,
// so that the source tree stays clean).
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { DATA_MARKER } from './assemble.mjs';

const SCRIPT_MARKER = '@@VIEWER_SCRIPT@@';

const [modules, out] = process.argv.slice(2);
if (!modules || !out) {
  console.error('usage: node build.mjs NODE_MODULES_DIR OUT_TEMPLATE.html');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(modules, 'noop.js'))('esbuild');

const result = await esbuild.build({
  entryPoints: [join(here, 'src', 'main.js')],
  nodePaths: [modules],
  bundle: true,
  format: 'iife',   // a classic script: file:// pages may not load modules
  target: 'es2022',
  minify: true,
  write: false,
  logLevel: 'warning',
});
const script = result.outputFiles[0].text;

const page = readFileSync(join(here, 'page.html'), 'utf8');
const count = (text, s) => text.split(s).length - 1;
if (count(page, SCRIPT_MARKER) !== 1 || count(page, DATA_MARKER) !== 1)
  throw new Error(`page.html must hold ${SCRIPT_MARKER} and ${DATA_MARKER} once each`);
// The script sits inside a <script> element: it must not end it early or hold the marker.
if (/<\/script|<!--/i.test(script) || script.includes(DATA_MARKER))
  throw new Error('the bundle holds text that cannot stand inside a <script> element');
writeFileSync(out, page.replace(SCRIPT_MARKER, () => script));
console.log(`viewer template: ${out} (${Math.round(script.length / 1024)} KiB of script)`);
