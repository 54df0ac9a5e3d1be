// The device's language, as iOS changes it: choosing another language in the chrome
// shows "Setting Language…" and restarts the Settings app on the same address, which
// comes back at its first screen in that language; the selector always shows the
// device's language; the choice is kept in the device's global preferences, so a respring
// keeps it; `velmo run --language` sets it.

import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { Phone, skip, until } from './phone.mjs';
import { label } from './strings.mjs';

const phones = [];
after(async () => {
  for (const phone of phones) await phone.close();
});

async function boot(options) {
  const phone = await Phone.boot(options);
  phones.push(phone);
  return phone;
}

const selector = (phone) => phone.page.getByRole('combobox', { name: 'Language' });

// The root pane in `language`: its switch named in it, the page connected again.
async function showsRootPaneIn(phone, language) {
  const { page } = phone;
  await page.getByRole('switch', { name: label('Enabled', language), exact: true }).waitFor({ timeout: 60000 });
  await until(async () => (await page.locator('#connection').textContent()) === 'Connected', 'the connection', 60);
  await until(async () => (await selector(phone).inputValue()) === language, `the selector at ${language}`);
  assert.equal(await phone.row(label('Banners', language)).count(), 1);
}

const storedLanguages = (phone) => phone.device.plist('.GlobalPreferences')?.AppleLanguages;

test('a language chosen in the chrome restarts Settings in it, at its first screen', { skip }, async () => {
  const phone = await boot();
  const { page, device } = phone;
  assert.equal(await selector(phone).inputValue(), 'en');
  // Somewhere deeper first: the restart comes back at the first screen.
  await phone.tapRow('Banners');
  await page.getByRole('switch', { name: 'Custom Banners' }).waitFor();
  const backboardd = device.backboarddPid();
  await selector(phone).selectOption('zh-Hans');
  // The system says what it does until it is back.
  await page.getByRole('dialog', { name: 'Setting Language…' }).waitFor();
  await until(() => ![undefined, backboardd].includes(device.backboarddPid()), 'the user interface restarting', 60);
  await showsRootPaneIn(phone, 'zh-Hans');
  assert.equal(new URL(page.url()).origin, device.origin);
  assert.deepEqual(storedLanguages(phone)?.[0], 'zh-Hans');

  // A respring keeps the language, and the selector says so.
  const before = device.backboarddPid();
  await page
    .getByRole('button', { name: label('Respring', 'zh-Hans') })
    .first()
    .click();
  await page
    .getByRole('dialog')
    .getByRole('button', { name: label('Respring', 'zh-Hans') })
    .click();
  await until(() => ![undefined, before].includes(device.backboarddPid()), 'the respring', 60);
  await showsRootPaneIn(phone, 'zh-Hans');

  await selector(phone).selectOption('en');
  await showsRootPaneIn(phone, 'en');
  assert.deepEqual(storedLanguages(phone)?.slice(0, 2), ['en', 'zh-Hans']);
});

test('a device booted in Chinese says so in the selector', { skip }, async () => {
  const phone = await boot({ language: 'zh-Hans' });
  await showsRootPaneIn(phone, 'zh-Hans');
  assert.equal(await selector(phone).locator('option:checked').textContent(), '简体中文');
});
