// Loading viewer documents: bytes over XMLHttpRequest (works from http and, in embedded browsers
// that allow it, from file URLs), text in the encoding of the byte-order mark or the declaration,
// and DOM parsing with a readable message for broken documents.

export class LoadError extends Error {}

/** Fetches a URL as bytes; rejects with a LoadError naming the URL and the reason. */
export function loadBytes(url) {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', url, true);
    xhr.responseType = 'arraybuffer';
    xhr.onload = () => {
      const okStatus = xhr.status === 0 ? xhr.response && xhr.response.byteLength > 0 : xhr.status >= 200 && xhr.status < 300;
      if (okStatus) resolve(xhr.response);
      else reject(new LoadError(`${url} could not be loaded (HTTP ${xhr.status || 'error'})`));
    };
    xhr.onerror = () => reject(new LoadError(`${url} could not be loaded`));
    xhr.send();
  });
}

/** Decodes document bytes: UTF-16 LE/BE or UTF-8 by byte-order mark, else the declared encoding. */
export function decodeText(buffer) {
  const bytes = new Uint8Array(buffer);
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return new TextDecoder('utf-8').decode(bytes.subarray(3));
  // UTF-16 without a mark still starts with "<" and a zero byte.
  if (bytes[0] === 0x3c && bytes[1] === 0) return new TextDecoder('utf-16le').decode(bytes);
  if (bytes[0] === 0 && bytes[1] === 0x3c) return new TextDecoder('utf-16be').decode(bytes);
  const head = String.fromCharCode(...bytes.subarray(0, 200));
  const m = /^<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["']/.exec(head);
  if (m) {
    try {
      return new TextDecoder(m[1].toLowerCase()).decode(bytes);
    } catch { /* unknown label: UTF-8 below */ }
  }
  return new TextDecoder('utf-8').decode(bytes);
}

/** Parses XML text; throws a LoadError with the parser's line and column for broken text. */
export function parseXml(text, url) {
  // A declaration naming another encoding than the one decoded would confuse nothing here, but
  // some parsers reject "utf-16" declarations in a JavaScript string; drop it.
  const clean = text.replace(/^\uFEFF/, '').replace(/^\s*<\?xml[^?]*\?>/, '');
  const doc = new DOMParser().parseFromString(clean, 'application/xml');
  const err = doc.getElementsByTagName('parsererror')[0];
  if (err) {
    const detail = (err.textContent || '').replace(/\s+/g, ' ').replace(/^.*?following errors?:\s*/i, '').replace(/Below is a rendering.*$/i, '').trim();
    throw new LoadError(`${url} is not a valid XML document: ${detail || 'parse error'}`);
  }
  const root = doc.documentElement;
  if (!root || root.tagName.toLowerCase() !== 'spheon') {
    throw new LoadError(`${url} is not a viewer document (its document element is <${root ? root.tagName : ''}>, expected <spheon>)`);
  }
  return root;
}

export async function loadXmlDocument(url) {
  return parseXml(decodeText(await loadBytes(url)), url);
}
