// The device's bus daemon killed under the open page: the launcher brings the device back
// on a new bus, the page reconnects by itself, and the app picker lists SpringBoard's apps
// again instead of staying empty.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

const busDaemon = '/usr/bin/dbus-daemon';
const screenshots = path.join(repository, 'test-output', 'bus');
let phone;

before(async () => {
  if (skip) return;
  mkdirSync(screenshots, { recursive: true });
  phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

async function openPicker() {
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.shows('Applications');
  await until(async () => (await phone.rows().count()) >= 12, 'the demo apps in the picker');
}

test('a killed bus daemon brings the device back on a new bus, and the picker lists the apps', { skip }, async () => {
  const { device, page } = phone;
  await openPicker();
  await page.screenshot({ path: path.join(screenshots, '1-picker-before.png') });

  const daemon = device.childPid(busDaemon);
  assert.ok(daemon, 'the bus daemon runs');
  const backboardd = device.backboarddPid();
  process.kill(Number(daemon), 'SIGKILL');
  await until(() => device.backboarddPid() !== backboardd, 'the user interface restarting', 60);
  await until(
    () => {
      const now = device.childPid(busDaemon);
      return now && now !== daemon;
    },
    'a new bus daemon',
    60,
  );

  // The page reconnects by itself and shows the root pane again.
  await page.getByRole('switch').first().waitFor({ timeout: 60000 });
  await page.screenshot({ path: path.join(screenshots, '2-back-on-a-new-bus.png') });
  await openPicker();
  await phone.row('Mail').waitFor();
  await page.screenshot({ path: path.join(screenshots, '3-picker-after.png') });
  assert.equal(device.process.exitCode, null, 'the launcher still runs');
});
