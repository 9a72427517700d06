// Background music: the tour's `tourmusic` element and the current scene's `scenemusic`. `Url` is
// played at `Volume` (0 to 1) when `Enabled` is on (the tour's is on unless switched off, a
// scene's only when switched on), `Loops` times in all (0 for ever), then `OnComplete` runs.
// Browsers let a page start sound only after the user's first click, touch or key, so it starts
// then; a change of the element (an action, the bridge) takes effect at once once sound may play.
// While the scene plays music of its own the tour's waits, paused where it was, and goes on once
// the scene's has played its loops, cannot be loaded or another scene without music shows.
import { bool, num } from './model.js';

export class Music {
  /**
   * tag: the element read; enabledByDefault: whether a missing Enabled plays; held(): true while
   * this music has to wait for another.
   */
  constructor(viewer, tag, { enabledByDefault, held = () => false }) {
    this.v = viewer;
    this.tag = tag;
    this.enabledByDefault = enabledByDefault;
    this.held = held;
    this.audio = null;
    this.url = '';
    this.element = null;
    this.played = 0;
    this.done = false;
    this.failed = false;
    this.allowed = false;
    const first = () => {
      this.allowed = true;
      this.update();
    };
    for (const type of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(type, first, { capture: true, once: true });
  }

  settings() {
    const el = this.v.elements.get(this.tag);
    const a = el?.attrs ?? {};
    return {
      element: el ?? null,
      enabled: bool(a.enabled, this.enabledByDefault),
      url: a.url ? this.v.resolve(a.url, el.base) : '',
      volume: Math.max(0, Math.min(1, num(a.volume, 1))),
      loops: Math.max(0, Math.trunc(num(a.loops, 0))),
      oncomplete: a.oncomplete ?? '',
    };
  }

  /** True while this music plays or waits to: on, loadable and its loops not yet played. */
  active() {
    const s = this.settings();
    return s.enabled && !!s.url && !this.done && !(this.failed && this.url === s.url);
  }

  /** Starts, changes, pauses or stops the sound as the element says now. */
  update() {
    const s = this.settings();
    if (!s.enabled || !s.url) {
      this.stop();
      return;
    }
    // Another element (the next scene's) plays its loops afresh, the same file going on.
    if (s.element !== this.element) {
      this.element = s.element;
      this.played = 0;
      this.done = false;
    }
    if (!this.allowed) return;
    if (!this.audio || this.url !== s.url) {
      this.stop();
      this.element = s.element;
      this.audio = new Audio(s.url);
      this.audio.className = `spheon-${this.tag}`;
      this.url = s.url;
      this.audio.addEventListener('ended', () => this.ended());
      const audio = this.audio;
      this.failed = false;
      audio.addEventListener('error', () => {
        if (this.audio !== audio) return;
        console.warn(`spheon: ${this.tag} ${s.url} could not be played`);
        this.failed = true;
        this.v.musicChanged();
      });
    }
    this.audio.volume = s.volume;
    if (this.held()) {
      this.audio.pause();
      return;
    }
    if (this.audio.paused && !this.done) this.audio.play().catch((err) => console.warn(`spheon: ${this.tag}: ${err.message}`));
  }

  ended() {
    const s = this.settings();
    this.played++;
    if (s.loops === 0 || this.played < s.loops) {
      this.audio.currentTime = 0;
      if (!this.held()) this.audio.play().catch(() => undefined);
      return;
    }
    this.done = true;
    if (s.oncomplete) this.v.runActions(s.oncomplete);
    this.v.musicChanged();
  }

  stop() {
    if (this.audio) {
      this.audio.pause();
      this.audio.removeAttribute('src');
      this.audio.load();
    }
    this.audio = null;
    this.url = '';
    this.element = null;
    this.played = 0;
    this.done = false;
    this.failed = false;
  }
}
