import path from 'node:path';
import { launch, serve, copyViewer, tempDir, write, hostPage, waitValue, decodePng } from '/work/wt/viewer/viewer/test/browser/support.mjs';
import { cubePyramid, cubeStrip, writeUtf16 } from '/work/wt/viewer/viewer/test/browser/fixtures.mjs';
const dir = tempDir('smoke');
copyViewer(dir);
const img = cubePyramid(dir);
writeUtf16(path.join(dir, 'pano.xml'), `<spheon>
	<view hlookat="45" vlookat="-30" fov="120" />
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK');" />
	${img}
	<hotspot name="hs1" url="arrow.png" ath="0" atv="0" />
	<hotspot name="poly" type="Ploygonal" fillcolor="0xFF0000" fillalpha="0.8" borderwidth="2" borderalpha="1" onclick="set(clicked,yes);">
	  <point ath="30" atv="-10"/><point ath="60" atv="-10"/><point ath="60" atv="10"/><point ath="30" atv="10"/>
	</hotspot>
	<layer name="logo" url="arrow.png" align="righttop" x="10" y="10" onclick="set(layerclicked,1)"/>
</spheon>`);
import { PNG } from 'pngjs';
const png = new PNG({ width: 40, height: 20 }); png.data.fill(255);
write(path.join(dir, 'arrow.png'), PNG.sync.write(png));
write(path.join(dir, 'index.html'), hostPage('pano.xml'));
const srv = await serve(dir);
const b = await launch();
const page = await b.page();
await page.goto(srv.url + 'index.html');
await waitValue(page, 'ide.loadstate', 'OK', 15000);
await page.waitForTimeout(300);
await page.screenshot({ path: '/tmp/s1.png' });
await page.evaluate(() => { ORB_SetValue('view.hlookat', '-9.46'); ORB_SetValue('view.vlookat', '-26.25'); ORB_SetValue('view.fov', '30'); });
await page.waitForTimeout(1500);
console.log(await page.evaluate(() => JSON.stringify([spheon.viewer.stats(), ORB_GetValue('view.hlookat'), ORB_GetValue('view.vlookat'), ORB_GetValue('view.fov')])));
await page.screenshot({ path: '/tmp/s2.png' });
console.log(page.consoleLines.filter(l => !l.includes('GPU stall')).join('\n'));
await b.close(); await srv.close();
