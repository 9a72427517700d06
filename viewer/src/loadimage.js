// Picture loading shared by the tiles and the hotspots: other origins asked for without credentials
// (so that their pixels may go into textures), decoded before they are handed over.
/** Loads a picture; resolves with the image element, rejects with a readable error. */
export function loadImage(url, signal) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    if (typeof location !== 'undefined' && /^https?:/i.test(url)) {
      try {
        if (new URL(url).origin !== location.origin) img.crossOrigin = 'anonymous';
      } catch { /* relative or odd URL: same origin */ }
    }
    const fail = () => reject(new Error(`cannot load ${url}`));
    img.onload = () => (img.decode ? img.decode().catch(() => undefined) : Promise.resolve()).then(() => resolve(img));
    img.onerror = fail;
    if (signal) signal.addEventListener('abort', () => { img.src = ''; reject(new Error('aborted')); }, { once: true });
    img.src = url;
  });
}
