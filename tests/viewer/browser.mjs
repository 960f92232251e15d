// browser.mjs - headless Chromium for the tests, driven through its DevTools protocol over
// a pipe (no WebSocket, no browser download): find it (or skip), start it, talk to one
// page, open a page from disk, watch what goes wrong in it, read a page's data.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const kCommandLimitMs = 60000;  // a command unanswered this long fails the test instead of hanging it

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

/** The browser to use: TRUSS_CHROMIUM when set (it must exist), else chromium on PATH;
 * null when there is none. */
export function findChromium(env = process.env) {
  if (env.TRUSS_CHROMIUM) {
    if (!executable(env.TRUSS_CHROMIUM)) throw new Error(`TRUSS_CHROMIUM=${env.TRUSS_CHROMIUM} is not a program`);
    return env.TRUSS_CHROMIUM;
  }
  for (const dir of (env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && executable(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

/** The browser for a test, or the end of the test: without one it prints "skipped: no
 * chromium" and exits 77 (ctest: skipped), or 1 when CI=true (CI must run it). */
export function chromiumOrSkip(env = process.env) {
  const chromium = findChromium(env);
  if (chromium) return chromium;
  console.log('skipped: no chromium');
  if (env.CI === 'true') {
    console.log('CI needs the browser tests: install chromium (tools/install-deps.sh)');
    process.exit(1);
  }
  process.exit(77);
}

/** Opens a page from disk and waits for its load event. */
export async function openPage(browser, path) {
  const loaded = new Promise((resolve) => browser.on((method) => { if (method === 'Page.loadEventFired') resolve(); }));
  await browser.send('Page.navigate', { url: pathToFileURL(resolve(path)).href });
  await loaded;
}

/** Collects what goes wrong in the page as it comes, into problems (strings): script
 * errors, console errors and failed assertions, error log entries, network requests. */
export async function watchProblems(browser, problems) {
  browser.on((method, p) => {
    if (method === 'Runtime.exceptionThrown') problems.push(`exception: ${p.exceptionDetails.exception?.description ?? p.exceptionDetails.text}`);
    if (method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert'))
      problems.push(`console.${p.type}: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
    if (method === 'Log.entryAdded' && p.entry.level === 'error') problems.push(`log: ${p.entry.text} ${p.entry.url ?? ''}`);
    if (method === 'Network.requestWillBeSent' && !/^(file|data):/.test(p.request.url)) problems.push(`network: ${p.request.url}`);
  });
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await browser.send(`${domain}.enable`);
}

/** The run's data inlined in a viewer page file, parsed. */
export function pageData(path) {
  const html = readFileSync(path, 'utf8');
  const from = html.indexOf('id="run-data">') + 'id="run-data">'.length;
  return JSON.parse(html.slice(from, html.indexOf('</script>', from)));
}

/** The page's canvas as {left, top, width, height} in CSS pixels. */
export function canvasRect(browser) {
  return browser.evaluate('(() => { const r = document.querySelector("canvas").getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()');
}

/** A started browser with one page attached: send(method, params) to the page, events
 * through on(handler), close() at the end. */
export class Browser {
  static async start(path, { width, height }) {
    const profile = mkdtempSync(join(tmpdir(), 'viewer-chromium-'));
    const args = [
      '--headless',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),  // root cannot use the sandbox
      '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
      // Software WebGL, asked for explicitly: there is no GPU.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--hide-scrollbars', '--mute-audio', '--remote-debugging-pipe', 'about:blank',
    ];
    const proc = spawn(path, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(proc, profile);
    const { targetId } = await b.command('Target.createTarget', { url: 'about:blank' });
    b.session = (await b.command('Target.attachToTarget', { targetId, flatten: true })).sessionId;
    await b.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.next = 1;
    this.waiting = new Map();
    this.handlers = [];
    this.log = '';  // the browser's own output, for a failure's message
    proc.stderr.on('data', (d) => { this.log = (this.log + d).slice(-8000); });
    let buffer = '';
    proc.stdio[4].setEncoding('utf8');
    proc.stdio[4].on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        this.dispatch(JSON.parse(buffer.slice(0, end)));
        buffer = buffer.slice(end + 1);
      }
    });
    proc.on('exit', (code) => {
      for (const { reject } of this.waiting.values()) reject(new Error(`the browser ended (${code}):\n${this.log}`));
      this.waiting.clear();
    });
  }

  dispatch(msg) {
    if (msg.id === undefined) {
      if (msg.sessionId === this.session) for (const h of this.handlers) h(msg.method, msg.params);
      return;
    }
    const w = this.waiting.get(msg.id);
    if (!w) return;
    this.waiting.delete(msg.id);
    clearTimeout(w.timer);
    if (msg.error) w.reject(new Error(`${w.method}: ${msg.error.message}`));
    else w.resolve(msg.result);
  }

  // A command to the browser, or to the page when sessionId is given.
  command(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no answer from the browser`));
      }, kCommandLimitMs);
      this.waiting.set(id, { resolve, reject, timer, method });
      this.proc.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    });
  }

  /** A command to the page. */
  send(method, params = {}) {
    return this.command(method, params, this.session);
  }

  /** handler(method, params) for each event of the page. */
  on(handler) {
    this.handlers.push(handler);
  }

  /** The value of a script in the page (a promise's value once it settles); a thrown
   * error becomes this call's error. */
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  async close() {
    const ended = new Promise((resolve) => {
      if (this.proc.exitCode !== null) resolve();
      else this.proc.once('exit', resolve);
    });
    this.command('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.proc.kill('SIGKILL'), 10000);
    await ended;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}
