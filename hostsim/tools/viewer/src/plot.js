// plot.js - the power plot of the run: each array segment's power value over time (a gap
// where it was gone), the Earth's shadow shaded (the samples where the first array is
// below half sunlight, as in hostsim's SVG plot), and a cursor at the time shown. A
// click seeks.
const SVG = 'http://www.w3.org/2000/svg';
const kWidth = 360;   // px, the plot's drawing size
const kHeight = 220;
const kPad = { left: 44, right: 10, top: 10, bottom: 30 };
const kColours = ['#e8a33d', '#4cc2e0', '#9ad04b', '#e0608a', '#b48ef0'];

function element(name, attrs, parent) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  if (parent) parent.appendChild(e);
  return e;
}

// A round step for an axis that spans `span` in about `count` steps.
function niceStep(span, count) {
  const raw = span / count;
  const p = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((k) => k * p).find((s) => s >= raw) ?? 10 * p;
}

/** The plot of run (load.js), placed into container; onSeek(t) is called on a click. */
export class PowerPlot {
  constructor(run, container, onSeek) {
    this.run = run;
    const t = run.times;
    this.t0 = t[0];
    this.t1 = t[t.length - 1] > t[0] ? t[t.length - 1] : t[0] + 1;
    let top = 0;
    for (const a of run.arrays) a.kw.forEach((kw, i) => { if (a.present[i]) top = Math.max(top, kw); });
    this.top = top > 0 ? top * 1.1 : 1;

    const svg = element('svg', { viewBox: `0 0 ${kWidth} ${kHeight}`, class: 'plot', role: 'img' }, container);
    element('title', {}, svg).textContent = 'Power of each array segment over the run';
    const x = (v) => this.x(v);
    const y = (v) => kPad.top + (1 - v / this.top) * (kHeight - kPad.top - kPad.bottom);
    const bottom = kHeight - kPad.bottom;

    if (run.arrays.length > 0) {
      const { sunlit, present } = run.arrays[0];
      const dark = (i) => present[i] && sunlit[i] < 0.5;
      for (let i = 0; i < t.length; ) {
        if (!dark(i)) { ++i; continue; }
        const start = i;
        while (i < t.length && dark(i)) ++i;
        const end = i < t.length ? t[i] : t[t.length - 1];
        element('rect', { x: x(t[start]), y: kPad.top, width: Math.max(1, x(end) - x(t[start])), height: bottom - kPad.top, class: 'shadow' }, svg);
      }
    }

    const minutes = (this.t1 - this.t0) / 60;
    const stepMin = niceStep(minutes, 6);
    for (let m = 0; m <= minutes + 1e-9; m += stepMin) {
      const px = x(this.t0 + 60 * m);
      element('line', { x1: px, x2: px, y1: kPad.top, y2: bottom, class: 'grid' }, svg);
      element('text', { x: px, y: bottom + 14, class: 'tick', 'text-anchor': 'middle' }, svg).textContent = String(+m.toFixed(3));
    }
    const stepKw = niceStep(this.top, 5);
    for (let kw = 0; kw <= this.top + 1e-9; kw += stepKw) {
      element('line', { x1: kPad.left, x2: kWidth - kPad.right, y1: y(kw), y2: y(kw), class: 'grid' }, svg);
      element('text', { x: kPad.left - 4, y: y(kw) + 4, class: 'tick', 'text-anchor': 'end' }, svg).textContent = String(+kw.toFixed(3));
    }
    element('text', { x: (kPad.left + kWidth - kPad.right) / 2, y: kHeight - 2, class: 'axis', 'text-anchor': 'middle' }, svg).textContent = 'simulation time from the first sample (min)';
    element('text', { x: 10, y: kPad.top + 40, class: 'axis', transform: `rotate(-90 10 ${kPad.top + 40})`, 'text-anchor': 'end' }, svg).textContent = 'kW';

    const legend = document.createElement('div');
    legend.className = 'legend';
    run.arrays.forEach((a, k) => {
      const colour = kColours[k % kColours.length];
      // Each line narrower than the one before and every second one dashed, so that
      // segments of the same power all stay in sight (as in hostsim's record plot).
      const width = Math.max(1, 3 - 0.8 * k), dash = k % 2 ? '6 3' : 'none';
      // One line for each stretch of samples where the segment was there.
      for (let i = 0; i < t.length; ) {
        if (!a.present[i]) { ++i; continue; }
        const points = [];
        for (; i < t.length && a.present[i]; ++i) points.push(`${x(t[i]).toFixed(2)},${y(a.kw[i]).toFixed(2)}`);
        element('polyline', { points: points.join(' '), fill: 'none', stroke: colour, 'stroke-width': width, 'stroke-dasharray': dash }, svg);
      }
      const item = document.createElement('span');
      item.innerHTML = '<i class="line"></i>';
      item.firstChild.style.borderTop = `${Math.max(2, width)}px ${k % 2 ? 'dashed' : 'solid'} ${colour}`;
      item.append(a.name);
      legend.appendChild(item);
    });
    if (run.arrays.length > 0) legend.insertAdjacentHTML('beforeend', '<span><i class="shadow"></i>Earth\'s shadow</span>');
    container.appendChild(legend);

    this.cursor = element('line', { y1: kPad.top, y2: bottom, class: 'cursor' }, svg);
    svg.addEventListener('click', (e) => {
      const r = svg.getBoundingClientRect();
      const px = (e.clientX - r.left) / r.width * kWidth;
      const f = (px - kPad.left) / (kWidth - kPad.left - kPad.right);
      onSeek(this.t0 + Math.min(1, Math.max(0, f)) * (this.t1 - this.t0));
    });
  }

  x(t) {
    return kPad.left + (t - this.t0) / (this.t1 - this.t0) * (kWidth - kPad.left - kPad.right);
  }

  /** Moves the cursor to time t (s). */
  setTime(t) {
    const px = this.x(t);
    this.cursor.setAttribute('x1', px);
    this.cursor.setAttribute('x2', px);
  }
}
