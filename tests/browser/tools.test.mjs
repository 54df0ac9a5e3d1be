// The device's tools beside the phone, as a rule author uses them: the inspector's history
// (an entry of each kind after what causes it, times and processes, the filter, the diff
// of a write, Clear on the device, history across a respring), the preference domains
// viewer editing a key that the pane shows on re-open and values deep inside a domain, and
// the "Test a notification" panel with a blocked, a saved, a replaced and a let-through case.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository, velmo } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;
let page;
const screenshots = path.join(repository, 'test-output');
const inspector = () => page.locator('#inspector-list');
const entry = (kind, name) => inspector().locator(`li[data-event-kind="${kind}"]`).filter({ hasText: name }).first();
const shoot = (name) => page.screenshot({ path: path.join(screenshots, `tools-${name}.png`), fullPage: true });

before(async () => {
  if (skip) return;
  mkdirSync(screenshots, { recursive: true });
  phone = await Phone.boot();
  page = phone.page;
});

after(async () => {
  await phone?.close();
});

const defaults = (...words) => execFileSync(velmo, ['defaults', '--root', phone.device.root, ...words]);

test(
  'the inspector has an entry of each kind after what causes it, with times, a filter and a diff',
  { skip },
  async () => {
    const enabled = page.getByRole('switch', { name: 'Enabled' });
    await enabled.click();
    await entry('file-written', 'lan.kavor.velmo.prefs.plist').waitFor();
    await entry('darwin-notification', 'lan.kavor.velmo/ReloadPrefs').waitFor();
    await entry('distributed-notification', 'lan.velmo.extension.preferences').waitFor();
    await entry('process-started', 'velmo-settings').waitFor();
    assert.match(
      await entry('file-written', 'prefs.plist').locator('.inspector-when').textContent(),
      /^\+\d+\.\d{3} s · \d\d:\d\d:\d\d\.\d{3} · velmo-settings$/,
    );

    // The filter keeps one kind, then a text.
    await page.getByLabel('Kind').selectOption('file-written');
    await until(
      async () =>
        (await inspector().locator('li:visible').count()) ===
        (await inspector().locator('li[data-event-kind="file-written"]').count()),
      'only file writes shown',
    );
    await page.getByLabel('Kind').selectOption('');
    await page.getByLabel('Filter the inspector').fill('ReloadPrefs');
    await until(
      async () =>
        (await inspector().locator('li:visible').count()) >= 1 &&
        (await inspector().locator('li:visible').filter({ hasNotText: 'ReloadPrefs' }).count()) === 0,
      'the text filter',
    );
    await page.getByLabel('Filter the inspector').fill('');

    // The write's diff: false → true is one changed line, and both versions download.
    await entry('file-written', 'prefs.plist').getByRole('button', { name: 'Show the change' }).click();
    const dialog = page.getByRole('dialog', { name: /The change of/ });
    await dialog.locator('.diff-added').filter({ hasText: '<false/>' }).waitFor();
    await shoot('diff');
    const downloading = page.waitForEvent('download');
    await dialog.getByRole('button', { name: 'Download after' }).click();
    assert.match((await downloading).suggestedFilename(), /after/);
    await dialog.getByRole('button', { name: 'Close' }).click();
    await enabled.click(); // back on
  },
);

test('sounds, haptics, URLs and spawns show as they happen', { skip }, async () => {
  await phone.tapRow('Banners');
  const position = page.getByRole('radiogroup').first();
  if (await position.count()) await position.getByRole('radio').last().click();
  await phone.back();
  await phone.tapRow('Open Velmo App');
  await entry('message', 'openAppVelmo').or(entry('url-opened', '')).first().waitFor();
  await shoot('inspector');
});

test("Clear clears the device's history, and the history outlives a respring", { skip }, async () => {
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  await entry('inspector-cleared', 'journal').waitFor();
  await until(async () => (await inspector().locator('li').count()) === 1, 'only the clear is left');
  await phone.tapBarButton('Respring');
  await phone.choose('Respring');
  // The new Settings host shows the journal: the spawn that caused the respring is there.
  await entry('process-spawned', '/usr/bin/killall').waitFor({ timeout: 60000 });
  await entry('process-exited', 'backboardd').waitFor();
  await page.getByRole('switch', { name: 'Enabled' }).waitFor({ timeout: 60000 });
  // The launcher's own kinds each have a colour of their own, none the grey of an unknown kind.
  await entry('process-started', 'backboardd').waitFor();
  const colours = await Promise.all(
    ['process-spawned', 'process-started', 'process-exited', 'inspector-cleared'].map((kind) =>
      inspector()
        .locator(`li[data-event-kind="${kind}"] .inspector-kind`)
        .first()
        .evaluate((badge) => getComputedStyle(badge).backgroundColor),
    ),
  );
  const unknown = await page.evaluate(() => {
    const badge = document.createElement('span');
    badge.className = 'inspector-kind other';
    document.body.append(badge);
    const colour = getComputedStyle(badge).backgroundColor;
    badge.remove();
    return colour;
  });
  assert.equal(new Set([...colours, unknown]).size, colours.length + 1, `${colours} beside ${unknown}`);
  await shoot('history');
});

