// What a person types, taps and searches reaches the device once, in order: text rows
// store on Return, on leaving the field and on Back; text confirmed at once is not
// lost; an input method's composition stores only what it commits; a double click acts
// once; a search after scrolling shows its rows.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, beforeEach, test } from 'node:test';

import { velmo } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

const mainDomain = 'lan.kavor.velmo.prefs';
const run = promisify(execFile);
let phone;
let page;
let monitor;

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
  ({ page } = phone);
  monitor = await phone.device.monitor();
});

after(async () => {
  await phone?.close();
});

beforeEach(async () => {
  if (!skip) await backToRoot();
});

const stored = (key) => phone.device.plist(mainDomain)?.[key];
const inspectorShows = (text) => page.locator('#inspector-list').getByText(text, { exact: true }).first();
const toastShown = async () => page.locator('#toast').isVisible();

// Resolves once the device has answered `count` taps, taken or refused.
function tapsAnswered(count) {
  let answered = 0;
  return new Promise((resolve) => {
    const listener = (response) => {
      if (!response.url().endsWith('/input') || response.request().postDataJSON()?.action !== 'tap') return;
      if (++answered < count) return;
      page.off('response', listener);
      resolve();
    };
    page.on('response', listener);
  });
}
const ctl = (...words) => run(velmo, ['ctl', '--root', phone.device.root, ...words]);

// Back to the root pane, scrolled to its top, from wherever the last test left the phone.
async function backToRoot() {
  const root = page.locator('.back-button[aria-label="Settings"]');
  for (let turn = 0; turn < 10 && (await root.count()) === 0; turn++) {
    const cancel = phone.dialog().getByRole('button', { name: /^(Cancel|OK)$/ });
    if (await cancel.count()) await cancel.first().click();
    else if (await page.locator('.back-button').count()) await phone.back();
    await root.waitFor({ timeout: 2000 }).catch(() => {});
  }
  await page
    .locator('.table-scroll')
    .first()
    .evaluate((table) => {
      table.scrollTop = 0;
    });
  await page.getByRole('switch', { name: 'Enabled', exact: true }).waitFor();
}

async function keywordAlert() {
  await phone.tapRow('Do Not Disturb Keywords');
  await phone.shows('Keywords');
  await phone.tapRow(/^New$/);
  const field = phone.dialog().getByRole('textbox');
  await field.waitFor();
  return field;
}

const keywords = () => phone.device.plist('lan.kavor.velmo.dndkeywords')?.dndkeywords ?? [];

test('a text row stores on Return, on leaving the field and on Back', { skip }, async () => {
  const cases = [
    {
      pane: 'Display',
      row: 'Background Colour',
      key: 'customBackgroundColor',
      text: '#112233',
      end: 'return',
      posted: 'lan.kavor.velmo/ReloadDisplay',
      announced: true,
    },
    {
      pane: 'Lock Screen',
      row: 'Background Colour',
      key: 'lsCustomBackgroundColor',
      text: '#445566',
      end: 'blur',
      posted: 'lan.kavor.velmo/ReloadLockScreen',
      announced: true,
    },
    {
      pane: 'Time',
      row: 'Pattern',
      key: 'customTimeFormat',
      text: 'HH:mm:ss',
      end: 'back',
      posted: 'lan.kavor.velmo/ReloadTime',
      announced: false,
    },
  ];
  for (const { pane, row, key, text, end, posted, announced } of cases) {
    await phone.tapRow(pane);
    const field = page.getByRole('textbox', { name: row });
    // A person taps the row's title as often as the field itself.
    await phone.row(row).getByText(row, { exact: true }).click();
    assert.equal(
      await field.evaluate((node) => node === document.activeElement),
      true,
      `${row} edits after a tap on its title`,
    );
    await field.pressSequentially(text);
    if (end === 'return') await field.press('Enter');
    if (end === 'blur') await page.locator('.navbar-title').click();
    if (end === 'back') await phone.back();
    await until(() => stored(key) === text, `${key} stored after ${end}`);
    await inspectorShows(posted).waitFor();
    if (announced) {
      await until(
        () =>
          monitor
            .lines()
            .some(
              (line) => line.includes(' distributed-notification lan.kavor.prefs.userdefaults ') && line.includes(text),
            ),
        `the announcement of ${key}`,
      );
    }
    await backToRoot();
  }
});

