// The editing mode of the placement page, switched on by a layer named "editor" whose url is
// "editor.swf": the hotspot copy "ide" turns about its three axes and scales (sliders and keys),
// and a polygon "hs1" is drawn on the panorama (a click adds a point, a point is dragged to move
// it, a right click or Delete removes it). The page reads the results with ORB_GetValue.
import { num } from './model.js';

const DEG = Math.PI / 180;
const POLY_TYPES = /^(ploygonal|polygonal|polygon)$/i;
// Keys that change the copy, each a [attribute, step]; Shift makes the step ten times larger.
const KEYS = {
  q: ['rx', 1], a: ['rx', -1], w: ['ry', 1], s: ['ry', -1], e: ['rz', 1], d: ['rz', -1], r: ['scale', 0.05],
  f: ['scale', -0.05],
};
const SLIDERS = [
  { key: 'rx', caption: '绕X轴旋转 (Q/A)', min: -180, max: 180, step: 1 },
  { key: 'ry', caption: '绕Y轴旋转 (W/S)', min: -180, max: 180, step: 1 },
  { key: 'rz', caption: '绕Z轴旋转 (E/D)', min: -180, max: 180, step: 1 },
  { key: 'scale', caption: '缩放 (R/F)', min: 0.05, max: 5, step: 0.05 },
];

const round = (v, digits = 2) => String(Math.round(v * 10 ** digits) / 10 ** digits);

/** True when the loaded document asks for the editing mode. */
export function wantsEditor(layers) {
  return layers.items.some((l) => l.name.toLowerCase() === 'editor' && /(^|[\\/])editor\.swf$/i.test(l.attrs.url ?? ''));
}

// A grey 16:9 picture with a play sign, shown for a copy whose own picture is a player plugin.
function placeholderPicture() {
  const c = document.createElement('canvas');
  c.width = 320;
  c.height = 180;
  const g = c.getContext('2d');
  g.fillStyle = 'rgba(60,60,60,0.85)';
  g.fillRect(0, 0, 320, 180);
  g.strokeStyle = '#fff';
  g.lineWidth = 4;
  g.strokeRect(2, 2, 316, 176);
  g.fillStyle = '#fff';
  g.beginPath();
  g.moveTo(135, 60);
  g.lineTo(195, 90);
  g.lineTo(135, 120);
  g.fill();
  return c.toDataURL('image/png');
}

export class Editor {
  constructor(host) {
    this.host = host;
    this.active = false;
    this.handles = [];
    this.selected = -1;
  }

  /** Starts or stops the mode after a document was applied. */
  update() {
    this.stop();
    if (wantsEditor(this.host.layers)) this.start();
  }

  start() {
    const host = this.host;
    this.active = true;
    this.overlay = document.createElement('div');
    this.overlay.className = 'spheon-editor';
    host.box.appendChild(this.overlay);
    this.listeners = [];
    const listen = (target, type, fn, opts) => {
      target.addEventListener(type, fn, opts);
      this.listeners.push(() => target.removeEventListener(type, fn, opts));
    };
    const ide = host.hotspots.find('ide');
    if (ide && POLY_TYPES.test(ide.attrs.type ?? '')) this.startPolygon(ide, listen);
    else if (ide) this.startCopy(ide, listen);
  }

  stop() {
    if (!this.active) return;
    this.active = false;
    for (const off of this.listeners) off();
    this.overlay.remove();
    this.handles = [];
    this.poly = null;
    this.copy = null;
  }

  // ------------------------------------------------------------ the copy of an image or video hotspot

