// When the launcher gives up on the device its address answers every request with 503
// and the reason; the page then shows that the device stopped, and nothing live. When
// the address refuses connections for longer than a respring takes, the device has
// stopped without a word, and the page says so too.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip } from './phone.mjs';

let phone;
let page;

before(async () => {
  if (!skip) phone = await Phone.boot();
  page = phone?.page;
});

after(async () => {
  await phone?.close();
});

test('a stopped device is shown as stopped, with its reason', { skip }, async () => {
  const reason = 'Settings crashed six times in a minute';
  // The launcher's answer once it has given up, for every request from now on.
  await page.route('**/*', (route) =>
    route.fulfill({
      status: 503,
      contentType: 'application/json',
      body: JSON.stringify({ stopped: reason }),
    }),
  );
  await page.getByRole('switch', { name: 'Enabled', exact: true }).click();
  const stopped = page.getByRole('alert').filter({ hasText: 'The device stopped' });
  await stopped.waitFor();
  assert.match(await stopped.textContent(), new RegExp(reason));
  assert.equal(await page.getByRole('switch').count(), 0, 'nothing of the last screen stays');
  assert.equal(await page.locator('#connection').textContent(), 'Stopped');
  for (const button of await page.locator('.chrome button').all()) assert.equal(await button.isDisabled(), true);
  await page.locator('#screen').screenshot({ path: 'test-output/device-stopped.png' });
});

test('an address that refuses connections for longer than a respring takes is shown as stopped', { skip }, async () => {
  const gone = await Phone.boot();
  try {
    const { page: alone } = gone;
    await gone.device.stop();
    const since = Date.now();
    const stopped = alone.getByRole('alert').filter({ hasText: 'The device stopped' });
    await stopped.waitFor({ timeout: 30000 });
    const waited = (Date.now() - since) / 1000;
    assert.ok(waited >= 15, `the page waits as long as a respring may take (${waited} s)`);
    assert.match(await stopped.textContent(), /The display no longer answers/);
    assert.equal(await alone.getByRole('switch').count(), 0, 'nothing of the last screen stays');
    assert.equal(await alone.locator('#connection').textContent(), 'Stopped');
    for (const button of await alone.locator('.chrome button').all()) assert.equal(await button.isDisabled(), true);
    await alone.locator('#screen').screenshot({ path: 'test-output/device-stopped-unanswered.png' });
  } finally {
    await gone.close();
  }
});
