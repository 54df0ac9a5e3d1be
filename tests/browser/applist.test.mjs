// The app picker on the web display: opened from the filter list's "New", searched by a
// Han and a Latin name, cancelled back to the full list, and a pick that becomes a rule.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip, until } from './phone.mjs';

const preferences = 'lan.kavor.velmo.prefs';
let phone;

before(async () => {
  if (!skip) phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

test('the picker opens from the filter list, searches, and its pick becomes a rule', { skip }, async () => {
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.shows('Applications');
  await until(async () => (await phone.rows().count()) >= 12, 'the demo apps');
  const all = await phone.rows().count();

  await phone.search('微', 2);
  assert.deepEqual(await phone.rows().locator('.cell-title').allTextContents(), ['微博', '微信']);
  // A Latin name is found whatever its case; identifiers are not searched.
  await phone.search('MAIL', 1);
  await phone.row('Mail').waitFor();
  await phone.search('com.example', 0);
  await phone.page.getByRole('button', { name: 'Cancel', exact: true }).click();
  await until(async () => (await phone.rows().count()) === all, 'the full list after Cancel');

  await phone.search('微', 2);
  await phone.row('微信').click();
  await phone.shows('Notification Filter');
  // The reminder comes back with the list; declining it stores that choice.
  await phone.answerReminder('Do not remind again');
  await phone.row('微信').waitFor();
  assert.match(await phone.row('微信').textContent(), /Tap to change/);

  const file = phone.device.plist(preferences);
  assert.deepEqual(file.Enabled, [
    { sectionID: 'com.example.wechat', condition: 'or', mode: 'blacklist', action: 'saveVelmoApp', items: [] },
  ]);
  assert.deepEqual(file.Disabled, []);
  assert.equal(phone.device.plist('lan.kavor.velmo.base').NotificationAlert, true);
});

test('declined, the reminder stays away when the list appears again', { skip }, async () => {
  await phone.back();
  await phone.tapRow('Notification Filter');
  // The pane decides on its reminder as it appears, before its list arrives: a screen that shows
  // the list would show the reminder with it.
  await phone.row('微信').waitFor();
  assert.equal(await phone.dialog().count(), 0);
  assert.deepEqual((await phone.description()).layers, []);
});
