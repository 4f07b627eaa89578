// A screenshot of a generated screensaver page once its first photo has faded in fully, for the
// run command: node shoot_page.js PAGE.html OUT.png WIDTH HEIGHT (CHROMIUM may be set).
'use strict';
const { chromium } = require('playwright-core');

(async () => {
  const [page, out, width, height] = process.argv.slice(2);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  const tab = await browser.newPage({ viewport: { width: +width, height: +height } });
  await tab.goto('file://' + page);
  await tab.waitForFunction(() => [].some.call(document.querySelectorAll('.slide.on'),
    (el) => getComputedStyle(el).opacity === '1'), null, { timeout: 30000 });
  await tab.screenshot({ path: out });
  await browser.close();
})().catch((e) => {
  console.error(String(e && e.message || e));
  process.exit(1);
});
