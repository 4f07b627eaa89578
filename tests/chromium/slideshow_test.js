// The shipped templates' screensaver pages in a real engine: Debian's chromium driven through
// playwright-core. Each page is loaded from a Screensaver folder that lumora_generate_folder makes
// exactly as the main program does (template, converted photos, "list.xml", the page for the
// screen width), and must play the photos: the list read, one photo after another, cross-faded.
//   node slideshow_test.js   (LUMORA_GENERATE_FOLDER, LUMORA_TEMPLATES, CHROMIUM and
//                             LUMORA_ARTEFACTS may be set)
'use strict';
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const acorn = require('acorn');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const tool = process.env.LUMORA_GENERATE_FOLDER || path.join(root, 'build', 'native', 'tests', 'lumora_generate_folder');
const templates = process.env.LUMORA_TEMPLATES || path.join(root, 'build', 'native', 'shipped-templates');
const shots = process.env.LUMORA_ARTEFACTS || path.join(root, 'build', 'screenshots');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-saver-'));

// Sample photos of our own (four landscape, one portrait), one with an ampersand in its name.
const photos = path.join(work, 'photos');
execFileSync('/usr/bin/python3', [path.join(root, 'templates', 'photos.py'), photos]);
fs.renameSync(path.join(photos, 'sample2.jpg'), path.join(photos, 'Blumen & Wiese.jpg'));
const shared = path.join(work, 'Share');
fs.mkdirSync(shared);

// A Screensaver folder for one template and screen width; returns the generated page's path.
function generate(folder, width) {
  const target = path.join(work, folder + '-' + width, 'Screensaver');
  fs.mkdirSync(path.dirname(target), { recursive: true });
  return execFileSync(tool, [path.join(templates, folder), photos, shared, target, String(width)]).toString().trim().replace(/\\/g, '/');
}

const folders = fs.readdirSync(templates).filter((f) => fs.existsSync(path.join(templates, f, 'template.info'))).sort();

// The page's state: how many photos it found and the slides with their opacity.
async function state(page) {
  return page.evaluate(() => ({
    photos: document.body.getAttribute('data-photos'),
    slides: [].map.call(document.querySelectorAll('.slide'), (el) => ({
      src: el.getAttribute('data-src'), on: / on/.test(el.className), opacity: +getComputedStyle(el).opacity,
      box: el.getBoundingClientRect().toJSON(),
    })),
  }));
}
async function until(page, what, test, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('timed out waiting for ' + what + ': ' + JSON.stringify(last));
}
const shown = (s) => s.slides.find((x) => x.on && x.opacity === 1);

