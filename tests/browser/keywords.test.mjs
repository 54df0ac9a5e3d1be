// Do-not-disturb keywords on the web display: added through the alert (a duplicate kept,
// an empty one ignored), one deleted, and "lan.kavor.velmo.dndkeywords.plist", which the
// deletion reaches only with the next write, when the screen goes.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip, until } from './phone.mjs';

let phone;

before(async () => {
  if (!skip) phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

const keywords = () => phone.device.plist('lan.kavor.velmo.dndkeywords')?.dndkeywords;
const keywordRows = async () => (await phone.rows().locator('.cell-title').allTextContents()).slice(0, -1);

async function add(keyword) {
  await phone.tapRow(/^New$/);
  await phone.typeInAlert(keyword);
  await phone.choose('OK');
}

test('keywords are added as typed, duplicates kept and empty ones ignored', { skip }, async () => {
  await phone.tapRow('Do Not Disturb Keywords');
  await phone.shows('Keywords');
  await add('urgent');
  await add('urgent');
  await add('');
  await add(' call me ');
  await until(async () => (await keywordRows()).length === 3, 'three keyword rows');
  assert.deepEqual(await keywordRows(), ['urgent', 'urgent', ' call me ']);
  assert.deepEqual(keywords(), ['urgent', 'urgent', ' call me ']);
});

test('a deletion reaches the file when the screen goes', { skip }, async () => {
  await phone.row('urgent').getByRole('button', { name: 'Delete urgent' }).click();
  await phone.row('urgent').getByRole('button', { name: 'Delete', exact: true }).click();
  await until(async () => (await keywordRows()).length === 2, 'the row going');
  assert.deepEqual(await keywordRows(), ['urgent', ' call me ']);
  assert.deepEqual(keywords(), ['urgent', 'urgent', ' call me ']);

  await phone.back();
  await phone.page.getByRole('switch', { name: 'Enabled' }).waitFor();
  assert.deepEqual(keywords(), ['urgent', ' call me ']);
});
