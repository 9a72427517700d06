// The view element: hlookat (degrees, right positive), vlookat (positive looks down), fov of the
// fovtype (MFOV: across the longer side of the viewer, the default; HFOV, VFOV, DFOV), fovmin,
// fovmax, and the limits of limitview. The renderer works in radians with a vertical fov. On a flat
// picture the lengths are in units of its width (flat.js), and a fov above 1 means all of it.
import { FLAT_DISTANCE, anglesOfPoint, pointOfAngles, tanOfUnits } from './flat.js';
import { num } from './model.js';

const DEG = Math.PI / 180;
const clamp = (x, a, b) => Math.min(Math.max(x, a), b);
// fovmin and fovmax are left out: on a flat picture their absence has a meaning of its own.
const DEFAULTS = { hlookat: '0', vlookat: '0', fov: '90' };
const UNSET = { fovmin: '1', fovmax: '179' };
const wrap180 = (h) => {
  let x = ((h + 180) % 360 + 360) % 360 - 180;
  if (x === -180) x = 180;
  return x;
};

export class ViewControl {
  constructor(viewer) {
    this.v = viewer;
    this.attrs = { ...DEFAULTS };
    this.image = null;
    this.guard = false;
    this.baseInertia = viewer.psv.config.moveInertia;
    this.inertia = this.baseInertia;
  }

  /** Whether a drag goes on turning after the button is let go (drag2dsmooth) or stops (drag2d). */
  setInertia(on) {
    this.inertia = on ? this.baseInertia : 0;
    if (!this.flat) this.psv.config.moveInertia = this.inertia;
  }

  get psv() {
    return this.v.psv;
  }

  aspect() {
    const s = this.psv.state.size;
    return s.width > 0 && s.height > 0 ? s.width / s.height : 4 / 3;
  }

  fovtype() {
    return String(this.attrs.fovtype || 'MFOV').toUpperCase();
  }

  get flat() {
    return this.image?.type === 'FLAT';
  }

  // Ratio of the fovtype's side of the viewer to its height.
  sideRatio() {
    const a = this.aspect();
    const type = this.fovtype();
    if (type === 'HFOV' || (type === 'MFOV' && a >= 1)) return a;
    if (type === 'DFOV') return Math.sqrt(1 + a * a);
    return 1;
  }

  // Vertical fov (degrees) of a fov of this view's fovtype, and back.
  toVertical(fov) {
    const t = this.flat ? tanOfUnits(Math.max(fov, 0)) : Math.tan((clamp(fov, 0.1, 179.9) * DEG) / 2);
    return (2 * Math.atan(t / this.sideRatio())) / DEG;
  }

  fromVertical(vfov) {
    const t = Math.tan((vfov * DEG) / 2) * this.sideRatio();
    return this.flat ? 2 * FLAT_DISTANCE * t : (2 * Math.atan(t)) / DEG;
  }

  reset(attrs, image) {
    this.attrs = { ...DEFAULTS, ...attrs };
    this.image = image;
    if (this.psv.state.ready) this.apply();
  }

  // A length of the view in units of a flat picture: only values up to 1 are lengths.
  flatLength(key) {
    const v = num(this.attrs[key], NaN);
    return v > 0 && v <= 1 ? v : null;
  }

  // Extent of a flat picture in its units (x right, y down, 0 at the centre).
  flatExtent() {
    const img = this.image;
    const hfov = img.hfov || 1;
    const l = img.levels?.find((x) => x.width > 0);
    const vfov = img.vfov > 0 ? img.vfov : l ? (hfov * l.height) / l.width : hfov;
    const off = img.voffset || 0;
    return { x0: -hfov / 2, x1: hfov / 2, y0: off - vfov / 2, y1: off + vfov / 2, hfov, vfov };
  }

  // Range of the panorama in view angles: h in [hmin, hmax], v in [vmin, vmax] (v down).
  range() {
    const a = this.attrs;
    const img = this.image;
    const mode = String(a.limitview || 'auto').toLowerCase();
    if (this.flat) return this.flatRange(mode);
    let r = { hmin: -Infinity, hmax: Infinity, vmin: -90, vmax: 90, edges: true };
    if (img && img.type !== 'CUBE') {
      const hfov = img.hfov || 360;
      const vfov = img.vfov || (img.type === 'CYLINDER' ? 90 : 180);
      const off = img.voffset || 0;
      if (mode === 'auto' && (hfov < 360 || vfov < 180)) {
        r = { hmin: hfov < 360 ? -hfov / 2 : -Infinity, hmax: hfov < 360 ? hfov / 2 : Infinity, vmin: Math.max(-90, off - vfov / 2), vmax: Math.min(90, off + vfov / 2), edges: true };
      }
    }
    if (mode === 'range' || mode === 'fullrange' || mode === 'lookat') {
      const pick = (key, def) => (a[key] !== undefined && a[key] !== '' ? num(a[key], def) : def);
      r = { hmin: pick('hlookatmin', r.hmin), hmax: pick('hlookatmax', r.hmax), vmin: pick('vlookatmin', r.vmin), vmax: pick('vlookatmax', r.vmax), edges: mode !== 'lookat' };
    }
    if (mode === 'off') r = { hmin: -Infinity, hmax: Infinity, vmin: -90, vmax: 90, edges: false };
    return r;
  }

