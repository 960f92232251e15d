// pixels.mjs - what the browser tests read from screenshots (pngjs images; CSS pixels are
// image pixels at the tests' scale of 1): pixels inside a rectangle, whether a region
// shows more than one colour, how much of a region changed between two pictures.

/** The pixels of an image inside a rectangle {left, top, width, height}, as offsets into
 * its data. */
export function* within(img, r) {
  const x0 = Math.max(0, Math.floor(r.left));
  const y0 = Math.max(0, Math.floor(r.top));
  const x1 = Math.min(img.width, Math.ceil(r.left + r.width));
  const y1 = Math.min(img.height, Math.ceil(r.top + r.height));
  for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) yield 4 * (y * img.width + x);
}

/** The rectangle around two rectangles. */
export function union(a, b) {
  const left = Math.min(a.left, b.left);
  const top = Math.min(a.top, b.top);
  return { left, top, width: Math.max(a.left + a.width, b.left + b.width) - left, height: Math.max(a.top + a.height, b.top + b.height) - top };
}

/** The share of a region's pixels that are not its most common colour (0: blank). */
export function variety(img, r) {
  const counts = new Map();
  let total = 0;
  for (const i of within(img, r)) {
    const c = (img.data[i] << 16) | (img.data[i + 1] << 8) | img.data[i + 2];
    counts.set(c, (counts.get(c) ?? 0) + 1);
    ++total;
  }
  return total === 0 ? 0 : (total - Math.max(...counts.values())) / total;
}

/** The share of a region's pixels whose colour differs clearly (by more than 48 in red,
 * green and blue together) between two pictures of one size. */
export function changed(a, b, r) {
  let count = 0;
  let total = 0;
  for (const i of within(a, r)) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 48) ++count;
    ++total;
  }
  return total === 0 ? 0 : count / total;
}