// Plays the page: the first photo fades in fully inside the window, then (unless only the first
// is asked for) another replaces it.
async function plays(page, count, shotName, firstOnly) {
  const first = await until(page, 'the first photo', (s) => s.photos === String(count) && shown(s));
  const one = shown(first);
  const view = page.viewportSize();
  assert.ok(one.box.left >= 0 && one.box.top >= 0 && one.box.right <= view.width && one.box.bottom <= view.height,
    'the photo lies on the screen: ' + JSON.stringify(one.box));
  assert.ok(one.box.width > view.width * 0.3, 'the photo is large: ' + JSON.stringify(one.box));
  if (shotName) await page.screenshot({ path: path.join(shots, shotName) });
  if (firstOnly) return { first: one.src };
  // Cross-fade: for a moment both slides are there, the new one coming and the old one going.
  const during = await until(page, 'a cross-fade', (s) => s.slides.length === 2 &&
    s.slides.some((x) => x.on && x.opacity < 1 && x.src !== one.src) && s.slides.some((x) => !x.on && x.opacity > 0));
  const next = await until(page, 'the next photo', (s) => { const x = shown(s); return x && x.src !== one.src; });
  return { first: one.src, next: shown(next).src, during };
}

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test('the pages are third-edition script, and nothing on them is a link or a control', async () => {
  for (const folder of folders) {
    for (const variant of ['1024.htm', '1280.htm']) {
      const html = fs.readFileSync(path.join(templates, folder, variant), 'utf8');
      const scripts = [...html.matchAll(/<script[^>]*>([\s\S]*?)<\/script>/gi)].map((m) => m[1]);
      assert.strictEqual(scripts.length, 1, folder + '/' + variant);
      acorn.parse(scripts[0], { ecmaVersion: 5 });
      assert.ok(!/<(a|button|input|form|iframe|object|embed)\b/i.test(html), folder + '/' + variant + ' holds a control');
      assert.ok(!/\bhttps?:\/\//i.test(html.replace(/<script[\s\S]*<\/script>/i, '')), folder + ' names an outside address');
      assert.ok(/url\(backdrop\.jpg\)/.test(html), folder + ' shows its backdrop');
      // The browser control renders a page without this as the oldest document mode.
      assert.ok(/<meta http-equiv="X-UA-Compatible" content="IE=edge">/.test(html), folder + ' asks for the newest mode');
    }
  }
});

// Served over HTTP the list is read; a list entry that names anything but a file of the folder
// (another folder, an address, script) is left out.
test('every template plays its photos from list.xml, with cross-fades, on a wide screen', async ({ context }) => {
  for (const [i, folder] of folders.entries()) {
    const pagePath = generate(folder, 1920);
    const dir = path.dirname(pagePath);
    const list = fs.readFileSync(path.join(dir, 'list.xml'), 'utf8');
    assert.ok(list.includes('Blumen &amp; Wiese.jpg'), 'the generation wrote the title');
    fs.writeFileSync(path.join(dir, 'list.xml'), list.replace('</photo>',
      '\t<pic file_url="../Template/x.jpg" title="a" jpg_width="1" jpg_height="1" />\r\n' +
      '\t<pic file_url="javascript:alert(1)//.jpg" title="b" jpg_width="1" jpg_height="1" />\r\n' +
      '\t<pic file_url="http://elsewhere.test/c.jpg" title="c" jpg_width="1" jpg_height="1" />\r\n</photo>'));
    const asked = [];
    await context.route('http://saver.test/**', (route) => {
      const name = decodeURIComponent(new URL(route.request().url()).pathname.slice(1));
      asked.push(name);
      const file = path.join(dir, name);
      if (!name.includes('..') && fs.existsSync(file)) return route.fulfill({ body: fs.readFileSync(file) });
      return route.fulfill({ status: 404, body: '' });
    });
    const page = await context.newPage();
    await page.setViewportSize({ width: 1280, height: 720 });
    await page.addInitScript(() => { window.slideInterval = 1800; });
    await page.goto('http://saver.test/' + path.basename(pagePath));
    const r = await plays(page, 5, 'saver-' + folder + '.png', i > 0);
    assert.strictEqual(r.first, '0.jpg');
    if (i === 0) assert.strictEqual(r.next, '1.jpg');
    assert.ok(asked.includes('list.xml') && !asked.some((n) => /x\.jpg|alert|c\.jpg/.test(n)), asked.join(' '));
    await page.close();
    await context.unroute('http://saver.test/**');
  }
});

// Opened as a local file, as the screensaver opens it: an engine that refuses local requests
// still finds the numbered photos; the narrow variant on a small screen.
test('a local page finds its photos without the list; the narrow variant fits a small screen', async ({ context }) => {
  const pagePath = generate(folders[0], 1024);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1024, height: 600 });
  await page.addInitScript(() => { window.slideInterval = 1800; });
  await page.goto('file://' + pagePath);
  await plays(page, 5, 'saver-' + folders[0] + '-1024.png');
  await page.close();
});

test('one photo stays; a folder without photos shows the clock and no slide', async ({ context }) => {
  const dir = path.dirname(generate(folders[1], 1920));
  for (const n of ['1', '2', '3', '4']) fs.rmSync(path.join(dir, n + '.jpg'));
  const html = fs.readdirSync(dir).find((f) => /^[0-9A-F]{8}\.html$/.test(f));
  fs.writeFileSync(path.join(dir, 'list.xml'), "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n" +
    '\t<pic file_url="0.jpg" title="0" jpg_width="600" jpg_height="450" />\r\n</photo>');
  const page = await context.newPage();
  await page.addInitScript(() => { window.slideInterval = 300; });
  await page.goto('file://' + path.join(dir, html));
  await until(page, 'the one photo', (s) => s.photos === '1' && shown(s));
  await page.waitForTimeout(1200);  // several intervals: nothing else comes
  assert.strictEqual((await state(page)).slides.length, 1);
  fs.rmSync(path.join(dir, '0.jpg'));
  fs.writeFileSync(path.join(dir, 'list.xml'), "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n</photo>");
  await page.reload();
  const s = await until(page, 'an empty list', (x) => x.photos === '0');
  assert.strictEqual(s.slides.length, 0);
  assert.match(await page.textContent('#time'), /^\d\d:\d\d$/);
  await page.close();
});

(async () => {
  const started = Date.now();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-chromium-'));
  fs.mkdirSync(shots, { recursive: true });
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 720 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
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
  fs.rmSync(work, { recursive: true, force: true });
  console.log(`screensaver pages in chromium: ${cases.length - failed}/${cases.length} passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