  // A flat picture's limits (its edges, or those of limitview given in its units) as view angles;
  // the vertical ones hold for the current hlookat.
  flatRange(mode) {
    if (mode === 'off') return { hmin: -Infinity, hmax: Infinity, vmin: -90, vmax: 90, edges: false };
    const e = this.flatExtent();
    const pick = (key, def) => {
      const v = num(this.attrs[key], NaN);
      return (mode === 'range' || mode === 'fullrange' || mode === 'lookat') && Math.abs(v) <= 1 ? v : def;
    };
    const x0 = pick('hlookatmin', e.x0);
    const x1 = pick('hlookatmax', e.x1);
    const y0 = pick('vlookatmin', e.y0);
    const y1 = pick('vlookatmax', e.y1);
    const x = pointOfAngles(this.angles().h, 0).x;
    return {
      hmin: anglesOfPoint(x0, 0).h, hmax: anglesOfPoint(x1, 0).h,
      vmin: anglesOfPoint(x, y0).v, vmax: anglesOfPoint(x, y1).v,
      edges: mode !== 'lookat',
    };
  }

  // Vertical fov range (degrees) on a flat picture: out to the whole picture fitted to the viewer,
  // in to fovmin, or by default to a fourfold enlargement of its sharpest level.
  flatFovRange() {
    const e = this.flatExtent();
    const a = this.aspect();
    const fit = (2 * Math.atan(Math.max(tanOfUnits(e.vfov), tanOfUnits(e.hfov) / a))) / DEG;
    const fovmax = this.flatLength('fovmax');
    const vmax = fovmax ? Math.min(fit, this.toVertical(fovmax)) : fit;
    const l = this.image.levels?.find((x) => x.width > 0);
    const fovmin = this.flatLength('fovmin');
    const w = this.psv.state.size.width || 800;
    let vmin = fovmin ? this.toVertical(fovmin) : (2 * Math.atan(tanOfUnits(l ? (w * e.hfov) / (4 * l.width) : 0.01) / a)) / DEG;
    vmin = clamp(vmin, 1e-4, 179);
    return { vmin, vmax: clamp(Math.max(vmax, vmin), vmin, 179) };
  }

  // Largest vertical fov the limits allow, and the fov range of the renderer (vertical degrees).
  fovRange() {
    if (this.flat) return this.flatFovRange();
    let vmin = this.toVertical(num(this.attrs.fovmin, 1));
    let vmax = this.toVertical(num(this.attrs.fovmax, 179));
    const r = this.range();
    if (r.edges) {
      if (Number.isFinite(r.hmax - r.hmin)) {
        const hspan = r.hmax - r.hmin;
        const a = this.aspect();
        vmax = Math.min(vmax, (2 * Math.atan(Math.tan((Math.min(hspan, 179) * DEG) / 2) / a)) / DEG);
      }
      vmax = Math.min(vmax, Math.max(1, r.vmax - r.vmin));
    }
    vmin = clamp(vmin, 1, 179);
    vmax = clamp(Math.max(vmax, vmin), 1, 179);
    return { vmin, vmax };
  }

  setFovRange() {
    const { vmin, vmax } = this.fovRange();
    this.psv.config.minFov = vmin;
    this.psv.config.maxFov = vmax;
  }

  // The renderer drops moves below a thousandth of a radian and turns by arrow keys at a fixed
  // angular speed: a flat picture spans under three degrees, so there a drag moves at once, without
  // inertia, and the keys cross half the view per second.
  tuneControls() {
    const flat = this.flat;
    this.psv.config.moveInertia = flat ? 0 : this.inertia;
    const speed = flat ? (this.psv.state.hFov * DEG) / 2 : this.psv.config.moveSpeed * 50 * DEG;
    this.psv.dynamics.position.setSpeed(speed);
  }

  zoomTo(vfov) {
    const { minFov, maxFov } = this.psv.config;
    const level = maxFov === minFov ? 0 : ((maxFov - clamp(vfov, minFov, maxFov)) / (maxFov - minFov)) * 100;
    this.psv.dynamics.zoom.setValue(level);
  }

