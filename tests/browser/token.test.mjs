// The display's token stays with its own page: the address carries it in the fragment,
// the page sends it as a bearer header, no cookie holds it, so another server on
// 127.0.0.1 opened in the same browser never sees it; a page without it says how to get
// one, and `velmo ctl url` prints the address.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';

import { velmo } from './device.mjs';
import { Phone, skip } from './phone.mjs';

let phone;
let page;
let other;
const seen = [];

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
  ({ page } = phone);
  other = createServer((request, response) => {
    seen.push({ url: request.url, headers: request.headers });
    response.setHeader('Content-Type', 'text/html');
    response.end('<!doctype html><title>another server</title><p>another server</p>');
  });
  await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
});

after(async () => {
  other?.close();
  await phone?.close();
});

const token = () => new URL(phone.device.address).hash.replace('#token=', '');

test('the address carries the token in its fragment, which the page takes out of the bar', { skip }, async () => {
  assert.match(new URL(phone.device.address).hash, /^#token=[0-9a-f]{64}$/);
  assert.equal(new URL(page.url()).hash, '');
  assert.equal(new URL(page.url()).search, '');
  assert.deepEqual(await page.context().cookies(), []);
  const url = execFileSync(velmo, ['ctl', '--root', phone.device.root, 'url'], { encoding: 'utf8' }).trim();
  assert.equal(url, phone.device.address);
  // A reload in the same tab keeps working.
  await page.reload();
  await page.getByRole('switch', { name: 'Enabled', exact: true }).waitFor();
});

test('another server on 127.0.0.1 opened in the same browser never sees the token', { skip }, async () => {
  // One browser context, as a person's browser: the display first, then the other server.
  const context = await phone.browser.newContext();
  const display = await context.newPage();
  await display.goto(phone.device.address);
  await display.getByRole('switch', { name: 'Enabled', exact: true }).waitFor();
  const elsewhere = await context.newPage();
  await elsewhere.goto(`http://127.0.0.1:${other.address().port}/`);
  await elsewhere.getByText('another server').waitFor();
  assert.deepEqual(await context.cookies(), []);
  await context.close();
  assert.ok(seen.length > 0);
  for (const { url, headers } of seen) {
    assert.equal(JSON.stringify({ url, headers }).includes(token()), false);
  }
});

test('a request with the old cookie, or the token in a query, is refused', { skip }, async () => {
  const origin = phone.device.origin;
  const asCookie = await fetch(`${origin}/screen`, {
    headers: { Cookie: `velmo-token-${new URL(origin).port}=${token()}` },
  });
  assert.equal(asCookie.status, 401);
  const inQuery = await fetch(`${origin}/screen?token=${token()}`);
  assert.equal(inQuery.status, 401);
  const asBearer = await fetch(`${origin}/screen`, { headers: { Authorization: `Bearer ${token()}` } });
  assert.equal(asBearer.status, 200);
});

test('a page opened without the token says how to get one', { skip }, async () => {
  const bare = await phone.browser.newPage();
  await bare.goto(phone.device.origin);
  const message = bare.getByRole('alert').filter({ hasText: 'token' });
  await message.waitFor();
  assert.match(await message.textContent(), /velmo ctl url/);
  assert.match(await message.textContent(), /#token=/);
  assert.equal(await bare.getByRole('switch').count(), 0);
  await bare.close();
});
