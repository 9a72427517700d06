// URL helpers: path placeholders of viewer documents and the tile-name placeholders of pyramids.

const PATH_PLACEHOLDER = /%(FIRSTXML|SWFPATH|CURRENTXML|HTMLPATH|VIEWERPATH)%/gi;
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** Folder part of a URL, without the trailing slash. */
export function folderOf(url) {
  const clean = String(url).split(/[?#]/)[0];
  const cut = clean.lastIndexOf('/');
  return cut < 0 ? '.' : clean.slice(0, cut);
}

/**
 * Resolves a URL written in a viewer document.
 * base: folder URL of the document the URL came from (absolute);
 * ctx: { firstxml, swfpath, htmlpath } absolute folder URLs without trailing slash.
 */
export function resolveUrl(url, base, ctx = {}) {
  let text = String(url ?? '').trim().replace(/\\/g, '/');
  if (!text) return '';
  // "/%SWFPATH%/plugins/x.swf": the slash before a folder placeholder is redundant.
  text = text.replace(/^\/(?=%(FIRSTXML|SWFPATH|CURRENTXML|HTMLPATH|VIEWERPATH)%)/i, '');
  text = text.replace(PATH_PLACEHOLDER, (m, name) => {
    switch (name.toUpperCase()) {
      case 'FIRSTXML': return ctx.firstxml ?? base;
      case 'SWFPATH':
      case 'VIEWERPATH': return ctx.swfpath ?? base;
      case 'HTMLPATH': return ctx.htmlpath ?? base;
      default: return base;
    }
  });
  if (SCHEME.test(text) || text.startsWith('//')) return new URL(text).href;
  const folder = base.endsWith('/') ? base : base + '/';
  return new URL(text, folder).href;
}

/**
 * Expands the placeholders of one tile URL.
 * %s side letter; %l level number; %f frame number (objects: one picture per frame);
 * %v %y %r row; %h %x %u %c column (1 = baseindex);
 * each "0" between "%" and the letter adds one digit of zero padding.
 * Anything else after "%" (escapes such as %20 or %5B) is kept as written.
 */
export function expandTileUrl(pattern, { side = '', level = 0, frame = 1, col = 0, row = 0, baseindex = 1 } = {}) {
  let out = '';
  for (let i = 0; i < pattern.length; i++) {
    const ch = pattern[i];
    if (ch !== '%') { out += ch; continue; }
    let j = i + 1;
    let zeros = 0;
    while (pattern[j] === '0') { zeros++; j++; }
    const letter = pattern[j];
    let value = null;
    switch (letter) {
      case 's': case 'S': value = zeros === 0 ? side : null; break;
      case 'l': case 'L': value = level; break;
      case 'f': case 'F': value = frame; break;
      case 'v': case 'V': case 'y': case 'r': value = baseindex + row; break;
      case 'h': case 'H': case 'x': case 'u': case 'c': value = baseindex + col; break;
      default: value = null;
    }
    if (value === null) { out += ch; continue; }
    out += typeof value === 'number' ? String(value).padStart(zeros + 1, '0') : value;
    i = j;
  }
  return out;
}
