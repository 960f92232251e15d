// screenshot.mjs - pictures of a viewer page taken in headless Chromium (the browser
// harness of the tests): the page opened from disk, shown at each given simulation time
// and written as PNG. Fails on a script error in the page.
//
//   node screenshot.mjs PAGE.html TIME OUT.png [TIME OUT.png ...]
//
// Without a browser it prints "skipped: no chromium" and ends with 77. TRUSS_CHROMIUM
// names the browser when it is not chromium on PATH; VIEW_SIZE=WxH the page's size
// (default 1200x800).
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { Browser, findChromium } from './browser.mjs';

const [page, ...shots] = process.argv.slice(2);
if (!page || shots.length === 0 || shots.length % 2 !== 0) {
  console.error('usage: node screenshot.mjs PAGE.html TIME OUT.png [TIME OUT.png ...]');
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.log('skipped: no chromium');
  process.exit(77);
}
const [width, height] = (process.env.VIEW_SIZE ?? '1200x800').split('x').map(Number);

const browser = await Browser.start(chromium, { width, height });
const problems = [];
browser.on((method, p) => {
  if (method === 'Runtime.exceptionThrown') problems.push(p.exceptionDetails.exception?.description ?? p.exceptionDetails.text);
  if (method === 'Runtime.consoleAPICalled' && p.type === 'error') problems.push(p.args.map((a) => a.value ?? a.description).join(' '));
});
try {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  const loaded = new Promise((done) => browser.on((method) => { if (method === 'Page.loadEventFired') done(); }));
  await browser.send('Page.navigate', { url: pathToFileURL(resolve(page)).href });
  await loaded;
  await browser.evaluate('trussView.ready');
  for (let i = 0; i < shots.length; i += 2) {
    await browser.evaluate(`trussView.seek(${Number(shots[i])})`);
    const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(shots[i + 1], Buffer.from(data, 'base64'));
  }
} finally {
  await browser.close();
}
if (problems.length) {
  console.error(`the page reported errors:\n${problems.join('\n')}`);
  process.exit(1);
}
