// Sounds of a tour, by name: played from a URL a number of times (0 = endlessly), paused, resumed
// and stopped. Browsers refuse to start sound before the visitor has touched the page; such a
// sound waits and starts with the first click, touch or key.
import { num } from './model.js';

export class Sounds {
  constructor(viewer) {
    this.v = viewer;
    this.items = new Map();
    this.serial = 0;
    const unlock = () => this.retryWaiting();
    for (const type of ['pointerdown', 'touchend', 'keydown']) document.addEventListener(type, unlock, true);
  }

  play(name, url, loops) {
    const key = (name || `sound${++this.serial}`).toLowerCase();
    if (!url) {
      this.resume(key);
      return;
    }
    this.stop(key);
    const audio = new Audio(this.v.resolve(url));
    const sound = { name: key, audio, left: Math.max(0, Math.trunc(num(loops, 1))), waiting: false };
    audio.loop = sound.left === 0;
    audio.addEventListener('ended', () => {
      if (sound.left > 1) {
        sound.left--;
        audio.currentTime = 0;
        this.start(sound);
      }
    });
    audio.addEventListener('error', () => {
      if (this.items.get(key) === sound) console.warn(`spheon: sound "${key}" could not be loaded from ${audio.src}`);
    });
    this.items.set(key, sound);
    this.start(sound);
  }

  start(sound) {
    sound.waiting = false;
    const p = sound.audio.play();
    p?.catch?.((err) => {
      if (err?.name === 'NotAllowedError' && this.items.get(sound.name) === sound) sound.waiting = true;
    });
  }

  retryWaiting() {
    for (const sound of this.items.values()) if (sound.waiting) this.start(sound);
  }

  find(name) {
    return this.items.get(String(name ?? '').toLowerCase());
  }

  pause(name) {
    const s = this.find(name);
    if (!s) return;
    s.waiting = false;
    s.audio.pause();
  }

  resume(name) {
    const s = this.find(name);
    if (s && s.audio.paused) this.start(s);
  }

  toggle(name) {
    const s = this.find(name);
    if (!s) return;
    if (s.audio.paused && !s.waiting) this.start(s);
    else this.pause(name);
  }

  stop(name) {
    const s = this.find(name);
    if (!s) return;
    s.audio.pause();
    s.audio.removeAttribute('src');
    this.items.delete(s.name);
  }

  stopAll() {
    for (const key of [...this.items.keys()]) this.stop(key);
  }

  /** "true" while the named sound plays (or waits for the visitor to allow it). */
  playing(name) {
    const s = this.find(name);
    return !!s && (s.waiting || !s.audio.paused);
  }
}