  /** Moves the renderer to the view's attributes (after a load or a resize). */
  apply() {
    this.setFovRange();
    this.zoomTo(this.toVertical(num(this.attrs.fov, 90)));
    this.rotate(num(this.attrs.hlookat), num(this.attrs.vlookat));
    this.changed();
  }

  // Renderer direction (degrees, v down) of a view's hlookat and vlookat.
  toAngles(h, v) {
    return this.flat ? anglesOfPoint(h, v) : { h, v };
  }

  rotate(h, v) {
    const d = this.toAngles(h, v);
    this.psv.rotate({ yaw: wrap180(d.h) * DEG, pitch: -clamp(d.v, -90, 90) * DEG });
  }

  // The renderer's direction in degrees, v down.
  angles() {
    const pos = this.psv.getPosition();
    return { h: wrap180(pos.yaw / DEG), v: -pos.pitch / DEG };
  }

  sizeChanged() {
    const fov = this.current('fov');
    this.setFovRange();
    this.zoomTo(this.toVertical(fov));
  }

  current(name) {
    const d = this.angles();
    const p = this.flat ? pointOfAngles(d.h, d.v) : { x: d.h, y: d.v };
    if (name === 'hlookat') return p.x;
    if (name === 'vlookat') return p.y;
    return this.fromVertical(this.psv.state.vFov);
  }

  get(name) {
    const n = String(name).toLowerCase();
    if ((n === 'hlookat' || n === 'vlookat' || n === 'fov') && this.psv.state.ready) return round(this.current(n));
    const across = (deg) => (this.flat ? 2 * FLAT_DISTANCE * Math.tan((deg * DEG) / 2) : deg);
    if (n === 'hfov') return round(across(this.psv.state.hFov));
    if (n === 'vfov') return round(across(this.psv.state.vFov));
    return this.attrs[n] ?? UNSET[n];
  }

  set(name, value) {
    const n = String(name).toLowerCase();
    this.attrs[n] = String(value);
    if (!this.psv.state.ready) return true;
    if (n === 'hlookat' || n === 'vlookat') this.rotate(n === 'hlookat' ? num(value) : this.current('hlookat'), n === 'vlookat' ? num(value) : this.current('vlookat'));
    else if (n === 'fov') this.zoomTo(this.toVertical(num(value, 90)));
    else if (/^(fovmin|fovmax|fovtype|limitview|[hv]lookatm(in|ax))$/.test(n)) this.sizeChanged();
    this.changed();
    return true;
  }

  lookAt(h, v, fov, animated) {
    const th = h === undefined ? this.current('hlookat') : num(h);
    const tv = v === undefined ? this.current('vlookat') : num(v);
    if (!animated || !this.psv.state.ready) {
      if (fov !== undefined) this.set('fov', fov);
      this.set('hlookat', th);
      this.set('vlookat', tv);
      return;
    }
    const d = this.toAngles(th, tv);
    const options = { yaw: wrap180(d.h) * DEG, pitch: -clamp(d.v, -90, 90) * DEG, speed: 1000 };
    if (fov !== undefined) {
      const { minFov, maxFov } = this.psv.config;
      const vfov = clamp(this.toVertical(num(fov, 90)), minFov, maxFov);
      options.zoom = maxFov === minFov ? 0 : ((maxFov - vfov) / (maxFov - minFov)) * 100;
    }
    this.psv.animate(options);
  }

  // Keeps the view inside its limits after every move.
  changed() {
    if (this.guard || !this.psv.state.ready) return;
    this.tuneControls();
    const r = this.range();
    const { h, v } = this.angles();
    let hh = h;
    let vv = v;
    const vf = this.psv.state.vFov;
    const hf = this.psv.state.hFov;
    if (Number.isFinite(r.hmin) && Number.isFinite(r.hmax)) {
      const lo = r.edges ? r.hmin + hf / 2 : r.hmin;
      const hi = r.edges ? r.hmax - hf / 2 : r.hmax;
      hh = lo > hi ? (r.hmin + r.hmax) / 2 : clamp(h, lo, hi);
    }
    const lo = r.edges ? r.vmin + vf / 2 : r.vmin;
    const hi = r.edges ? r.vmax - vf / 2 : r.vmax;
    if (r.vmin > -90 || r.vmax < 90) vv = lo > hi ? (r.vmin + r.vmax) / 2 : clamp(v, lo, hi);
    if (Math.abs(hh - h) > 1e-6 || Math.abs(vv - v) > 1e-6) {
      this.guard = true;
      try {
        this.psv.dynamics.position.setValue({ yaw: wrap180(hh) * DEG, pitch: -vv * DEG });
      } finally {
        this.guard = false;
      }
    }
    this.v.viewMoved = true;
    this.v.fire('onviewchange');
  }
}

function round(x) {
  return Math.round(x * 1e6) / 1e6;
}