test('the domains viewer edits a key, and the pane shows it on re-open', { skip }, async () => {
  const form = page.getByRole('form', { name: 'Edit a key' });
  await until(async () => (await form.getByLabel('Domain').locator('option').count()) > 0, 'the domains listed');
  await form.getByLabel('Domain').selectOption('lan.kavor.velmo.prefs');
  await form.getByLabel('Key').fill('bannerEnabled');
  await form.getByLabel('Type').selectOption('boolean');
  await form.getByLabel('Value').fill('false');
  await form.getByRole('button', { name: 'Set' }).click();
  await until(() => phone.device.plist('lan.kavor.velmo.prefs')?.bannerEnabled === false, 'the key written');
  const tree = page.locator('#domains-tree details[data-domain="lan.kavor.velmo.prefs"]');
  await tree.locator('summary').click();
  await until(async () => (await tree.getAttribute('open')) !== null, 'the domain open');
  await tree.getByText('bannerEnabled:').waitFor();
  // Written like `defaults write`: no notification for it.
  assert.equal(await entry('darwin-notification', 'ReloadBanner').count(), 0);
  await phone.tapRow('Banners');
  await until(
    async () => (await page.getByRole('switch', { name: 'Custom Banners' }).getAttribute('aria-checked')) === 'false',
    'the pane shows the edited key',
  );
  await shoot('domains');
  await phone.back();
});

test(
  'a write sends the domains viewer only the list and the trees of the open domains it changed',
  { skip },
  async () => {
    // A heavy main file must cost nothing while its domain is closed.
    const reads = [];
    const lists = [];
    const onRequest = (request) => {
      if (request.url().endsWith('/tool/domains') && request.postDataJSON().action === 'read') {
        reads.push(request.postDataJSON().domain);
      }
    };
    const onResponse = async (response) => {
      if (response.url().endsWith('/tool/domains') && response.request().postDataJSON().action === 'list') {
        lists.push(await response.text());
      }
    };
    const openDomain = 'com.example.open';
    defaults('write', openDomain, 'items', '(kept)');
    await page.locator('#domains-refresh').click();
    const opened = page.locator(`#domains-tree details[data-domain="${openDomain}"]`);
    const main = page.locator('#domains-tree details[data-domain="lan.kavor.velmo.prefs"]');
    if ((await main.getAttribute('open')) !== null) await main.locator('summary').first().click();
    if ((await opened.getAttribute('open')) === null) await opened.locator('summary').first().click();
    await opened.getByText('items:').waitFor();

    page.on('request', onRequest);
    page.on('response', onResponse);
    const enabled = page.getByRole('switch', { name: 'Enabled' });
    const written = await inspector().locator('li[data-event-kind="file-written"]').count();
    await enabled.click();
    await until(
      async () => (await inspector().locator('li[data-event-kind="file-written"]').count()) > written,
      'the switch written',
    );
    // The open domain changes after it: its tree is asked for again, the closed one's never.
    defaults('write', openDomain, 'items', '(kept, again)');
    await until(() => reads.includes(openDomain), 'the open domain asked for again');
    await opened.getByText('again').waitFor();
    page.off('request', onRequest);
    page.off('response', onResponse);
    await enabled.click();

    assert.deepEqual([...new Set(reads)], [openDomain]);
    assert.ok(lists.length > 0, 'the list asked for again');
    for (const body of lists) assert.doesNotMatch(body, /"entries"/, 'the list carries no values');
  },
);

