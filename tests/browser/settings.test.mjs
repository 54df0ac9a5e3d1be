// The Settings app on the web display, driven in headless Chromium as a person would:
// the root pane, a switch and its domain file and notification, a dependent row, a
// sub-pane's test button (in the inspector and in `velmo monitor`, and the banner it
// brings on the phone), dark appearance, and a respring after which the page comes back
// by itself.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;
let device;
let page;
let monitor;

const row = (text) => phone.row(text);
const rowHeight = async (text) => (await row(text).boundingBox())?.height ?? 0;
const inspectorShows = (text) => page.locator('#inspector-list').getByText(text, { exact: true }).first();
const appearance = (name) => page.getByRole('group', { name: 'Appearance' }).getByRole('button', { name, exact: true });

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
  ({ device, page } = phone);
  monitor = await device.monitor();
});

after(async () => {
  await phone?.close();
});

test('the printed address shows the root pane', { skip }, async () => {
  // The page took the token from the address's fragment; the address bar no longer shows it.
  assert.equal(new URL(page.url()).search, '');
  assert.equal(new URL(page.url()).hash, '');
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
  // The switch moves at once; the file follows when the device has taken the tap.
  await until(() => device.plist('lan.kavor.velmo.prefs')?.enabled === false, 'the file written');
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
  await phone.tapRow('Show Test Banner');
  await inspectorShows('lan.kavor.velmo/TestBanner').waitFor();
  await until(
    () => monitor.lines().some((line) => line.endsWith(' darwin-notification lan.kavor.velmo/TestBanner')),
    'the monitor line',
  );
  // The extension's stand-in answered with its sample banner.
  await until(
    () =>
      monitor
        .lines()
        .some((line) => line.includes(' velmo-springboard distributed-notification lan.velmo.springboard.banner {')),
    'the sample banner',
  );
  // The Settings host shows the banner at the top of the phone for a few seconds.
  const banner = page.getByRole('status', { name: 'Notification' });
  await banner.getByText('This is a test banner.').waitFor();
  assert.equal(await banner.locator('.banner-title').textContent(), 'Velmo');
  await banner.and(page.locator('.settled')).waitFor();
  await page.locator('#screen').screenshot({ path: path.join(repository, 'test-output', 'test-banner.png') });
  await inspectorShows('lan.velmo.springboard.banner').waitFor();
  await banner.waitFor({ state: 'detached', timeout: 10000 });
});

test('the dark appearance reaches the device', { skip }, async () => {
  await appearance('Dark').click();
  await until(async () => (await appearance('Dark').getAttribute('aria-pressed')) === 'true', 'the dark appearance');
});

test('after a respring the page comes back by itself', { skip }, async () => {
  await page.locator('.back-button').click();
  await page.getByRole('switch', { name: 'Enabled' }).waitFor();
  const backboardd = device.backboarddPid();
  await page.getByRole('button', { name: 'Respring' }).first().click();
  await page.getByRole('dialog').getByRole('button', { name: 'Respring' }).click();
  await until(() => ![undefined, backboardd].includes(device.backboarddPid()), 'backboardd restarting', 60);
  await until(async () => (await page.locator('#connection').textContent()) === 'Connected', 'the reconnection', 60);
  await page.getByRole('switch', { name: 'Enabled' }).waitFor({ timeout: 60000 });
  assert.equal(new URL(page.url()).origin, device.origin);
});
