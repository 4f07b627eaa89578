// The published site's pages in a real engine, served by nginx: the chooser page picks templates
// and hands their ids to the program's object, closes through it, and outside the program offers
// plain downloads; the advertisement page shows the band its block asks for. Their scripts must
// also parse as fifth-edition script, all the system's browser control runs in IE11 mode.
//   node site_pages_test.js BASE   (CHROMIUM and LUMORA_ARTEFACTS may be set)
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const acorn = require('acorn');
const { chromium } = require('playwright-core');

const base = process.argv[2];
const shots = process.env.LUMORA_ARTEFACTS || path.join(__dirname, '..', '..', 'build', 'screenshots');
const query = 'mac=0011AABBCCDD&edition=test&release=1.0.0.1';

// What the main program's object answers: every name reads as true, the calls are recorded.
const recorder = `
  window.__calls = [];
  Object.defineProperty(window, 'external', { configurable: true, writable: true, value: {
    IM_IsLumoraBrowser: true,
    IM_LumoraUpdate: function (ids) { window.__calls.push(['update', ids]); },
    IM_LumoraClose: function () { window.__calls.push(['close']); }
  } });`;

// The chooser is fetched with a POST of the installed templates, as the program sends it.
async function chooser(context) {
  const page = await context.newPage();
  await page.route(base + '/v2/template.php*', (route) => route.continue({
    method: 'POST', postData: '<templates><template><id>101</id><version>1</version></template></templates>',
    headers: { ...route.request().headers(), 'content-type': 'text/xml' },
  }));
  const answer = await page.goto(base + '/v2/template.php?' + query);
  assert.strictEqual(answer.status(), 200);
  return page;
}

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test('the pages parse as fifth-edition script', async () => {
  for (const p of ['/v2/template.php', '/v2/ad.php']) {
    const html = await (await fetch(base + p)).text();
    const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    assert.ok(scripts.length > 0, p);
    for (const s of scripts) acorn.parse(s, { ecmaVersion: 5 });
    assert.match(html, /<meta http-equiv="X-UA-Compatible" content="IE=edge">/, p + ' asks for the newest mode');
  }
});

test('inside the program: tick two, download hands their ids over, close closes', async ({ inside }) => {
  const page = await chooser(inside);
  const go = page.locator('#go');
  assert.strictEqual(await go.isDisabled(), true, 'nothing ticked, nothing to download');
  assert.strictEqual(await page.locator('.get').first().isVisible(), false, 'no plain links inside the program');
  await page.locator('input[name=t][value="109"]').check();
  await page.locator('input[name=t][value="106"]').check();
  assert.strictEqual(await page.locator('#picked').textContent(), '已选择 2 个模板');
  assert.strictEqual(await page.locator('li.on').count(), 2);
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, 'site-chooser-chromium.png') });
  await go.click();
  await page.locator('#close').click();
  assert.deepStrictEqual(await page.evaluate(() => window.__calls), [['update', '109,106'], ['close']]);
  await page.close();
});

test('select all ticks every template, and again none', async ({ inside }) => {
  const page = await chooser(inside);
  const all = await page.locator('input[name=t]').count();
  assert.ok(all >= 2);
  await page.locator('#all').check();
  assert.strictEqual(await page.locator('input[name=t]:checked').count(), all);
  await page.locator('#all').uncheck();
  assert.strictEqual(await page.locator('input[name=t]:checked').count(), 0);
  assert.strictEqual(await page.locator('#go').isDisabled(), true);
  await page.close();
});

test('in a plain browser: no program calls, a download link per template', async ({ outside }) => {
  const page = await chooser(outside);
  assert.strictEqual(await page.locator('#go').isVisible(), false);
  const links = page.locator('.get');
  assert.ok(await links.first().isVisible());
  const href = await links.first().getAttribute('href');
  assert.match(href, /\/p\/\d+-[0-9a-f]{20}\.zip$/);
  const pkg = await fetch(href);
  assert.strictEqual(pkg.status, 200);
  assert.match(pkg.headers.get('cache-control'), /immutable/);
  await page.close();
});

test('the advertisement page shows the band of its block', async ({ outside }) => {
  const page = await outside.newPage();
  await page.setViewportSize({ width: 704, height: 60 });
  for (const [block, shown, hidden] of [['1', '#b1', '#b2'], ['2', '#b2', '#b1']]) {
    await page.goto(base + '/v2/ad.php?' + query + '&block=' + block);
    assert.ok(await page.locator(shown).isVisible(), block);
    assert.strictEqual(await page.locator(hidden).isVisible(), false, block);
    await page.screenshot({ path: path.join(shots, 'site-ad-' + block + '.png') });
  }
  await page.close();
});

(async () => {
  const started = Date.now();
  const profiles = [];
  const launch = async () => chromium.launchPersistentContext(profiles[profiles.push(fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-site-'))) - 1], {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 694, height: 406 },  // the chooser's client area
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const inside = await launch();
  await inside.addInitScript(recorder);
  const outside = await launch();
  let failed = 0;
  for (const c of cases) {
    try {
      await c.fn({ inside, outside });
      console.log('ok    ' + c.name);
    } catch (e) {
      failed++;
      console.log('FAIL  ' + c.name + '\n      ' + String(e && e.stack || e).split('\n').slice(0, 6).join('\n      '));
    }
  }
  await inside.close();
  await outside.close();
  for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
  console.log(`site pages in chromium: ${cases.length - failed}/${cases.length} passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
