// The browser of `velmo ctl screenshot`: opens the display's address in headless Chromium
// (the one the browser tests use), waits until the phone shows a screen and saves the
// page's rendering of the phone as a PNG.
//
//   node velmo-screenshot.mjs ADDRESS FILE

import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [address, file] = process.argv.slice(2);

function findOnPath(names) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      try {
        accessSync(path.join(folder, name), constants.X_OK);
        return path.join(folder, name);
      } catch {
        // Not in this folder.
      }
    }
  }
  return undefined;
}

const executablePath = findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
if (!address || !file) {
  console.error('usage: node velmo-screenshot.mjs ADDRESS FILE');
  process.exit(64);
}
if (!executablePath) {
  console.error('no Chromium on PATH (scripts/setup installs it)');
  process.exit(1);
}
const browser = await chromium.launch({ executablePath, args: ['--disable-gpu', '--disable-dev-shm-usage'] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 2 });
  await page.goto(address);
  await page.locator('#screen > *').first().waitFor({ timeout: 20000 });
  // The screen is drawn once its fonts have loaded and the connection is live.
  await page.evaluate(() => document.fonts.ready);
  await page.locator('#device').screenshot({ path: file });
} finally {
  await browser.close();
}
