// The user's controls of the `control` element: which inputs work (`usercontrol`: all, keyb,
// mouse, off), how the mouse turns the view (`mousetype`: moveto, drag2d, drag2dsmooth, drag3d)
// and touch (`touchtype`), the wheel's zoom step (`mousefovchange`), and the keys that turn and
// zoom (`keycodesleft` ... `keycodesout`, `keybinvert`). With moveto the view turns while a button
// is held, the faster the further the pointer is from where it was pressed (`mousespeed`, reached
// by `mouseaccelerate`, slowing down by `mousefriction` after release). A flat picture is dragged.
import { bool, num } from './model.js';

const KEY_NAMES = { 33: 'PageUp', 34: 'PageDown', 37: 'ArrowLeft', 38: 'ArrowUp', 39: 'ArrowRight', 40: 'ArrowDown', 107: '+', 109: '-', 187: '+', 189: '-', 32: ' ' };

/** The key name of a decimal key code as KeyboardEvent.key gives it; null when unknown. */
export function keyName(code) {
  const c = Math.trunc(num(code, -1));
  if (KEY_NAMES[c]) return KEY_NAMES[c];
  if ((c >= 65 && c <= 90) || (c >= 48 && c <= 57)) return String.fromCharCode(c).toLowerCase();
  return null;
}

function codes(text, fallback) {
  const s = String(text ?? '').trim();
  return (s === '' ? fallback : s).split(/[,|\s]+/).filter(Boolean);
}

export class Controls {
  constructor(viewer) {
    this.v = viewer;
    this.drag = null; // moveto: { x, y } where the button went down
    this.vel = { h: 0, v: 0 }; // moveto speed, degrees per second
    this.signature = '';
    const box = viewer.box;
    // Pointer events come before the mouse and touch events the renderer listens to, so the
    // renderer's own dragging can be switched per pointer here.
    box.addEventListener('pointerdown', (e) => this.down(e), true);
    window.addEventListener('pointermove', (e) => this.move(e), true);
    window.addEventListener('pointerup', () => { this.drag = null; }, true);
    viewer.psv.addEventListener('before-render', (e) => this.step(e.elapsed));
  }

  settings() {
    const a = this.v.elements.get('control')?.attrs ?? {};
    return {
      usercontrol: String(a.usercontrol || 'all').toLowerCase(),
      mousetype: String(a.mousetype || 'moveto').toLowerCase(),
      touchtype: String(a.touchtype || 'drag2d').toLowerCase(),
      mousespeed: num(a.mousespeed, 10),
      mouseaccelerate: num(a.mouseaccelerate, 1),
      mousefriction: num(a.mousefriction, 0.8),
      mousefovchange: num(a.mousefovchange, 1),
      keybinvert: bool(a.keybinvert, false),
      keys: {
        left: codes(a.keycodesleft, '37'), right: codes(a.keycodesright, '39'),
        up: codes(a.keycodesup, '38'), down: codes(a.keycodesdown, '40'),
        in: codes(a.keycodesin, '33,107,187'), out: codes(a.keycodesout, '34,109,189'),
      },
    };
  }

  mouseAllowed(s) {
    return s.usercontrol === 'all' || s.usercontrol === 'mouse';
  }

  /** Puts the settings into the renderer; cheap when nothing changed. */
  apply() {
    const s = this.settings();
    const sig = JSON.stringify(s);
    if (sig === this.signature) return s;
    this.signature = sig;
    const psv = this.v.psv;
    psv.config.mousewheel = this.mouseAllowed(s);
    psv.config.zoomSpeed = Math.max(0, s.mousefovchange);
    const keyb = s.usercontrol === 'all' || s.usercontrol === 'keyb';
    if (keyb) psv.startKeyboardControl();
    else psv.stopKeyboardControl();
    const actions = {};
    const bind = (list, action) => {
      for (const c of list) {
        const k = keyName(c);
        if (k) actions[k] = action;
      }
    };
    bind(s.keys.left, 'ROTATE_LEFT');
    bind(s.keys.right, 'ROTATE_RIGHT');
    bind(s.keys.up, s.keybinvert ? 'ROTATE_DOWN' : 'ROTATE_UP');
    bind(s.keys.down, s.keybinvert ? 'ROTATE_UP' : 'ROTATE_DOWN');
    bind(s.keys.in, 'ZOOM_IN');
    bind(s.keys.out, 'ZOOM_OUT');
    psv.config.keyboardActions = actions;
    return s;
  }

  down(e) {
    // Presses on layers, buttons and editing handles over the panorama do not turn it.
    if (!this.v.panoElement.contains(e.target)) {
      this.drag = null;
      return;
    }
    const s = this.apply();
    const psv = this.v.psv;
    const touch = e.pointerType !== 'mouse';
    const type = touch ? s.touchtype : s.mousetype;
    const moveto = type === 'moveto' && !this.v.view.flat;
    // The renderer drags unless the view turns by holding (moveto) or the mouse is switched off.
    psv.config.mousemove = this.mouseAllowed(s) && !moveto;
    this.v.view.setInertia(type !== 'drag2d');
    this.drag = moveto && this.mouseAllowed(s) && e.button === 0 ? { x: e.clientX, y: e.clientY, nx: e.clientX, ny: e.clientY } : null;
  }

  move(e) {
    if (!this.drag) return;
    this.drag.nx = e.clientX;
    this.drag.ny = e.clientY;
  }

  step(elapsedMs) {
    const dt = Math.min(Math.max(elapsedMs, 0), 100) / 1000;
    if (dt === 0 || !this.v.psv.state.ready) return;
    const s = this.settings();
    const view = this.v.view;
    if (this.drag) {
      const { width, height } = this.v.psv.state.size;
      // At the edge of the view the speed is mousespeed x 6 degrees per second.
      const top = Math.max(0, s.mousespeed) * 6;
      const target = {
        h: (top * (this.drag.nx - this.drag.x)) / Math.max(1, width / 2),
        v: (top * (this.drag.ny - this.drag.y)) / Math.max(1, height / 2),
      };
      const k = Math.min(1, Math.max(0.05, Math.abs(s.mouseaccelerate)) * dt * 5);
      this.vel.h += (target.h - this.vel.h) * k;
      this.vel.v += (target.v - this.vel.v) * k;
    } else {
      const keep = Math.pow(Math.min(Math.max(s.mousefriction, 0), 0.999), dt * 60);
      this.vel.h *= keep;
      this.vel.v *= keep;
      if (Math.abs(this.vel.h) < 0.01 && Math.abs(this.vel.v) < 0.01) {
        this.vel.h = 0;
        this.vel.v = 0;
        return;
      }
    }
    if (this.vel.h === 0 && this.vel.v === 0) return;
    view.rotate(view.current('hlookat') + this.vel.h * dt, view.current('vlookat') + this.vel.v * dt);
  }
}
