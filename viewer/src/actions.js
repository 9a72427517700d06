// Parser of the viewer's action language: "name(arg, arg, ...); other(...)".
// Arguments keep whether they were quoted; nested parentheses, quotes and brackets stay inside
// their argument, so "if(a == 1, set(b,2); set(c,3))" is one call with two arguments.

/** Replaces %0 (action name) and %1..%9 (arguments) as plain text, before parsing. */
export function substituteArgs(code, name, args) {
  return String(code).replace(/%([0-9])/g, (m, d) => {
    const i = Number(d);
    if (i === 0) return name;
    return i <= args.length ? String(args[i - 1]) : m;
  });
}

/**
 * Splits action code into calls: [{ name, args: [{ text, quoted }], raw }].
 * Comments "<!-- ... -->" anywhere between calls, and "//" up to the next ";" at a call's start,
 * are skipped. Malformed text never throws: an unclosed call takes the rest of the text.
 */
export function parseActions(code) {
  const src = String(code ?? '');
  const calls = [];
  let i = 0;
  const n = src.length;
  while (i < n) {
    const ch = src[i];
    if (/\s|;/.test(ch)) { i++; continue; }
    if (src.startsWith('<!--', i)) {
      const end = src.indexOf('-->', i + 4);
      i = end < 0 ? n : end + 3;
      continue;
    }
    if (src.startsWith('//', i)) {
      const end = src.indexOf(';', i);
      i = end < 0 ? n : end + 1;
      continue;
    }
    const start = i;
    // The call name runs to "(" or ";"; it may hold dots and brackets: hotspot[a].loadstyle(x).
    let depth = 0;
    while (i < n) {
      const c = src[i];
      if (c === '[') depth++;
      else if (c === ']') depth = Math.max(0, depth - 1);
      else if (depth === 0 && (c === '(' || c === ';')) break;
      i++;
    }
    const name = src.slice(start, i).trim();
    let args = [];
    if (src[i] === '(') {
      const [list, end] = splitArgs(src, i + 1);
      args = list;
      i = end;
    }
    if (name) calls.push({ name, args, raw: src.slice(start, i).trim() });
  }
  return calls;
}

// Reads arguments from `pos` (just after "(") to the matching ")"; returns [args, index after ")"].
// A quote that opens an argument makes it a literal string; quotes inside nested parentheses stay
// in the text, so a nested call keeps its own literals for when it runs.
function splitArgs(src, pos) {
  const args = [];
  let cur = '';
  let sawQuote = false;
  let closed = false;
  let depth = 0;
  let quote = null;
  let i = pos;
  const push = () => {
    args.push(sawQuote ? { text: cur, quoted: true } : { text: cur.trim(), quoted: false });
    cur = '';
    sawQuote = false;
    closed = false;
  };
  for (; i < src.length; i++) {
    const c = src[i];
    if (quote) {
      if (c === quote) {
        quote = null;
        if (depth > 0) cur += c;
        else closed = true;
      } else cur += c;
      continue;
    }
    if (c === '"' || c === "'") {
      if (depth > 0) { quote = c; cur += c; continue; }
      if (!sawQuote && cur.trim() === '') { quote = c; cur = ''; sawQuote = true; continue; }
    }
    if (c === ')' && depth === 0) { i++; break; }
    if (c === ',' && depth === 0) { push(); continue; }
    if (closed && /\s/.test(c)) continue;
    if (closed) { sawQuote = false; closed = false; }
    if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth = Math.max(0, depth - 1);
    cur += c;
  }
  if (cur.trim() !== '' || sawQuote || args.length > 0) push();
  return [args, i];
}

/** Splits "name[index].rest" paths into parts: "hotspot[a b].point[0].ath" -> ["hotspot", "[a b]"...]. */
export function splitPath(path) {
  const parts = [];
  const src = String(path ?? '').trim();
  let i = 0;
  let cur = '';
  while (i < src.length) {
    const c = src[i];
    if (c === '.') { if (cur) parts.push({ name: cur }); cur = ''; i++; continue; }
    if (c === '[') {
      const end = src.indexOf(']', i);
      const key = src.slice(i + 1, end < 0 ? src.length : end);
      if (cur) parts.push({ name: cur });
      cur = '';
      parts.push({ index: key.trim() });
      i = end < 0 ? src.length : end + 1;
      continue;
    }
    cur += c;
    i++;
  }
  if (cur) parts.push({ name: cur });
  return parts;
}
