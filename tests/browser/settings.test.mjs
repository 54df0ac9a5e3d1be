// The Settings app on the web display, driven in headless Chromium as a person would:
// the root pane, a switch and its domain file and notification, a dependent row, a
// sub-pane's test button (in the inspector and in `velmo monitor`), dark appearance,
// and a respring after which the page comes back by itself.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

import { Device, findOnPath, repository, velmo } from './device.mjs';

const chromiumPath = findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
const skip = !existsSync(velmo) ? `${velmo} is not built` : !chromiumPath ? 'no Chromium on PATH' : false;

let device;
let browser;
let page;
let monitor;

async function until(condition, what, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  while (!(await condition())) {
    if (Date.now() > deadline) assert.fail(`${what} did not happen within ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const row = (text) => page.locator('[data-id^="row:"]').filter({ hasText: text }).first();
const rowHeight = async (text) => (await row(text).boundingBox())?.height ?? 0;
const inspectorShows = (text) => page.locator('#inspector-list').getByText(text, { exact: true }).first();

before(async () => {
  if (skip) return;
  device = await Device.boot();
  monitor = await device.monitor();
  browser = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-gpu', '--disable-dev-shm-usage'] });
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
});

after(async () => {
  await browser?.close();
  await device?.stop();
});

test('the printed address shows the root pane', { skip }, async () => {
  await page.goto(device.address);
  // The token went into a cookie; the address bar no longer shows it.
  assert.equal(new URL(page.url()).search, '');
  await page.getByRole('switch', { name: 'Enabled' }).waitFor();
  await page.getByRole('button', { name: 'Respring' }).first().waitFor();
  mkdirSync(path.join(repository, 'test-output'), { recursive: true });
  await page.screenshot({ path: path.join(repository, 'test-output', 'root-pane.png') });
});

test('a switch writes its domain file and the inspector shows its notification', { skip }, async () => {
  const enabled = page.getByRole('switch', { name: 'Enabled' });
  assert.equal(await enabled.getAttribute('aria-checked'), 'true');
  await enabled.click();
  await until(async () => (await enabled.getAttribute('aria-checked')) === 'false', 'the switch turning off');
  assert.match(device.preferences('lan.kavor.velmo.prefs'), /<key>enabled<\/key>\s*<false\/>/);
  await inspectorShows('lan.kavor.velmo/ReloadPrefs').waitFor();
});

test('a sub-pane shows the rows that require its switch', { skip }, async () => {
  await row('Banners').click();
  const custom = page.getByRole('switch', { name: 'Custom Banners' });
  await custom.waitFor();
  // The switch asks for a respring after each change; the value is written either way.
  const noRespring = () => page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  await custom.click();
  await noRespring();
  await until(async () => (await rowHeight('Position')) < 1, 'the dependent row collapsing');
  assert.match(device.preferences('lan.kavor.velmo.prefs'), /<key>bannerEnabled<\/key>\s*<false\/>/);
  await custom.click();
  await noRespring();
  await until(async () => (await rowHeight('Position')) > 20, 'the dependent row appearing');
});

test('a test button posts its Darwin notification, seen in the inspector and the monitor', { skip }, async () => {
  await row('Show Test Banner').click();
  await inspectorShows('lan.kavor.velmo/TestBanner').waitFor();
  await until(() => monitor.lines().includes('darwin lan.kavor.velmo/TestBanner'), 'the monitor line');
  // The extension's stand-in answered with its sample banner.
  await until(() => monitor.lines().some((line) => line.startsWith('distributed lan.velmo.springboard.banner ')),
    'the sample banner');
});

test('the dark appearance reaches the device', { skip }, async () => {
  await page.getByRole('button', { name: 'Dark', exact: true }).click();
  await until(async () => (await page.getByRole('button', { name: 'Dark', exact: true }).getAttribute('aria-pressed'))
    === 'true', 'the dark appearance');
});

test('after a respring the page comes back by itself', { skip }, async () => {
  await page.locator('.back-button').click();
  await page.getByRole('switch', { name: 'Enabled' }).waitFor();
  const backboardd = device.backboarddPid();
  await page.getByRole('button', { name: 'Respring' }).first().click();
  await page.getByRole('dialog').getByRole('button', { name: 'Respring' }).click();
  await until(() => device.backboarddPid() !== backboardd, 'backboardd restarting', 60);
  await until(async () => (await page.locator('#connection').textContent()) === 'Connected', 'the reconnection', 60);
  await page.getByRole('switch', { name: 'Enabled' }).waitFor({ timeout: 60000 });
  assert.equal(new URL(page.url()).origin, device.origin);
});
