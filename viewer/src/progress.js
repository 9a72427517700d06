// The loading indicator of the `progress` element while a panorama's images load: `showload`
// "bar()" (or "auto") draws a bar at the bottom that fills as the tiles in view arrive, `showwait`
// "loopings()" (or "auto") a turning ring in the middle while nothing is shown yet; "none" (the
// default) shows neither. Both go once the view is sharp.
export class Progress {
  constructor(viewer) {
    this.v = viewer;
    this.el = document.createElement('div');
    this.el.className = 'spheon-progress';
    this.bar = document.createElement('div');
    this.bar.className = 'spheon-progress-bar';
    this.el.appendChild(this.bar);
    this.wait = document.createElement('div');
    this.wait.className = 'spheon-progress-wait';
    viewer.box.appendChild(this.el);
    viewer.box.appendChild(this.wait);
    this.loading = false;
    this.previewShown = false;
    this.peak = 0;
    viewer.psv.addEventListener('before-render', () => this.update());
  }

  settings() {
    const a = this.v.elements.get('progress')?.attrs ?? {};
    const word = (x) => String(x ?? 'none').trim().toLowerCase();
    const load = word(a.showload);
    const wait = word(a.showwait);
    return { bar: load.startsWith('bar') || load === 'auto', wait: wait.startsWith('loopings') || wait === 'auto' };
  }

  /** A panorama starts loading. */
  start() {
    this.loading = true;
    this.previewShown = false;
    this.peak = 0;
    this.update();
  }

  preview() {
    this.previewShown = true;
  }

  /** The view is sharp (or the load failed). */
  finish() {
    this.loading = false;
    this.update();
  }

  /** Fraction of the wanted tiles that have arrived, 0 to 1. */
  fraction() {
    const info = this.v.adapter.info();
    const open = (info.loading ?? 0) + (info.queued ?? 0);
    this.peak = Math.max(this.peak, open);
    return this.peak === 0 ? (this.previewShown ? 1 : 0) : 1 - open / this.peak;
  }

  update() {
    const s = this.settings();
    const showBar = this.loading && s.bar;
    const showWait = this.loading && s.wait && !this.previewShown;
    this.el.style.display = showBar ? 'block' : 'none';
    this.wait.style.display = showWait ? 'block' : 'none';
    if (showBar) this.bar.style.width = `${Math.round(Math.max(0.02, this.fraction()) * 100)}%`;
  }
}
