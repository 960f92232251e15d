// main.js - the viewer page: reads the run inlined in the page, shows it in 3-D beside its
// power plot, runs the time controls, and offers window.trussView to tests.
import { loadRun } from './load.js';
import { PowerPlot } from './plot.js';
import { groupPointAt } from './rig.js';
import { RunScene } from './scene.js';
import { blendValue, locate } from './timeline.js';

const kSpeeds = [1, 10, 30, 100, 300, 1000];  // simulated seconds per second
const kDefaultSpeed = 100;

const $ = (id) => document.getElementById(id);

// Simulation time as h:mm:ss.s.
function clock(t) {
  const s = Math.round(Math.abs(t) * 10) / 10;  // tenths, so that 59.96 s reads 0:01:00.0
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = (s % 60).toFixed(1).padStart(4, '0');
  return `${t < 0 ? '-' : ''}${h}:${String(m).padStart(2, '0')}:${sec}`;
}

function start(run) {
  document.title = run.title ? `${run.title} - run viewer` : 'Run viewer';
  $('title').textContent = run.title || 'Recorded run';
  const times = run.times;
  const t0 = times[0];
  const t1 = times[times.length - 1];

  const view = new RunScene(run, $('view'));
  const slider = $('slider');
  slider.min = String(t0);
  slider.max = String(t1);
  slider.step = 'any';
  slider.disabled = times.length < 2;

  let time = t0;
  let playing = false;
  let speed = kDefaultSpeed;
  let last = null;  // timestamp of the previous played frame, ms
  let pending = null;
  const drawn = [];  // resolvers waiting for the next drawn frame

  const plot = new PowerPlot(run, $('plot'), (t) => seek(t));

  function frame(now) {
    pending = null;
    if (playing) {
      if (last !== null) time = Math.min(t1, time + ((now - last) / 1000) * speed);
      last = now;
      if (time >= t1) setPlaying(false);
    }
    view.show(time);
    view.render();
    slider.value = String(time);
    plot.setTime(time);
    const mjd = blendValue(run.mjd, locate(times, time));
    $('clock').textContent = `simulation time ${clock(time)} (${time.toFixed(1)} s) · MJD ${mjd.toFixed(6)}`;
    if (playing) redraw();
    for (const done of drawn.splice(0)) requestAnimationFrame(() => done());
  }

  function redraw() {
    pending ??= requestAnimationFrame(frame);
  }

  function setPlaying(on) {
    if (on && time >= t1) time = t0;
    playing = on && times.length > 1;
    last = null;
    $('play').textContent = playing ? 'Pause' : 'Play';
    redraw();
  }

  function seek(t) {
    time = Math.min(t1, Math.max(t0, Number(t)));
    if (Number.isNaN(time)) time = t0;
    setPlaying(false);
    return new Promise((resolve) => { drawn.push(resolve); redraw(); });
  }

  for (const s of kSpeeds) $('speed').add(new Option(`${s}×`, String(s), s === kDefaultSpeed, s === kDefaultSpeed));
  $('speed').addEventListener('change', (e) => { speed = Number(e.target.value); });
  $('play').addEventListener('click', () => setPlaying(!playing));
  slider.addEventListener('input', () => seek(slider.value));
  run.vessels.forEach((v, k) => $('follow').add(new Option(v.name, String(k), k === run.focus, k === run.focus)));
  $('follow').add(new Option('nothing (camera stays)', '-1'));
  $('follow').addEventListener('change', (e) => { view.setFollow(Number(e.target.value)); redraw(); });
  view.controls.addEventListener('change', redraw);
  view.onResize = redraw;
  document.addEventListener('keydown', (e) => {
    if (e.key === ' ' && e.target === document.body) { e.preventDefault(); setPlaying(!playing); }
  });

  const vesselIndex = (v) => {
    const k = typeof v === 'number' ? v : run.vessels.findIndex((x) => x.name === v);
    if (!(k >= 0 && k < run.vessels.length)) throw new RangeError(`no vessel ${v}`);
    return k;
  };
  const ready = new Promise((resolve) => { drawn.push(resolve); redraw(); });
  return {
    ready,
    /** Global host-frame position [x, y, z] of vertex k of group g of vessel v's mesh slot m at sample i. */
    pointAt: (v, m, g, k, i) => groupPointAt(run, vesselIndex(v), m, g, k, i),
    /** Screen rectangle {left, top, width, height} (CSS px) of the drawn groups as now shown, or null. */
    screenRect: (v, m, groups) => view.screenRect(vesselIndex(v), m, groups),
    /** The time shown: simulation time t (s), the sample at or before it, the date (MJD). */
    time: () => {
      const at = locate(times, time);
      return { t: time, sample: at.i, mjd: blendValue(run.mjd, at) };
    },
    /** Pauses and shows time t (s); resolves once that frame is on the screen. */
    seek,
  };
}

function main() {
  let api;
  try {
    api = start(loadRun(JSON.parse($('run-data').textContent)));
  } catch (e) {
    $('view').textContent = `This run cannot be shown: ${e.message}`;
    $('view').classList.add('failed');
    const ready = Promise.reject(e);
    ready.catch(() => {});  // the error itself is thrown below
    window.trussView = { ready };
    throw e;
  }
  window.trussView = api;
}

main();
