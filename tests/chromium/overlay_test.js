// The web clip overlay in a real engine: Debian's chromium driven through playwright-core. The
// overlay and the scroll script are taken from tessel_overlay_print, so they are exactly what the
// widget inserts and runs; fixture pages stand in for the web and replace window.external with a
// recorder of the calls the widget would receive.
//   node overlay_test.js   (TESSEL_OVERLAY_PRINT, CHROMIUM and LUMORA_ARTEFACTS may be set)
'use strict';
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const acorn = require('acorn');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const tool = process.env.TESSEL_OVERLAY_PRINT || path.join(root, 'build', 'native', 'tests', 'tessel_overlay_print');
const overlayFile = path.join(root, 'tessel', 'win', 'res', 'html130_overlay.htm');
const pictures = path.join(root, 'tessel', 'win', 'res', 'png');
const shots = process.env.LUMORA_ARTEFACTS || path.join(root, 'build', 'screenshots');
const programPath = "C:\\Program Files\\Bob's Lumora\\Menu\\Tessel.exe";

function made(left, top) {
  return JSON.parse(execFileSync(tool, [overlayFile, programPath, String(left), String(top)]).toString());
}

const blocks =
  '<div id="narrow" class="b" style="left:100px;top:100px;width:170px;height:50px;background:#cde">narrow</div>' +
  '<div id="small" class="b" style="left:100px;top:300px;width:175px;height:20px;background:#edc">small</div>' +
  '<div id="big" class="b" style="left:400px;top:150px;width:400px;height:300px;background:#99c"><p>big block</p></div>' +
  '<div id="target" class="b" style="left:50px;top:900px;width:300px;height:200px;background:#9c9">' +
  '<a id="link" href="http://fixture.test/away">a link</a></div>';
const handlers =
  '<script>window.pageMove = function () {}; window.pageClick = function () {};' +
  ' window.pageUp = function () {}; window.pageSelect = function () { return true; };' +
  ' document.body.onmousemove = pageMove; document.body.onclick = pageClick;' +
  ' document.body.onmouseup = pageUp; document.onselectstart = pageSelect;</script>';
const body = '<body style="margin:0;width:1200px;height:2000px;position:static">' + blocks + handlers + '</body>';
const pages = {
  'standard.html': '<!DOCTYPE html><html><head><title>s</title><style>.b{position:absolute}</style></head>' + body + '</html>',
  'quirks.html': '<html><head><title>q</title><style>.b{position:absolute}</style></head>' + body + '</html>',
};

const recorder = `
  window.__calls = [];
  Object.defineProperty(window, 'external', { configurable: true, writable: true, value: {
    LumoraWebWidget: true,
    LumoraWebWidget_ClipApply: function () { window.__calls.push(['apply'].concat([].slice.call(arguments))); },
    LumoraWebWidget_ClipCancel: function () { window.__calls.push(['cancel']); }
  } });`;

async function open(context, name) {
  const page = await context.newPage();
  await page.goto('http://fixture.test/' + name);
  return page;
}

// As the widget does: the markup at the end of the body, then the script and the start call run in
// the page's window.
async function insert(page, overlay) {
  const script = overlay.script.replace(/res:\/\/.*?\/PNGS\//, 'http://fixture.test/PNGS/');
  await page.evaluate(({ markup, script }) => {
    document.body.insertAdjacentHTML('beforeend', markup);
    (0, eval)(script);
  }, { markup: overlay.markup, script });
  await run(page, 'LumoraStartTesselSnap()');
}
const run = (page, code) => page.evaluate((c) => (0, eval)(c), code);
const box = (page, id) => page.evaluate((id) => {
  const e = document.getElementById(id);
  return { left: parseInt(e.style.left, 10), top: parseInt(e.style.top, 10), width: parseInt(e.style.width, 10),
           height: parseInt(e.style.height, 10), shown: e.style.display !== 'none' };
}, id);
const rect = (page) => run(page, 'LumoraWidgetRect()');
async function centre(page, id) {
  const b = await page.locator('#' + id).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}
async function drag(page, id, dx, dy, at) {
  const from = at || await centre(page, id);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 8 });
  await page.mouse.up();
}
async function choose(page, id) {
  const c = await centre(page, id);
  await page.mouse.move(c.x, c.y);
  await page.mouse.click(c.x, c.y);
}

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test('the overlay and the scroll script parse as third-edition script', async () => {
  const overlay = made(50, 900);
  acorn.parse(overlay.script, { ecmaVersion: 3 });
  acorn.parse(overlay.scroll, { ecmaVersion: 3 });
  assert.ok(!/<script/i.test(overlay.markup), 'the markup carries no script element');
  assert.ok(overlay.script.includes("Bob\\'s Lumora\\\\Menu"), 'the path is escaped for a string literal');
});