test('the domains viewer edits, adds and deletes values deep inside a domain', { skip }, async () => {
  // Keys with dots and slashes: the form keeps a path's steps apart.
  defaults('write', 'com.example.nested', 'a.b/c', '{list = (one, {deep = x;});}');
  const form = page.getByRole('form', { name: 'Edit a key' });
  await page.locator('#domains-refresh').click();
  const tree = page.locator('#domains-tree details[data-domain="com.example.nested"]');
  await tree.locator('summary').first().click();
  await tree.getByRole('button', { name: 'Edit a.b/c › list › 1 › deep', exact: true }).click();
  assert.equal(await page.locator('#domains-place').textContent(), 'a.b/c › list › 1');
  assert.equal(await form.getByLabel('Key').inputValue(), 'deep');
  assert.equal(await form.getByLabel('Value').inputValue(), 'x');
  await form.getByLabel('Type').selectOption('integer');
  await form.getByLabel('Value').fill('5');
  await form.getByRole('button', { name: 'Set' }).click();
  const nested = () => phone.device.plist('com.example.nested')?.['a.b/c'];
  await until(() => nested()?.list?.[1]?.deep === 5, 'the nested key written as an integer');

  // Added at the end of the array: the form offers the next index.
  await tree.getByRole('button', { name: 'Add to a.b/c › list', exact: true }).click();
  assert.equal(await form.getByLabel('Index').inputValue(), '2');
  await form.getByLabel('Type').selectOption('boolean');
  await form.getByLabel('Value').fill('true');
  await form.getByRole('button', { name: 'Set' }).click();
  await until(() => nested()?.list?.[2] === true, 'the item appended');

  await tree.getByRole('button', { name: 'Edit a.b/c › list › 0', exact: true }).click();
  await form.getByRole('button', { name: 'Delete' }).click();
  await until(() => JSON.stringify(nested()?.list) === JSON.stringify([{ deep: 5 }, true]), 'the first item deleted');
  await tree.getByRole('button', { name: 'Edit a.b/c › list › 1', exact: true }).waitFor();
  await shoot('domains-nested');

  // Back at the top level, the key is a plain key of the domain again.
  await page.getByRole('button', { name: 'Top level' }).click();
  assert.equal(await page.locator('#domains-place').textContent(), 'top level');
  await form.getByLabel('Key').fill('plain');
  await form.getByLabel('Type').selectOption('string');
  await form.getByLabel('Value').fill('text');
  await form.getByRole('button', { name: 'Set' }).click();
  await until(() => phone.device.plist('com.example.nested')?.plain === 'text', 'the top-level key written');
});

test('the notification panel shows what the rules do: blocked, saved, replaced, let through', { skip }, async () => {
  defaults(
    'write',
    'lan.kavor.velmo.prefs',
    'Enabled',
    '({sectionID = com.tencent.xin; mode = blacklist; condition = or; action = block;' +
      '  items = ({type = message; method = contains; keyword = ad;});},' +
      ' {sectionID = com.apple.MobileSMS; mode = whitelist; condition = or;' +
      '  items = ({type = title; method = contains; keyword = Mum;});})',
  );
  defaults('write', 'lan.kavor.velmo.prefs', 'dndAllowEnabled', '-bool', 'YES');
  defaults(
    'write',
    'lan.kavor.velmo.replace',
    'Enabled',
    '({sectionID = com.tencent.xin; type = title; method = contains; keyword = Boss;' +
      '  replaceSectionID = ""; replaceTitle = Someone; replaceMessage = "";})',
  );
  defaults('write', 'lan.kavor.velmo.dndkeywords', 'dndkeywords', '-array', 'urgent');
  const form = page.locator('#notify-form');
  const outcome = page.getByRole('status', { name: 'What the rules do' });
  const send = async (fields, expected) => {
    for (const [name, value] of Object.entries(fields)) {
      if (name === 'doNotDisturb') await form.getByLabel('Do Not Disturb is on').setChecked(value);
      else await form.getByLabel(name, { exact: true }).fill(value);
    }
    await form.getByRole('button', { name: 'Send' }).click();
    await outcome.locator('.tool-verdict').filter({ hasText: expected }).waitFor();
    await outcome.getByText('A preview of the stored meaning').waitFor();
  };
  await send({ App: 'com.tencent.xin', Title: 'Shop', Subtitle: '', Message: 'an ad', doNotDisturb: false }, 'Blocked');
  await outcome.getByText('Condition 1 matched: message contains "ad".').waitFor();
  await send({ App: 'com.apple.MobileSMS', Title: 'Spam', Message: 'hello' }, 'Saved in the Velmo app');
  await send({ App: 'com.tencent.xin', Title: 'Boss', Message: 'call me' }, 'Shown as a banner');
  await outcome.getByText('com.tencent.xin: Someone — call me', { exact: false }).waitFor();
  // The banner is drawn on the phone.
  await page.getByRole('status', { name: 'Notification' }).getByText('Someone').waitFor();
  await shoot('notify-replaced');
  await send(
    { App: 'com.tencent.xin', Title: 'Boss', Message: 'urgent call', doNotDisturb: true },
    'Shown as a banner',
  );
  await outcome.getByText('the keyword "urgent" lets it through', { exact: false }).waitFor();
  await send(
    { App: 'com.tencent.xin', Title: 'Hi', Message: 'later', doNotDisturb: true },
    'Held back by Do Not Disturb',
  );
});
