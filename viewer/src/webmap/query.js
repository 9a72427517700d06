// The web map page's query: "?key=<map key>&&lon=<longitude>&&lat=<latitude>", optionally
// "&&tiles=<URL-encoded tile template>" and "&&provider=<map provider>". The application joins
// the parts with doubled ampersands, so empty parts between separators are skipped.

/** Splits a query string ("?a=1&&b=2") into a map of lower-case names to decoded values. */
export function readQuery(search) {
  const out = new Map();
  for (const part of String(search ?? '').replace(/^\?/, '').split('&')) {
    if (!part) continue;
    const eq = part.indexOf('=');
    const name = (eq < 0 ? part : part.slice(0, eq)).trim().toLowerCase();
    if (!name) continue;
    const raw = eq < 0 ? '' : part.slice(eq + 1);
    let value;
    try {
      value = decodeURIComponent(raw.replace(/\+/g, ' '));
    } catch {
      value = raw; // a stray "%" is kept as written
    }
    // The first occurrence wins: the application writes each name once, at the front.
    if (!out.has(name)) out.set(name, value);
  }
  return out;
}

// A coordinate in decimal degrees within [-limit, limit], else null. Only a whole number text
// counts: "12abc" is as unusable as "abc".
function degrees(text, limit) {
  const s = String(text ?? '').trim();
  if (!s) return null;
  const n = Number(s);
  return Number.isFinite(n) && Math.abs(n) <= limit ? n : null;
}

/**
 * What the page shows: { lon, lat, given, key, tiles, provider }. A longitude or latitude that is
 * missing or unusable puts both at 0 with given = false (the page then shows the whole world).
 */
export function mapOptions(search) {
  const q = readQuery(search);
  const lon = degrees(q.get('lon') ?? q.get('lng'), 180);
  const lat = degrees(q.get('lat'), 90);
  const given = lon !== null && lat !== null && !(lon === 0 && lat === 0);
  return {
    lon: given ? lon : 0,
    lat: given ? lat : 0,
    given,
    key: q.get('key') ?? '',
    tiles: (q.get('tiles') ?? '').trim(),
    provider: q.get('provider') ?? '',
  };
}

/**
 * Tile template to use: the given one when it names {z}, {x} and {y} and is a web, file or
 * relative URL, else ''.
 */
export function usableTemplate(template) {
  const t = String(template ?? '').trim();
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(t);
  if (scheme && !/^(https?|file)$/i.test(scheme[1])) return '';
  if (!/\{z\}/.test(t) || !/\{x\}/.test(t) || !/\{-?y\}/.test(t)) return '';
  // Only the placeholders the map fills in: an unknown one would fail every tile.
  const unknown = (t.match(/\{[^}]*\}/g) ?? []).filter((p) => !/^\{(s|z|x|y|-y|r|key)\}$/.test(p));
  return unknown.length ? '' : t;
}

/** Text of a coordinate as the page answers it: at most six decimals, no trailing zeros. */
export function coordText(value) {
  const n = Math.round(Number(value) * 1e6) / 1e6;
  return Number.isFinite(n) ? String(n === 0 ? 0 : n) : '';
}
