// Geometry of one tile at its exact extent: cube face quads, sphere patches, cylinder sections.
// Directions follow the panorama convention of the renderer: yaw 0 looks along +z, yaw grows to
// the right (towards -x), pitch grows upwards (+y).
import { BufferGeometry, Float32BufferAttribute } from 'three';
import { FLAT_DISTANCE } from './flat.js';

export const CUBE_HALF = 5;
export const SPHERE_R = 8;

// Face centre c, image-right u and image-down v of each cube side, seen from inside.
const FACES = {
  f: { c: [0, 0, 1], u: [-1, 0, 0], v: [0, -1, 0] },
  r: { c: [-1, 0, 0], u: [0, 0, -1], v: [0, -1, 0] },
  b: { c: [0, 0, -1], u: [1, 0, 0], v: [0, -1, 0] },
  l: { c: [1, 0, 0], u: [0, 0, 1], v: [0, -1, 0] },
  u: { c: [0, 1, 0], u: [-1, 0, 0], v: [0, 0, 1] },
  d: { c: [0, -1, 0], u: [-1, 0, 0], v: [0, 0, -1] },
};
export const CUBE_SIDES = ['l', 'f', 'r', 'b', 'u', 'd'];

/** Direction (unit vector) of a yaw/pitch in radians. */
export function direction(yaw, pitch) {
  return [-Math.cos(pitch) * Math.sin(yaw), Math.sin(pitch), Math.cos(pitch) * Math.cos(yaw)];
}

// A grid of (sx+1)*(sy+1) vertices from a point function over s,t in [0,1] (t = 0 at the top).
function grid(sx, sy, point) {
  const pos = [];
  const uv = [];
  const index = [];
  for (let j = 0; j <= sy; j++) {
    for (let i = 0; i <= sx; i++) {
      const s = i / sx;
      const t = j / sy;
      pos.push(...point(s, t));
      uv.push(s, 1 - t);
    }
  }
  for (let j = 0; j < sy; j++) {
    for (let i = 0; i < sx; i++) {
      const a = j * (sx + 1) + i;
      const b = a + 1;
      const c = a + sx + 1;
      const d = c + 1;
      index.push(a, c, b, b, c, d);
    }
  }
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(pos, 3));
  g.setAttribute('uv', new Float32BufferAttribute(uv, 2));
  g.setIndex(index);
  g.computeBoundingBox();
  g.computeBoundingSphere();
  return g;
}

/** A rectangle of a cube face; x0..x1, y0..y1 are fractions of the face (0 = left / top). */
export function cubeTile(side, x0, y0, x1, y1) {
  const f = FACES[side];
  const h = CUBE_HALF;
  return grid(1, 1, (s, t) => {
    const a = 2 * (x0 + (x1 - x0) * s) - 1;
    const b = 2 * (y0 + (y1 - y0) * t) - 1;
    return [0, 1, 2].map((k) => h * (f.c[k] + a * f.u[k] + b * f.v[k]));
  });
}

/** A patch of the sphere between two yaws (left to right) and two pitches (top to bottom), radians. */
export function sphereTile(yaw0, yaw1, pitch0, pitch1) {
  const sx = Math.max(1, Math.ceil(Math.abs(yaw1 - yaw0) / (Math.PI / 36)));
  const sy = Math.max(1, Math.ceil(Math.abs(pitch1 - pitch0) / (Math.PI / 36)));
  return grid(sx, sy, (s, t) => {
    const d = direction(yaw0 + (yaw1 - yaw0) * s, pitch0 + (pitch1 - pitch0) * t);
    return d.map((x) => x * SPHERE_R);
  });
}

/** A rectangle of a flat picture between x0..x1 (right) and y0..y1 (down), in units of its width. */
export function flatTile(x0, y0, x1, y1) {
  const k = CUBE_HALF / FLAT_DISTANCE;
  return grid(1, 1, (s, t) => [-(x0 + (x1 - x0) * s) * k, -(y0 + (y1 - y0) * t) * k, CUBE_HALF]);
}

/**
 * A section of a cylinder wall: yaws in radians, heights h0 (top) and h1 (bottom) on a wall of
 * radius 1, so that a height h is seen at pitch atan(h). scale sizes the cylinder.
 */
export function cylinderTile(yaw0, yaw1, h0, h1, scale) {
  const sx = Math.max(1, Math.ceil(Math.abs(yaw1 - yaw0) / (Math.PI / 36)));
  return grid(sx, 1, (s, t) => {
    const yaw = yaw0 + (yaw1 - yaw0) * s;
    const h = h0 + (h1 - h0) * t;
    return [-Math.sin(yaw) * scale, h * scale, Math.cos(yaw) * scale];
  });
}