  startCopy(ide, listen) {
    const host = this.host;
    this.copy = ide;
    for (const k of ['rx', 'ry', 'rz']) if (!ide.attrs[k]) ide.set(k, '0');
    if (!ide.attrs.scale) ide.set('scale', '1');
    ide.set('distorted', 'true');
    const url = ide.attrs.url ?? '';
    if (!url || /\.(swf|js|xml)$/i.test(url.split(/[?#]/)[0])) ide.set('url', placeholderPicture());
    host.itemChanged(ide);

    const panel = document.createElement('div');
    panel.className = 'spheon-editor-panel';
    this.overlay.appendChild(panel);
    this.inputs = {};
    for (const s of SLIDERS) {
      const row = document.createElement('label');
      const caption = document.createElement('span');
      caption.textContent = s.caption;
      const range = document.createElement('input');
      Object.assign(range, { type: 'range', min: s.min, max: s.max, step: s.step });
      range.dataset.key = s.key;
      const value = document.createElement('input');
      Object.assign(value, { type: 'number', step: s.step });
      value.dataset.key = s.key;
      for (const input of [range, value]) {
        input.addEventListener('input', () => {
          if (input.value !== '' && Number.isFinite(Number(input.value))) this.setCopy(s.key, Number(input.value));
        });
      }
      row.append(caption, range, value);
      panel.appendChild(row);
      this.inputs[s.key] = [range, value];
    }
    // The panel is used with the mouse: turning the panorama starts elsewhere.
    for (const type of ['pointerdown', 'wheel', 'contextmenu']) panel.addEventListener(type, (e) => e.stopPropagation());
    this.syncPanel();
    listen(window, 'keydown', (e) => {
      if (e.target instanceof HTMLInputElement) return;
      const step = KEYS[e.key.toLowerCase()];
      if (!step) return;
      const [key, amount] = step;
      const current = num(this.copy.attrs[key], key === 'scale' ? 1 : 0);
      this.setCopy(key, current + amount * (e.shiftKey ? 10 : 1));
      e.preventDefault();
    });
  }

  setCopy(key, value) {
    let v = value;
    if (key === 'scale') v = Math.max(0.01, v);
    else v = ((((v + 180) % 360) + 360) % 360) - 180; // angles stay within -180..180
    this.copy.set(key, round(v, key === 'scale' ? 3 : 2));
    this.host.itemChanged(this.copy);
    this.syncPanel();
  }

  syncPanel() {
    for (const [key, inputs] of Object.entries(this.inputs)) {
      for (const input of inputs) if (document.activeElement !== input) input.value = this.copy.attrs[key];
    }
  }

  // ------------------------------------------------------------ the polygon hs1

  startPolygon(ide, listen) {
    const host = this.host;
    const poly = host.addItem('hotspot', 'hs1');
    this.poly = poly;
    Object.assign(poly.attrs, {
      type: 'Ploygonal', fillcolor: '0x3399FF', fillalpha: '0.3', bordercolor: '0x3399FF', borderalpha: '1',
      borderwidth: '2', fillcolorhover: '0x3399FF', fillalphahover: '0.3', bordercolorhover: '0x3399FF',
      borderwidthhover: '2', borderalphahover: '1',
      // Clicks inside the polygon add points too.
      enabled: 'false',
    });
    poly.points = ide.points.map((p) => ({ ath: p.ath, atv: p.atv }));
    host.itemChanged(poly);
    const hint = document.createElement('div');
    hint.className = 'spheon-editor-hint';
    hint.textContent = '单击添加顶点，拖动顶点移动，右键单击顶点或按 Delete 删除';
    this.overlay.appendChild(hint);

    listen(host.psv, 'click', (e) => {
      if (e.data.rightclick || !this.poly) return;
      this.poly.points.push(this.pointAt(e.data.yaw, e.data.pitch));
      this.selected = this.poly.points.length - 1;
      this.pointsChanged();
    });
    listen(host.psv, 'render', () => this.placeHandles());
    listen(window, 'keydown', (e) => {
      if (e.key !== 'Delete' && e.key !== 'Backspace') return;
      const i = this.selected >= 0 && this.selected < this.poly.points.length ? this.selected : this.poly.points.length - 1;
      if (i >= 0) this.removePoint(i);
      e.preventDefault();
    });
    this.pointsChanged();
  }

  pointAt(yaw, pitch) {
    let ath = yaw / DEG;
    if (ath > 180) ath -= 360;
    return { ath: round(ath), atv: round(-pitch / DEG) };
  }

  removePoint(i) {
    this.poly.points.splice(i, 1);
    this.selected = Math.min(this.selected, this.poly.points.length - 1);
    this.pointsChanged();
  }

  pointsChanged() {
    this.host.itemChanged(this.poly);
    while (this.handles.length < this.poly.points.length) this.handles.push(this.makeHandle(this.handles.length));
    while (this.handles.length > this.poly.points.length) this.handles.pop().remove();
    this.placeHandles();
  }

  makeHandle(index) {
    const el = document.createElement('div');
    el.className = 'spheon-editor-point';
    el.dataset.index = String(index);
    const i = () => Number(el.dataset.index);
    el.addEventListener('pointerdown', (e) => {
      e.stopPropagation();
      if (e.button !== 0) return;
      this.selected = i();
      el.setPointerCapture(e.pointerId);
      const move = (m) => {
        const box = this.host.psv.container.getBoundingClientRect();
        const s = this.host.psv.dataHelper.viewerCoordsToSphericalCoords({ x: m.clientX - box.left, y: m.clientY - box.top });
        if (!s) return;
        this.poly.points[i()] = this.pointAt(s.yaw, s.pitch);
        this.host.itemChanged(this.poly);
        this.placeHandles();
      };
      const up = () => {
        el.removeEventListener('pointermove', move);
        el.removeEventListener('pointerup', up);
        el.removeEventListener('pointercancel', up);
      };
      el.addEventListener('pointermove', move);
      el.addEventListener('pointerup', up);
      el.addEventListener('pointercancel', up);
    });
    el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      e.stopPropagation();
      this.removePoint(i());
    });
    this.overlay.appendChild(el);
    return el;
  }

  placeHandles() {
    if (!this.poly) return;
    const psv = this.host.psv;
    const dir = psv.dataHelper.sphericalCoordsToVector3({ yaw: 0, pitch: 0 });
    const forward = psv.renderer.camera.getWorldDirection(dir.clone());
    this.handles.forEach((el, i) => {
      const p = this.poly.points[i];
      el.dataset.index = String(i);
      const position = { yaw: num(p.ath) * DEG, pitch: -num(p.atv) * DEG };
      // Points behind the camera have no place on the screen.
      psv.dataHelper.sphericalCoordsToVector3(position, dir);
      const ahead = dir.dot(forward) > 0;
      const xy = psv.dataHelper.sphericalCoordsToViewerCoords(position);
      el.style.display = ahead ? 'block' : 'none';
      el.style.left = `${xy.x}px`;
      el.style.top = `${xy.y}px`;
      el.classList.toggle('selected', i === this.selected);
    });
  }
}
