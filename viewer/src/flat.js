// Flat pictures (an image whose hfov is at most 1): lengths on them, the picture's own hfov and
// vfov and the view's fov, hlookat, vlookat and limits, are given in units of the picture's width
// (x to the right, y downwards, 0 at the centre). The picture stands on a plane FLAT_DISTANCE
// units in front of the viewer, so that its whole width spans under three degrees: turning across
// it then leaves it as undistorted as a picture on a screen.
export const FLAT_DISTANCE = 20;

const DEG = Math.PI / 180;

/** Half the tangent of a view angle (degrees) across a length of `units` at the centre. */
export const tanOfUnits = (units) => units / (2 * FLAT_DISTANCE);

/** View direction (hlookat, vlookat in degrees, vlookat down) that centres the point x, y (units). */
export function anglesOfPoint(x, y) {
  const h = Math.atan(x / FLAT_DISTANCE);
  return { h: h / DEG, v: Math.atan((y * Math.cos(h)) / FLAT_DISTANCE) / DEG };
}

/** Point (units) at the centre of a view direction given in degrees. */
export function pointOfAngles(h, v) {
  return { x: FLAT_DISTANCE * Math.tan(h * DEG), y: (FLAT_DISTANCE * Math.tan(v * DEG)) / Math.cos(h * DEG) };
}
