// A document too large for the display (20 MiB) is refused with a toast, and that leaves
// nothing behind: the very next tap, the picker's Cancel, goes through and closes it.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip } from './phone.mjs';

let phone;
let folder;

before(async () => {
  if (skip) return;
  folder = mkdtempSync(path.join(tmpdir(), 'velmo-upload-'));
  phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

test("after a refused 20 MiB document the picker's Cancel closes it at once", { skip }, async () => {
  const { page } = phone;
  const file = path.join(folder, 'huge.plist');
  writeFileSync(file, Buffer.alloc(20 * 1024 * 1024, 0x41));
  const answers = [];
  page.on('response', (response) =>
    answers.push(`${response.request().method()} ${new URL(response.url()).pathname} ${response.status()}`),
  );

  await phone.tapRow('Import Settings');
  const picker = page.getByRole('dialog', { name: 'Browse' });
  await picker.getByLabel('Choose a document').setInputFiles(file);
  await page.getByText('The document could not be handed to the device').waitFor();
  mkdirSync(path.join(repository, 'test-output'), { recursive: true });
  await page.screenshot({ path: path.join(repository, 'test-output', 'upload-refused.png') });

  const cancelled = page.waitForResponse((response) => response.url().endsWith('/input'));
  await picker.getByRole('button', { name: 'Cancel' }).click();
  assert.equal((await cancelled).status(), 200, answers.join('\n'));
  await picker.waitFor({ state: 'detached' });
  await phone.row('Import Settings').waitFor();
  assert.ok(
    !answers.some((answer) => / 41[0-9]$/.test(answer) && !answer.startsWith('POST /upload')),
    `a request after the refused one was refused too:\n${answers.join('\n')}`,
  );
});
