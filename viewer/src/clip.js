// Keeps tile geometry in front of the camera. Software WebGL (the rasterizer of headless browsers,
// virtual machines and remote desktops) draws a triangle with a corner on or very near the plane
// through the camera as a wedge of stretched edge pixels, and tile corners sit exactly there in
// common views: looking straight up puts every tile corner on the horizon in that plane, looking
// along a cube edge does the same for the face corners. Cutting the triangles at the near plane
// before drawing leaves the GPU no vertex near that plane to clip.

/**
 * The part of an indexed triangle mesh on the positive side of a plane (normal n, constant c:
 * kept where n·p + c >= 0), as flat arrays of positions and uvs, three vertices per triangle; uvs
 * of cut edges are interpolated along the edge, which is exact for flat triangles.
 */
export function clipTriangles(positions, uvs, index, n, c) {
  const outP = [];
  const outU = [];
  const dist = (i) => n[0] * positions[3 * i] + n[1] * positions[3 * i + 1] + n[2] * positions[3 * i + 2] + c;
  const vertex = (i) => ({ p: [positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]], u: [uvs[2 * i], uvs[2 * i + 1]], d: dist(i) });
  const lerp = (a, b) => {
    const t = a.d / (a.d - b.d);
    return { p: a.p.map((x, k) => x + (b.p[k] - x) * t), u: a.u.map((x, k) => x + (b.u[k] - x) * t), d: 0 };
  };
  const emit = (a, b, cc) => {
    for (const v of [a, b, cc]) {
      outP.push(...v.p);
      outU.push(...v.u);
    }
  };
  const count = index ? index.length : positions.length / 3;
  for (let k = 0; k < count; k += 3) {
    const tri = [0, 1, 2].map((j) => vertex(index ? index[k + j] : k + j));
    // Sutherland-Hodgman against one plane: a triangle becomes at most a quad.
    const poly = [];
    for (let j = 0; j < 3; j++) {
      const a = tri[j];
      const b = tri[(j + 1) % 3];
      if (a.d >= 0) poly.push(a);
      if ((a.d >= 0) !== (b.d >= 0)) poly.push(lerp(a, b));
    }
    for (let j = 1; j + 1 < poly.length; j++) emit(poly[0], poly[j], poly[j + 1]);
  }
  return { positions: outP, uvs: outU };
}

/** Smallest and largest n·p + c over the corners of a box { min, max }. */
export function boxSpan(box, n, c) {
  let lo = c;
  let hi = c;
  for (let k = 0; k < 3; k++) {
    const a = n[k] * box.min[k];
    const b = n[k] * box.max[k];
    lo += Math.min(a, b);
    hi += Math.max(a, b);
  }
  return { lo, hi };
}
