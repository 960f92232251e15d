// assemble.mjs - makes one self-contained viewer page from the viewer template and a
// run's data: the data, as JSON with every "<" written as \u003c (so that it cannot end
// the <script> element it stands in), replaces the template's one data marker. hostsim's
// own writer does the same.
//
//   node assemble.mjs TEMPLATE.html RUN.json OUT.html
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The text in the template that the run's data replaces; it stands there once. */
export const DATA_MARKER = '@@RUN_DATA@@';

/** The page for a template's text and a run's data (any JSON value). */
export function assemble(template, data) {
  const at = template.indexOf(DATA_MARKER);
  if (at < 0 || template.indexOf(DATA_MARKER, at + 1) >= 0)
    throw new Error(`the template must hold ${DATA_MARKER} exactly once`);
  const json = JSON.stringify(data).replaceAll('<', '\\u003c');
  return template.slice(0, at) + json + template.slice(at + DATA_MARKER.length);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [template, run, out] = process.argv.slice(2);
  if (!template || !run || !out) {
    console.error('usage: node assemble.mjs TEMPLATE.html RUN.json OUT.html');
    process.exit(2);
  }
  writeFileSync(out, assemble(readFileSync(template, 'utf8'), JSON.parse(readFileSync(run, 'utf8'))));
}
