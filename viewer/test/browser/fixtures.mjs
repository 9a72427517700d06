// Pyramids and documents for the browser tests, named as the tiler names them:
// "l<level>_<side>_<row>_<col>.jpg" with two-digit rows and columns from 1.
import path from 'node:path';
import { FACE_COLOURS, solidJpeg, write } from './support.mjs';

const cache = new Map();
function tileBytes(w, h, colour) {
  const key = `${w}x${h}:${colour.join(',')}`;
  if (!cache.has(key)) cache.set(key, solidJpeg(w, h, colour));
  return cache.get(key);
}

export const LABEL_COLOUR = [255, 140, 0];

/**
 * A cube pyramid in dir/pano.tiles: levels of the given face sizes cut into `tilesize` tiles,
 * each face in its own colour; on the largest level the front face's tile at row 2, column 3
 * (1-based) is orange (the labelled tile). Returns the <image> element text.
 */
export function cubePyramid(dir, { sizes = [3000, 1500, 750], tilesize = 500, tint = 0 } = {}) {
  const levels = sizes.length;
  sizes.forEach((size, k) => {
    const level = levels - k;
    const n = Math.ceil(size / tilesize);
    for (const [side, colour] of Object.entries(FACE_COLOURS)) {
      const c = colour.map((x) => Math.min(255, x + tint));
      for (let row = 0; row < n; row++) {
        for (let col = 0; col < n; col++) {
          const w = Math.min(tilesize, size - col * tilesize);
          const h = Math.min(tilesize, size - row * tilesize);
          const labelled = k === 0 && side === 'f' && row === 1 && col === 2;
          const name = `l${level}_${side}_${String(row + 1).padStart(2, '0')}_${String(col + 1).padStart(2, '0')}.jpg`;
          write(path.join(dir, 'pano.tiles', name), tileBytes(w, h, labelled ? LABEL_COLOUR : c));
        }
      }
    }
  });
  const lv = sizes.map((s, k) => `\t\t<level tiledimagewidth="${s}" tiledimageheight="${s}">\n\t\t\t<cube url="pano.tiles/l${levels - k}_%s_%0v_%0h.jpg" />\n\t\t</level>`).join('\n');
  return `<image type="CUBE" multires="true" tilesize="${tilesize}" progressive="false">\n${lv}\n\t</image>`;
}

/** A cube strip preview (one face wide, six high: l f r b u d) in darker face colours. */
export function cubeStrip(file, face = 64) {
  const data = [];
  const order = ['l', 'f', 'r', 'b', 'u', 'd'];
  const rows = [];
  for (const side of order) rows.push(FACE_COLOURS[side].map((x) => Math.round(x / 2)));
  void data;
  return { rows, face, write: () => write(file, stripJpeg(face, rows)) };
}

function stripJpeg(face, rows) {
  // Six solid squares stacked; encoded as one picture.
  return solidStack(face, rows);
}

import jpeg from 'jpeg-js';
function solidStack(face, rows) {
  const w = face;
  const h = face * rows.length;
  const data = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    const c = rows[Math.floor(y / face)];
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      data[i] = c[0];
      data[i + 1] = c[1];
      data[i + 2] = c[2];
      data[i + 3] = 255;
    }
  }
  return jpeg.encode({ data, width: w, height: h }, 90).data;
}

/** Colour of the sphere pyramid's tile column (0-based) of the largest level. */
export function sphereColour(col) {
  return [[220, 60, 60], [60, 220, 60], [60, 60, 220], [220, 220, 60]][col % 4];
}

/** A sphere pyramid: 2000x1000 in 500 px tiles (columns coloured) and 1000x500 in one grey row. */
export function spherePyramid(dir) {
  for (let row = 0; row < 2; row++) {
    for (let col = 0; col < 4; col++) {
      write(path.join(dir, 'sphere.tiles', `l2_${row + 1}_${col + 1}.jpg`), tileBytes(500, 500, sphereColour(col)));
    }
  }
  write(path.join(dir, 'sphere.tiles', 'l1_1_1.jpg'), tileBytes(500, 500, [128, 128, 128]));
  write(path.join(dir, 'sphere.tiles', 'l1_1_2.jpg'), tileBytes(500, 500, [128, 128, 128]));
  return `<image type="SPHERE" multires="true" tilesize="500">
		<level tiledimagewidth="2000" tiledimageheight="1000"><sphere url="sphere.tiles/l2_%v_%h.jpg" /></level>
		<level tiledimagewidth="1000" tiledimageheight="500"><sphere url="sphere.tiles/l1_%v_%h.jpg" /></level>
	</image>`;
}

/** Writes a document as UTF-16 LE with a byte-order mark, as the authoring tool writes scenes. */
export function writeUtf16(file, text) {
  write(file, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]));
}
