// Automatic rotation of the `autorotate` element: after `waittime` seconds without the user
// touching the view it turns at up to `speed` degrees per second (reached with `accel` degrees per
// second squared; a negative speed turns left), brings vlookat to `horizon` and, unless `tofov` is
// "off", the fov to `tofov`. Any press, wheel or key stops it and starts the wait again. After one
// whole turn in a panorama the viewer is told once (a tour may then go on to its next scene).
// Settings are read every frame, so a change by an action or the bridge shows at once.
import { bool, num } from './model.js';

export class AutoRotate {
  constructor(viewer) {
    this.v = viewer;
    this.lastInput = performance.now();
    this.pressed = false;
    this.speed = 0; // degrees per second now
    this.turned = 0; // degrees turned in this panorama
    this.reported = false;
    const box = viewer.box;
    const input = () => this.touched();
    box.addEventListener('pointerdown', () => {
      this.pressed = true;
      this.touched();
    }, true);
    window.addEventListener('pointerup', () => {
      this.pressed = false;
      this.touched();
    }, true);
    box.addEventListener('wheel', input, { capture: true, passive: true });
    window.addEventListener('keydown', input, true);
    viewer.psv.addEventListener('before-render', (e) => this.step(e.elapsed));
  }

  touched() {
    this.lastInput = performance.now();
    this.speed = 0;
  }

  /** A new panorama: the turn counts from zero and the wait starts again. */
  reset() {
    this.turned = 0;
    this.reported = false;
    this.touched();
  }

  settings() {
    const a = this.v.elements.get('autorotate')?.attrs ?? {};
    return {
      enabled: bool(a.enabled, false),
      waittime: num(a.waittime, 1.5),
      accel: Math.abs(num(a.accel, 1)),
      speed: num(a.speed, 10),
      horizon: a.horizon === undefined || a.horizon === '' ? null : num(a.horizon, 0),
      tofov: a.tofov === undefined || /^(off|)$/i.test(String(a.tofov).trim()) ? null : num(a.tofov, NaN),
    };
  }

  step(elapsedMs) {
    const s = this.settings();
    const view = this.v.view;
    if (!s.enabled || this.pressed || !this.v.image || view.flat || !this.v.psv.state.ready || elapsedMs <= 0) {
      this.speed = 0;
      return;
    }
    if (performance.now() - this.lastInput < s.waittime * 1000) return;
    const dt = Math.min(elapsedMs, 100) / 1000;
    const dir = Math.sign(s.speed) || 1;
    const top = Math.abs(s.speed);
    this.speed = s.accel > 0 ? Math.min(top, Math.abs(this.speed) + s.accel * dt) : top;
    const turn = this.speed * dt;
    const h = view.current('hlookat') + dir * turn;
    let v = view.current('vlookat');
    if (s.horizon !== null) v += clampStep(s.horizon - v, turn);
    view.rotate(h, v);
    if (s.tofov !== null && Number.isFinite(s.tofov)) {
      const fov = view.current('fov');
      const next = fov + clampStep(s.tofov - fov, turn);
      if (Math.abs(next - fov) > 1e-6) view.set('fov', next);
    }
    this.turned += turn;
    if (this.turned >= 360 && !this.reported) {
      this.reported = true;
      this.v.autorotateDone();
    }
  }
}

// Moves by at most `limit` towards zero distance.
function clampStep(distance, limit) {
  return Math.max(-limit, Math.min(limit, distance));
}
