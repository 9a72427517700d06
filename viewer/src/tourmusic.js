// The tour's background sound, the `tourmusic` element: `Url` played at `Volume` (0 to 1) when
// `Enabled` is not off, `Loops` times in all (0 for ever), then `OnComplete` runs. Browsers let a
// page start sound only after the user's first click, touch or key, so it starts then; a change
// of the element (an action, the bridge) takes effect at once once sound may play.
import { bool, num } from './model.js';

export class TourMusic {
  constructor(viewer) {
    this.v = viewer;
    this.audio = null;
    this.url = '';
    this.played = 0;
    this.allowed = false;
    const first = () => {
      this.allowed = true;
      this.update();
    };
    for (const type of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(type, first, { capture: true, once: true });
  }

  settings() {
    const a = this.v.elements.get('tourmusic')?.attrs ?? {};
    const enabled = a.enabled === undefined || a.enabled === '' ? true : bool(a.enabled, true);
    return {
      enabled,
      url: a.url ? this.v.resolve(a.url) : '',
      volume: Math.max(0, Math.min(1, num(a.volume, 1))),
      loops: Math.max(0, Math.trunc(num(a.loops, 0))),
      oncomplete: a.oncomplete ?? '',
    };
  }

  /** Starts, changes or stops the sound as the element says now. */
  update() {
    const s = this.settings();
    if (!s.enabled || !s.url) {
      this.stop();
      return;
    }
    if (!this.allowed) return;
    if (!this.audio || this.url !== s.url) {
      this.stop();
      this.audio = new Audio(s.url);
      this.audio.className = 'spheon-tourmusic';
      this.url = s.url;
      this.played = 0;
      this.audio.addEventListener('ended', () => this.ended());
      this.audio.addEventListener('error', () => console.warn(`spheon: tourmusic ${s.url} could not be played`));
    }
    this.audio.volume = s.volume;
    if (this.audio.paused && !this.done) this.audio.play().catch((err) => console.warn(`spheon: tourmusic: ${err.message}`));
  }

  ended() {
    const s = this.settings();
    this.played++;
    if (s.loops === 0 || this.played < s.loops) {
      this.audio.currentTime = 0;
      this.audio.play().catch(() => undefined);
      return;
    }
    this.done = true;
    if (s.oncomplete) this.v.runActions(s.oncomplete);
  }

  stop() {
    if (this.audio) {
      this.audio.pause();
      this.audio.removeAttribute('src');
      this.audio.load();
    }
    this.audio = null;
    this.url = '';
    this.done = false;
  }
}
