// Bundles the viewer, its embedding script and the web map page's script into self-contained
// IIFE files.
//   node build.mjs <output folder>
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const outdir = path.resolve(process.argv[2] || path.join(here, 'dist'));

const common = {
  bundle: true,
  format: 'iife',
  target: 'es2020',
  minify: true,
  sourcemap: false,
  legalComments: 'none',
  logLevel: 'warning',
  loader: { '.css': 'text' },
  define: { 'process.env.NODE_ENV': '"production"' },
};

await Promise.all([
  build({ ...common, entryPoints: [path.join(here, 'src/spheoniphone.js')], outfile: path.join(outdir, 'spheoniphone.js') }),
  build({ ...common, entryPoints: [path.join(here, 'src/swfspheon.js')], outfile: path.join(outdir, 'swfspheon.js') }),
  build({ ...common, entryPoints: [path.join(here, 'src/webmap/webmap.js')], outfile: path.join(outdir, 'webmap.js') }),
]);