test('a 170-wide block is not outlined, a 175 x 20 one is, at its offsets', async ({ context }) => {
  const page = await open(context, 'standard.html');
  await insert(page, made(0, 0));
  const before = await box(page, 'LumoraWidgetMaskEdgeTop');
  const n = await centre(page, 'narrow');
  await page.mouse.move(n.x, n.y);
  assert.deepStrictEqual(await box(page, 'LumoraWidgetMaskEdgeTop'), before);
  const s = await centre(page, 'small');
  await page.mouse.move(s.x, s.y);
  assert.deepStrictEqual(await box(page, 'LumoraWidgetMaskEdgeTop'), { left: 96, top: 296, width: 183, height: 4, shown: true });
  assert.deepStrictEqual(await box(page, 'LumoraWidgetMaskEdgeLeft'), { left: 96, top: 299, width: 4, height: 22, shown: true });
  assert.deepStrictEqual(await box(page, 'LumoraWidgetMaskEdgeRight'), { left: 275, top: 299, width: 4, height: 22, shown: true });
  assert.deepStrictEqual(await box(page, 'LumoraWidgetMaskEdgeBottom'), { left: 96, top: 320, width: 183, height: 4, shown: true });
  await page.close();
});

test('a link chooses its block and is not followed; confirm reports the clip; the page gets its handlers back',
  async ({ context }) => {
    const page = await open(context, 'standard.html');
    await insert(page, made(0, 0));
    await run(page, 'window.scrollTo(0, 700)');
    await choose(page, 'link');
    assert.strictEqual(page.url(), 'http://fixture.test/standard.html');
    assert.strictEqual(await run(page, 'LumoraWidgetClipMode'), true);
    assert.deepStrictEqual(await rect(page), [50, 900, 300, 200]);
    assert.strictEqual((await box(page, 'LumoraWidgetHandleBottomRight')).shown, true);
    await page.locator('#LumoraClipButton').click();
    const calls = await run(page, 'window.__calls');
    assert.strictEqual(calls.length, 1);
    const [kind, sx, sy, sw, sh, vw, vh, x, y, w, h] = calls[0];
    assert.strictEqual(kind, 'apply');
    assert.deepStrictEqual([sw, sh, x, y, w, h], [1200, 2000, 50, 900, 300, 200]);
    assert.deepStrictEqual([sx, sy], [0, 700]);
    assert.ok(vw > 1000 && vw <= 1024 && vh > 580 && vh <= 600, `view ${vw} x ${vh}`);
    assert.strictEqual(await run(page, `document.body.onclick === pageClick && document.body.onmousemove === pageMove &&
      document.body.onmouseup === pageUp && document.onselectstart === pageSelect`), true);
    assert.strictEqual((await box(page, 'LumoraWidgetTitleBar')).shown, false);
    await page.close();
  });

