// The view element: hlookat (degrees, right positive), vlookat (positive looks down), fov of the
// fovtype (MFOV: across the longer side of the viewer, the default; HFOV, VFOV, DFOV), fovmin,
// fovmax, and the limits of limitview. The renderer works in radians with a vertical fov.
import { num } from './model.js';

const DEG = Math.PI / 180;
const clamp = (x, a, b) => Math.min(Math.max(x, a), b);
const wrap180 = (h) => {
  let x = ((h + 180) % 360 + 360) % 360 - 180;
  if (x === -180) x = 180;
  return x;
};

export class ViewControl {
  constructor(viewer) {
    this.v = viewer;
    this.attrs = { hlookat: '0', vlookat: '0', fov: '90', fovmin: '1', fovmax: '179' };
    this.image = null;
    this.guard = false;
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

  // Vertical fov (degrees) of a fov of this view's fovtype, and back.
  toVertical(fov) {
    const a = this.aspect();
    const t = Math.tan((clamp(fov, 0.1, 179.9) * DEG) / 2);
    let k = 1;
    const type = this.fovtype();
    if (type === 'HFOV' || (type === 'MFOV' && a >= 1)) k = a;
    else if (type === 'DFOV') k = Math.sqrt(1 + a * a);
    return (2 * Math.atan(t / k)) / DEG;
  }

  fromVertical(vfov) {
    const a = this.aspect();
    const t = Math.tan((vfov * DEG) / 2);
    let k = 1;
    const type = this.fovtype();
    if (type === 'HFOV' || (type === 'MFOV' && a >= 1)) k = a;
    else if (type === 'DFOV') k = Math.sqrt(1 + a * a);
    return (2 * Math.atan(t * k)) / DEG;
  }

  reset(attrs, image) {
    this.attrs = { hlookat: '0', vlookat: '0', fov: '90', fovmin: '1', fovmax: '179', ...attrs };
    this.image = image;
    if (this.psv.state.ready) this.apply();
  }

  // Range of the panorama in view angles: h in [hmin, hmax], v in [vmin, vmax] (v down).
  range() {
    const a = this.attrs;
    const img = this.image;
    const mode = String(a.limitview || 'auto').toLowerCase();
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

  // Largest vertical fov the limits allow, and the fov range of the renderer (vertical degrees).
  fovRange() {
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

  rotate(h, v) {
    this.psv.rotate({ yaw: wrap180(h) * DEG, pitch: -clamp(v, -90, 90) * DEG });
  }

  sizeChanged() {
    const fov = this.current('fov');
    this.setFovRange();
    this.zoomTo(this.toVertical(fov));
  }

  current(name) {
    const pos = this.psv.getPosition();
    if (name === 'hlookat') return wrap180(pos.yaw / DEG);
    if (name === 'vlookat') return -pos.pitch / DEG;
    return this.fromVertical(this.psv.state.vFov);
  }

  get(name) {
    const n = String(name).toLowerCase();
    if ((n === 'hlookat' || n === 'vlookat' || n === 'fov') && this.psv.state.ready) return round(this.current(n));
    if (n === 'hfov') return round(this.psv.state.hFov);
    if (n === 'vfov') return round(this.psv.state.vFov);
    return this.attrs[n];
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
    const options = { yaw: wrap180(th) * DEG, pitch: -clamp(tv, -90, 90) * DEG, speed: 1000 };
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
    const r = this.range();
    const h = this.current('hlookat');
    const v = this.current('vlookat');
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
    this.v.fire('onviewchange');
  }
}

function round(x) {
  return Math.round(x * 1e6) / 1e6;
}
