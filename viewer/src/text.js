// The short text of showtext over the panorama; text styles are not applied. Shown by a hotspot
// the pointer is over (its onhover), it stands above the pointer and goes when the pointer leaves.
const SHOW_MS = 2500;

export class TextBox {
  constructor(box) {
    this.el = document.createElement('div');
    this.el.className = 'spheon-text';
    box.appendChild(this.el);
    this.pointer = null;
    this.owner = null;
    // pointerover comes before the mouseenter that starts a hotspot's onhover.
    const track = (e) => {
      const r = box.getBoundingClientRect();
      this.pointer = { x: e.clientX - r.left, y: e.clientY - r.top };
    };
    box.addEventListener('pointermove', track, true);
    box.addEventListener('pointerover', track, true);
  }

  /** Shows text for a while; atPointer puts it above the pointer. owner: the item that showed it. */
  show(text, owner, atPointer) {
    const el = this.el;
    el.textContent = text;
    el.style.display = text ? 'block' : 'none';
    const here = !!(atPointer && this.pointer);
    el.classList.toggle('spheon-text-at-pointer', here);
    el.style.left = here ? `${this.pointer.x}px` : '';
    el.style.top = here ? `${this.pointer.y}px` : '';
    this.owner = owner;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => { el.style.display = 'none'; }, SHOW_MS);
  }

  /** Hides the text when the given item showed it. */
  hide(owner) {
    if (!owner || this.owner !== owner) return;
    clearTimeout(this.timer);
    this.el.style.display = 'none';
    this.owner = null;
  }
}