test('handles stop at the smallest size, drags stop at 0 and at the scroll size, the top hides at the top',
  async ({ context }) => {
    const page = await open(context, 'standard.html');
    await insert(page, made(0, 0));
    await choose(page, 'big');
    assert.deepStrictEqual(await rect(page), [400, 150, 400, 300]);
    await page.screenshot({ path: path.join(shots, 'tessel-overlay-chromium.png') });
    const src = () => run(page, "document.getElementById('LumoraWidgetHandleTopLeft').src");
    const tl = await centre(page, 'LumoraWidgetHandleTopLeft');
    await page.mouse.move(tl.x, tl.y);
    assert.ok((await src()).endsWith('/PNGS/handle-tl-hover.png'), 'the hover twin under the pointer');
    await page.mouse.move(tl.x + 100, tl.y + 100);
    assert.ok((await src()).endsWith('/PNGS/handle-tl.png'), 'the picture again when the pointer leaves');
    await drag(page, 'LumoraWidgetHandleRight', -500, 0);
    assert.deepStrictEqual(await rect(page), [400, 150, 175, 300]);
    await drag(page, 'LumoraWidgetHandleBottom', 0, -400);
    assert.deepStrictEqual(await rect(page), [400, 150, 175, 40]);
    const bar = await page.locator('#LumoraWidgetTitleBar').boundingBox();
    const grip = { x: bar.x + 12, y: bar.y + 13 };
    await drag(page, null, 1 - grip.x, 0, grip);  // past the left (events stay inside the view): stops at 0
    assert.deepStrictEqual(await rect(page), [0, 150, 175, 40]);
    const bar2 = await page.locator('#LumoraWidgetTitleBar').boundingBox();
    await drag(page, null, 0, -160, { x: bar2.x + 12, y: bar2.y + 13 });  // to the top: hidden
    assert.strictEqual((await rect(page))[1], 0);
    assert.strictEqual((await box(page, 'LumoraWidgetMaskTop')).shown, false);
    assert.strictEqual((await box(page, 'LumoraWidgetMaskEdgeTop')).shown, false);
    const bar3 = await page.locator('#LumoraWidgetTitleBar').boundingBox();
    await drag(page, null, 0, 30, { x: bar3.x + 12, y: Math.max(bar3.y, 0) + 13 });  // down again: shown
    assert.ok((await rect(page))[1] > 0);
    assert.strictEqual((await box(page, 'LumoraWidgetMaskTop')).shown, true);
    assert.strictEqual((await box(page, 'LumoraWidgetMaskEdgeTop')).shown, true);
    const br = await centre(page, 'LumoraWidgetHandleBottomRight');
    await drag(page, null, 1020 - br.x, 0, br);  // to the view's right edge
    const r = await rect(page);
    assert.ok(r[0] + r[2] <= 1200, `right edge ${r[0] + r[2]}`);
    const bar4 = await page.locator('#LumoraWidgetTitleBar').boundingBox();
    await drag(page, null, 1020 - (bar4.x + 12), 0, { x: bar4.x + 12, y: bar4.y + 13 });  // past the scroll width
    const moved = await rect(page);
    assert.strictEqual(moved[0] + moved[2], 1200);
    await page.close();
  });

test('cancel lets go; a second start reuses the overlay', async ({ context }) => {
  const page = await open(context, 'standard.html');
  await insert(page, made(0, 0));
  await choose(page, 'big');
  await page.locator('#LumoraCloseButton').click();
  assert.deepStrictEqual(await run(page, 'window.__calls'), [['cancel']]);
  assert.strictEqual(await run(page, 'document.body.onclick === pageClick && document.onselectstart === pageSelect'), true);
  await run(page, 'LumoraStartTesselSnap()');
  const s = await centre(page, 'small');
  await page.mouse.move(s.x, s.y);
  assert.strictEqual((await box(page, 'LumoraWidgetMaskEdgeTop')).left, 96);
  assert.strictEqual(await run(page, "document.querySelectorAll('#LumoraWidgetSelectedMask').length"), 1);
  await run(page, 'LumoraCancelTessel()');
  assert.strictEqual(await run(page, 'document.body.onmousemove === pageMove'), true);
  await page.close();
});

test('the scroll script reaches (50, 900) in standards and quirks pages', async ({ context }) => {
  for (const name of ['standard.html', 'quirks.html']) {
    const page = await open(context, name);
    await run(page, made(50, 900).scroll);
    assert.deepStrictEqual(await run(page, '[window.scrollX, window.scrollY, document.compatMode]'),
      [50, 900, name === 'quirks.html' ? 'BackCompat' : 'CSS1Compat']);
    await page.close();
  }
});

(async () => {
  const started = Date.now();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-chromium-'));
  fs.mkdirSync(shots, { recursive: true });
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1024, height: 600 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  await context.addInitScript(recorder);
  await context.route('http://fixture.test/**', (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    if (name.startsWith('PNGS/')) {
      const file = path.join(pictures, path.basename(name).toLowerCase());
      return fs.existsSync(file) ? route.fulfill({ contentType: 'image/png', body: fs.readFileSync(file) })
                                 : route.fulfill({ status: 404, body: '' });
    }
    if (pages[name]) return route.fulfill({ contentType: 'text/html', body: pages[name] });
    return route.fulfill({ status: 404, body: 'not here' });
  });
  let failed = 0;
  for (const c of cases) {
    try {
      await c.fn({ context });
      console.log('ok    ' + c.name);
    } catch (e) {
      failed++;
      console.log('FAIL  ' + c.name + '\n      ' + String(e && e.stack || e).split('\n').slice(0, 6).join('\n      '));
    }
  }
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(`overlay in chromium: ${cases.length - failed}/${cases.length} passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
