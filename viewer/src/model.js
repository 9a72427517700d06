// The viewer's element model: named items (hotspots, layers, lens flares, scenes) with their
// attributes, and lookup of variable paths such as "hotspot[hs1].point[0].ath". Names and
// attributes are case-insensitive, as in the documents the editors write.

export class Item {
  constructor(kind, attrs = {}, origin = 'tour') {
    this.kind = kind;
    this.attrs = { ...attrs };
    this.points = [];
    this.origin = origin;
    this.children = [];
  }

  get name() {
    return this.attrs.name ?? '';
  }

  get(key) {
    return this.attrs[key.toLowerCase()];
  }

  set(key, value) {
    this.attrs[key.toLowerCase()] = value === undefined || value === null ? '' : String(value);
  }

  keep() {
    return /^true$/i.test(this.attrs.keep ?? '');
  }
}

export class NamedList {
  constructor(kind) {
    this.kind = kind;
    this.items = [];
  }

  /** Item by name (case-insensitive) or by numeric index. */
  find(key) {
    const k = String(key ?? '').trim();
    if (/^\d+$/.test(k)) {
      const byName = this.items.find((i) => i.name.toLowerCase() === k.toLowerCase());
      return byName ?? this.items[Number(k)];
    }
    const lower = k.toLowerCase();
    return this.items.find((i) => i.name.toLowerCase() === lower);
  }

  add(item) {
    const old = item.name ? this.find(item.name) : null;
    if (old && !/^\d+$/.test(item.name)) {
      // A second element of the same name replaces the first, as a later definition wins.
      this.items[this.items.indexOf(old)] = item;
      return old;
    }
    this.items.push(item);
    return null;
  }

  remove(item) {
    const i = this.items.indexOf(item);
    if (i >= 0) this.items.splice(i, 1);
  }

  get count() {
    return this.items.length;
  }
}

/** Splits a value list "a=1&b=2" (loadpano variables) into pairs. */
export function parseVars(text) {
  const out = [];
  for (const part of String(text ?? '').split('&')) {
    const eq = part.indexOf('=');
    if (eq > 0) out.push([part.slice(0, eq).trim(), part.slice(eq + 1)]);
  }
  return out;
}

/** Colour "0xRRGGBB", "#RRGGBB", "0xAARRGGBB" or a CSS name, with an alpha, as CSS rgba(). */
export function cssColor(value, alpha = 1) {
  const s = String(value ?? '').trim();
  const m = /^(?:0x|#)([0-9a-f]{6}|[0-9a-f]{8}|[0-9a-f]{3})$/i.exec(s);
  const a = Math.max(0, Math.min(1, Number.isFinite(alpha) ? alpha : 1));
  if (!m) return s || `rgba(255,255,255,${a})`;
  let hex = m[1];
  if (hex.length === 3) hex = hex.split('').map((c) => c + c).join('');
  if (hex.length === 8) hex = hex.slice(2);
  const n = parseInt(hex, 16);
  return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${a})`;
}

export const num = (v, def = 0) => {
  const n = parseFloat(v);
  return Number.isFinite(n) ? n : def;
};

export const bool = (v, def = false) => {
  if (v === undefined || v === null || String(v).trim() === '') return def;
  return /^(true|1|yes|on)$/i.test(String(v).trim());
};
