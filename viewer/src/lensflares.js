// Lens flares: a `lensflare` at ath/atv is a light source; while it is in view, the sprites of its
// `lensflareset` lie along the line from the source through the view centre (a flare's pos 0 at
// the source, 1 at the centre), each its cell of the set's picture (pixupos, pixvpos, pixsize)
// tinted by its color, pixel scale x the lens flare's size of the shorter side of the view, added
// onto the panorama. Looking into the light (blind, blindcurve) brightens the whole view. A source
// outside the view draws nothing.
import { loadImage } from './loadimage.js';
import { bool, num } from './model.js';

const DEG = Math.PI / 180;
const DEFAULT_SET = 'default';

/** The flares of a lensflareset element, with the defaults of each attribute. */
export function readFlareSet(el, attrs, base, resolve) {
  const flares = [];
  for (const c of Array.from(el.children)) {
    if (c.tagName.toLowerCase() !== 'flare') continue;
    const a = {};
    for (const at of Array.from(c.attributes)) a[at.name.toLowerCase()] = at.value;
    flares.push({
      pixsize: Math.max(1, num(a.pixsize, 128)),
      pixupos: num(a.pixupos, 0),
      pixvpos: num(a.pixvpos, 0),
      color: a.color ?? '0xFFFFFF',
      pos: num(a.pos, 0),
      scale: num(a.scale, 0.1),
    });
  }
  return { name: attrs.name ?? '', url: attrs.url ? resolve(attrs.url, base) : '', flares };
}

function rgb(color) {
  const m = /^(?:0x|#)?([0-9a-f]{6})$/i.exec(String(color ?? '').trim());
  return m ? `#${m[1]}` : '#ffffff';
}

/** Sprite positions of a flare set for a source at screen point s on a w x h view. */
export function flarePlacements(set, s, w, h, size) {
  const c = { x: w / 2, y: h / 2 };
  const side = Math.min(w, h);
  return set.flares.map((f) => ({
    flare: f,
    x: s.x + (c.x - s.x) * f.pos,
    y: s.y + (c.y - s.y) * f.pos,
    d: Math.max(0, f.scale * size * side),
  }));
}

export class LensFlares {
  constructor(host) {
    this.host = host;
    this.sets = new Map(); // lower-case name -> { name, url, flares }
    this.sheets = new Map(); // url -> { img } once loaded, { failed } or { loading }
    this.sprites = new Map(); // "url|index" -> canvas
    this.warned = new Set();
    this.canvas = document.createElement('canvas');
    this.canvas.className = 'spheon-flares';
    host.box.insertBefore(this.canvas, host.layerRoot);
    this.drawn = 0; // sprites of the last frame, for tests and the curious
    host.psv.addEventListener('render', () => this.draw());
  }

  /** Forgets the sets (a new tour); a merge keeps them and adds those it brings. */
  clearSets() {
    this.sets.clear();
  }

  addSet(set) {
    this.sets.set(set.name.toLowerCase(), set);
  }

  /** A lens flare or a set changed: draw again. */
  invalidate() {
    this.host.psv.needsUpdate();
    this.draw();
  }

  sheet(url) {
    let s = this.sheets.get(url);
    if (s) return s.img ?? null;
    s = { loading: true };
    this.sheets.set(url, s);
    loadImage(url).then((img) => {
      s.img = img;
      s.loading = false;
      this.invalidate();
    }, () => {
      s.failed = true;
      s.loading = false;
      console.warn(`spheon: lens flare picture not loaded: ${url}`);
    });
    return null;
  }

  // A flare's cell of the picture, tinted by its colour (black stays black, so adding it only lights).
  sprite(set, index, img) {
    const key = `${set.url}|${index}|${set.flares[index].color}`;
    let c = this.sprites.get(key);
    if (c) return c;
    const f = set.flares[index];
    c = document.createElement('canvas');
    c.width = c.height = Math.round(f.pixsize);
    const g = c.getContext('2d');
    g.drawImage(img, f.pixupos, f.pixvpos, f.pixsize, f.pixsize, 0, 0, f.pixsize, f.pixsize);
    g.globalCompositeOperation = 'multiply';
    g.fillStyle = rgb(f.color);
    g.fillRect(0, 0, c.width, c.height);
    this.sprites.set(key, c);
    return c;
  }

  // Screen point of a direction, or null when it is behind the camera or outside the view.
  screenPoint(ath, atv, w, h) {
    const psv = this.host.psv;
    const position = { yaw: ath * DEG, pitch: -atv * DEG };
    const dir = psv.dataHelper.sphericalCoordsToVector3(position);
    const forward = psv.renderer.camera.getWorldDirection(dir.clone());
    if (dir.dot(forward) <= 0) return null;
    const p = psv.dataHelper.sphericalCoordsToViewerCoords(position);
    return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h ? p : null;
  }

  draw() {
    const host = this.host;
    const canvas = this.canvas;
    const items = host.lensflares.items;
    const w = host.box.clientWidth;
    const h = host.box.clientHeight;
    const ratio = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(w * ratio) || canvas.height !== Math.round(h * ratio)) {
      canvas.width = Math.round(w * ratio);
      canvas.height = Math.round(h * ratio);
    }
    const g = canvas.getContext('2d');
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, canvas.width, canvas.height);
    this.drawn = 0;
    if (!items.length || !host.psv.state.ready || host.view.flat) return;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.globalCompositeOperation = 'lighter';
    for (const item of items) {
      if (!bool(item.attrs.visible, true)) continue;
      const setName = String(item.attrs.set || DEFAULT_SET).toLowerCase();
      const set = this.sets.get(setName);
      if (!set || !set.url) {
        if (!this.warned.has(setName)) {
          this.warned.add(setName);
          console.warn(`spheon: lens flare "${item.name}": no lensflareset "${setName}"`);
        }
        continue;
      }
      const img = this.sheet(set.url);
      if (!img) continue;
      const s = this.screenPoint(num(item.attrs.ath), num(item.attrs.atv), w, h);
      if (!s) continue;
      const size = num(item.attrs.size, 0.8);
      g.globalAlpha = 1;
      flarePlacements(set, s, w, h, size).forEach((p, i) => {
        if (p.d < 0.5) return;
        g.drawImage(this.sprite(set, i, img), p.x - p.d / 2, p.y - p.d / 2, p.d, p.d);
        this.drawn++;
      });
      // Blinding: strongest with the source at the centre, falling off towards the corners.
      const r = Math.min(1, Math.hypot(s.x - w / 2, s.y - h / 2) / Math.hypot(w / 2, h / 2));
      const blind = Math.max(0, Math.min(1, num(item.attrs.blind, 0.6) * (1 - r) ** Math.max(0, num(item.attrs.blindcurve, 4))));
      if (blind > 0.002) {
        g.globalAlpha = blind;
        g.fillStyle = '#fff';
        g.fillRect(0, 0, w, h);
        g.globalAlpha = 1;
      }
    }
  }
}