test('`velmo ctl set` on a text row stores it, and so does leaving the pane', { skip }, async () => {
  await ctl('tap', 'Display');
  await ctl('set', 'Background Colour', '#778899');
  await until(() => stored('customBackgroundColor') === '#778899', 'the value set through ctl');
  await ctl('back');
  await page.getByRole('switch', { name: 'Enabled' }).waitFor();
});

test('text confirmed at once goes with its action; Return confirms an alert', { skip }, async () => {
  let field = await keywordAlert();
  await field.fill('quick');
  await phone.dialog().getByRole('button', { name: 'OK', exact: true }).click();
  await phone.row('quick').waitFor();
  assert.deepEqual(keywords(), ['quick']);

  await phone.tapRow(/^New$/);
  field = phone.dialog().getByRole('textbox');
  await field.fill('by return');
  await field.press('Enter');
  await phone.row('by return').waitFor();
  assert.equal(await phone.dialog().count(), 0);
  assert.deepEqual(keywords(), ['quick', 'by return']);
  assert.equal(await toastShown(), false);
  await backToRoot();
});

test('a composition stores only the text it commits, and the field keeps its element', { skip }, async () => {
  const field = await keywordAlert();
  await field.click();
  await field.evaluate((node) => {
    node.dataset.marked = 'yes';
  });
  const sent = [];
  const record = (request) => {
    if (request.url().endsWith('/input')) sent.push(request.postDataJSON());
  };
  page.on('request', record);
  const session = await page.context().newCDPSession(page);
  for (const text of ['y', 'ya', 'yan']) {
    await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  assert.deepEqual(
    sent.filter((input) => input.action !== 'press'),
    [],
    'nothing is sent while composing',
  );
  await session.send('Input.insertText', { text: '验' });
  await new Promise((resolve) => setTimeout(resolve, 400));
  assert.equal(await field.inputValue(), '验');
  assert.equal(await field.getAttribute('data-marked'), 'yes', 'the focused field was never replaced');
  await phone.dialog().getByRole('button', { name: 'OK', exact: true }).click();
  await phone.row('验').waitFor();
  page.off('request', record);
  assert.deepEqual(keywords().slice(-1), ['验']);
  await backToRoot();
});

test('a double click on a link row pushes its pane once', { skip }, async () => {
  const answered = tapsAnswered(2);
  await phone.row('Banners').dblclick();
  await phone.page.getByRole('switch', { name: 'Custom Banners' }).waitFor();
  await answered;
  await phone.back();
  await page.getByRole('switch', { name: 'Enabled' }).waitFor();
  assert.equal(await page.locator('.back-button').getAttribute('aria-label'), 'Settings');
  assert.equal(await toastShown(), false, 'the refused second click shows no error');
});

test('a double click on a picker row adds one rule', { skip }, async () => {
  await phone.tapRow('Notification Replacement');
  await phone.shows('Notification Replacement');
  await phone.tapBarButton('New');
  await phone.shows('Applications');
  await phone.search('mail', 1);
  const answered = tapsAnswered(2);
  await phone.row('Mail').dblclick();
  await answered;
  await phone.shows('Notification Replacement');
  await phone.row('Mail').waitFor();
  assert.equal(phone.device.plist('lan.kavor.velmo.replace').Enabled.length, 1);
  assert.equal(await phone.rows().filter({ hasText: 'Mail' }).count(), 1);
  assert.equal(await toastShown(), false);
  await backToRoot();
});

test('a search after scrolling to the bottom shows what it found', { skip }, async () => {
  await phone.pressChrome('Orientation', 'Landscape');
  await phone.tapRow('Notification Filter');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.shows('Applications');
  const table = page.locator('.table-scroll').first();
  await table.hover();
  for (let turn = 0; turn < 10; turn++) await page.mouse.wheel(0, 400);
  await until(
    () =>
      page.evaluate(() => {
        const scroll = document.querySelector('.table-scroll');
        return (
          scroll.scrollHeight > scroll.clientHeight && scroll.scrollTop + scroll.clientHeight >= scroll.scrollHeight - 2
        );
      }),
    'the picker at its bottom',
  );
  await new Promise((resolve) => setTimeout(resolve, 300));
  await phone.search('mail', 1);
  assert.equal(await phone.row('Mail').isVisible(), true);
  await page.getByRole('button', { name: 'Cancel', exact: true }).click();
  await phone.back();
  await phone.answerReminder('OK');
  await phone.pressChrome('Orientation', 'Portrait');
  await backToRoot();
});
