// A switch moves as soon as it is tapped, before the device has written anything; the
// device's next description confirms it, and a refused tap puts it back.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip, until } from './phone.mjs';

let phone;
let page;

before(async () => {
  if (!skip) phone = await Phone.boot();
  page = phone?.page;
});

after(async () => {
  await phone?.close();
});

const enabled = () => page.getByRole('switch', { name: 'Enabled', exact: true });

test('the switch moves at once and the device confirms it', { skip }, async () => {
  // The device takes its time with this tap.
  await page.route('**/input', async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await route.continue();
  });
  const tapped = Date.now();
  await enabled().click();
  assert.equal(await enabled().getAttribute('aria-checked'), 'false');
  assert.ok(Date.now() - tapped < 1000, 'moved before the device answered');
  await until(() => phone.device.plist('lan.kavor.velmo.prefs')?.enabled === false, 'the file written');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await enabled().getAttribute('aria-checked'), 'false');
  await page.unroute('**/input');
});

test('a refused tap puts the switch back', { skip }, async () => {
  await page.route('**/input', (route) =>
    route.fulfill({
      status: 409,
      contentType: 'application/json',
      body: '{"error": "the screen has changed"}',
    }),
  );
  await enabled().click();
  await until(async () => (await enabled().getAttribute('aria-checked')) === 'false', 'the switch back off');
  await page.unroute('**/input');
});
