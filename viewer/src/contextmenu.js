// The viewer's own context menu (right click, or a long touch): the `item` children of the
// `contextmenu` element with their `caption` and `onclick`, then, when `fullscreen` is not false,
// the item that enters or leaves full screen (`enterfs` / `exitfs` texts), and with `versioninfo`
// the viewer's name and version. A click on an item closes the menu and runs its action.
import { bool } from './model.js';

export class ContextMenu {
  constructor(viewer) {
    this.v = viewer;
    this.el = document.createElement('div');
    this.el.className = 'spheon-menu';
    this.el.addEventListener('pointerdown', (e) => e.stopPropagation());
    this.el.addEventListener('contextmenu', (e) => e.preventDefault());
    viewer.box.appendChild(this.el);
    viewer.box.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.open(e.clientX, e.clientY);
    });
    const close = (e) => {
      if (!this.el.contains(e.target)) this.close();
    };
    window.addEventListener('pointerdown', close, true);
    window.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') this.close();
    }, true);
  }

  /** The entries to show: { caption, run } or { caption } for a line that does nothing. */
  entries() {
    const menu = this.v.elements.get('contextmenu');
    const a = menu?.attrs ?? {};
    const out = [];
    for (const item of menu?.menuItems ?? []) {
      const caption = item.caption ?? '';
      if (!caption) continue;
      out.push({ caption, run: () => this.v.runActions(item.onclick ?? '') });
    }
    if (bool(a.fullscreen, true) && this.v.fullscreenSupported()) {
      const inside = this.v.isFullscreen();
      out.push({
        caption: inside ? a.exitfs || 'Exit Fullscreen' : a.enterfs || 'Fullscreen',
        run: () => this.v.setFullscreen(!inside),
        separator: out.length > 0,
      });
    }
    if (bool(a.versioninfo, true)) out.push({ caption: `spheon viewer ${this.v.version()}`, separator: out.length > 0 });
    return out;
  }

  open(clientX, clientY) {
    const entries = this.entries();
    this.el.replaceChildren();
    if (!entries.length) return;
    for (const entry of entries) {
      const row = document.createElement('div');
      row.className = entry.run ? 'spheon-menu-item' : 'spheon-menu-info';
      if (entry.separator) row.classList.add('spheon-menu-separated');
      row.textContent = entry.caption;
      if (entry.run) {
        row.addEventListener('click', (e) => {
          e.stopPropagation();
          this.close();
          entry.run();
        });
      }
      this.el.appendChild(row);
    }
    const box = this.v.box.getBoundingClientRect();
    this.el.style.display = 'block';
    // Inside the viewer, also near its right and bottom edges.
    const x = Math.min(clientX - box.left, box.width - this.el.offsetWidth - 2);
    const y = Math.min(clientY - box.top, box.height - this.el.offsetHeight - 2);
    this.el.style.left = `${Math.max(0, x)}px`;
    this.el.style.top = `${Math.max(0, y)}px`;
  }

  close() {
    this.el.style.display = 'none';
  }

  get visible() {
    return this.el.style.display === 'block';
  }
}
