// `velmo ctl screenshot FILE.png`: the page's rendering of the phone, as the browser shows
// it, with the banner of a test notification drawn on it.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository, velmo } from './device.mjs';
import { Phone, skip } from './phone.mjs';

let phone;

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

test('a screenshot of the phone, banner and all', { skip }, async () => {
  const ctl = (...words) => execFileSync(velmo, ['ctl', '--root', phone.device.root, ...words], { encoding: 'utf8' });
  assert.match(
    ctl('notify', '--app', 'com.tencent.xin', '--title', 'Shot', '--message', 'on the phone'),
    /Result: shown as a banner/,
  );
  await phone.page.getByRole('status', { name: 'Notification' }).getByText('on the phone').waitFor();
  mkdirSync(path.join(repository, 'test-output'), { recursive: true });
  const file = path.join(repository, 'test-output', 'ctl-screenshot.png');
  assert.equal(ctl('screenshot', file).trim(), file);
  const png = readFileSync(file);
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  assert.ok(width > 500 && height > width, `a phone-shaped picture, ${width}×${height}`);
  assert.throws(() => ctl('screenshot', path.join(repository, 'test-output', 'shot.jpg')), /FILE\.png/);
});
