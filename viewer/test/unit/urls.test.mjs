import test from 'node:test';
import assert from 'node:assert/strict';
import { expandTileUrl, resolveUrl, folderOf } from '../../src/urls.js';

test('tile placeholders expand as the tiler names tiles', () => {
  const cases = [
    // pattern, tile, expected
    ['pano.tiles/l2_%s_%0v_%0h.jpg', { side: 'f', level: 2, col: 2, row: 0 }, 'pano.tiles/l2_f_01_03.jpg'],
    ['t/l%l/%v/%h.jpg', { level: 3, col: 11, row: 4 }, 't/l3/5/12.jpg'],
    ['t/%00y_%00x.jpg', { col: 6, row: 0 }, 't/001_007.jpg'],
    ['t/%r-%c-%u.jpg', { col: 1, row: 2 }, 't/3-2-2.jpg'],
    ['t/%V_%H.jpg', { col: 0, row: 0 }, 't/1_1.jpg'],
    // frames of an object, padded like the rest
    ['tiles/f%f/l1_%v_%h.jpg', { frame: 2, level: 1 }, 'tiles/f2/l1_1_1.jpg'],
    ['tiles/f%0f.jpg', { frame: 3 }, 'tiles/f03.jpg'],
    // baseindex 0 numbers tiles from 0
    ['t/%0v_%0h.jpg', { col: 0, row: 9, baseindex: 0 }, 't/09_00.jpg'],
    // more digits than the padding asks for are kept
    ['t/%0h.jpg', { col: 122 }, 't/123.jpg'],
    // escapes and unknown placeholders are left alone, so are the %5B/%5D of escaped brackets
    ['a%20b/%5Bx%5D_%h.jpg', { col: 0 }, 'a%20b/%5Bx%5D_1.jpg'],
    ['a/%q.jpg', {}, 'a/%q.jpg'],
    ['a/trailing%', {}, 'a/trailing%'],
  ];
  for (const [pattern, tile, expected] of cases) assert.equal(expandTileUrl(pattern, tile), expected, pattern);
});

test('document URLs resolve against their document, %FIRSTXML% and %SWFPATH%', () => {
  const ctx = { firstxml: 'http://h/tour', swfpath: 'http://h/tour', htmlpath: 'http://h/tour' };
  const base = 'http://h/tour/scene/G1/S1';
  const cases = [
    ['cube/cube_%s.jpg', 'http://h/tour/scene/G1/S1/cube/cube_%s.jpg'],
    ['%FIRSTXML%/files/hotspot/arrow.png', 'http://h/tour/files/hotspot/arrow.png'],
    ['%firstxml%/files/a.png', 'http://h/tour/files/a.png'],
    ['/%SWFPATH%/plugins/videoplayer.swf', 'http://h/tour/plugins/videoplayer.swf'],
    ['%CURRENTXML%/x.jpg', 'http://h/tour/scene/G1/S1/x.jpg'],
    ['..\\..\\skin\\b.png', 'http://h/tour/scene/skin/b.png'],
    ['http://other/x.jpg', 'http://other/x.jpg'],
    ['/root.jpg', 'http://h/root.jpg'],
  ];
  for (const [url, expected] of cases) assert.equal(resolveUrl(url, base, ctx), expected, url);
  assert.equal(resolveUrl('', base, ctx), '');
  assert.equal(folderOf('http://h/tour/tour.xml?x=1'), 'http://h/tour');
});
