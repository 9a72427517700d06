// The map's own background: graticule lines with their coordinates, drawn without any tile
// server so that a position can be picked offline. The spacing follows the zoom: lines stay
// at least MIN_SPACING pixels apart at the equator.

const STEPS = [90, 45, 30, 15, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002,
  0.0001, 0.00005, 0.00002, 0.00001];
const MIN_SPACING = 100;

/** Degrees between graticule lines at a zoom level (the world is 256 * 2^zoom pixels wide). */
export function gridStep(zoom) {
  const degreesPerPixel = 360 / (256 * 2 ** zoom);
  const fine = STEPS.filter((s) => s / degreesPerPixel >= MIN_SPACING);
  return fine.length ? fine[fine.length - 1] : STEPS[0];
}

/** Decimals that show every multiple of a step exactly. */
export function stepDecimals(step) {
  for (let d = 0; d < 8; d++) {
    const scaled = step * 10 ** d;
    if (Math.abs(scaled - Math.round(scaled)) < 1e-6) return d;
  }
  return 8;
}

/** Label of a graticule line: "120.15°E", "30°N", "0°". axis is 'lon' or 'lat'. */
export function degreeLabel(value, axis, decimals) {
  const text = Math.abs(value).toFixed(decimals);
  if (Number(text) === 0) return `${(0).toFixed(decimals)}°`;
  const side = axis === 'lon' ? (value > 0 ? 'E' : 'W') : value > 0 ? 'N' : 'S';
  return `${text}°${side}`;
}

/** Multiples of step within [from, to]. */
export function linesBetween(from, to, step) {
  const out = [];
  const first = Math.ceil(from / step - 1e-9);
  const last = Math.floor(to / step + 1e-9);
  for (let k = first; k <= last && out.length < 1000; k++) out.push(k * step);
  return out;
}
