// The phone from the keyboard alone and through assistive technology: keywords added,
// reordered and deleted without the pointer, alerts that keep the focus and close with
// Escape, segmented controls on the arrow keys, section titles read before their rows,
// and axe-core finding no critical or serious violation on any screen of a walk.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import Ajv2020 from 'ajv/dist/2020.js';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { contrast, pixels } from './measure.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;
let page;

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
  ({ page } = phone);
});

after(async () => {
  await phone?.close();
});

const keywords = () => phone.device.plist('lan.kavor.velmo.dndkeywords')?.dndkeywords ?? [];
const keywordRows = async () =>
  (await phone.rows().locator('.cell-title').allTextContents()).filter((text) => text !== 'New');
const focusedInside = (locator) => locator.evaluate((node) => node.contains(document.activeElement));
const focusedText = () => page.evaluate(() => document.activeElement?.textContent ?? '');

async function addByKeyboard(keyword) {
  await phone.row(/^New$/).focus();
  await page.keyboard.press('Enter');
  const field = phone.dialog().getByRole('textbox');
  await field.waitFor();
  await until(() => focusedInside(field), 'the alert field taking the focus');
  await page.keyboard.type(keyword);
  await page.keyboard.press('Enter');
  await phone.row(keyword).waitFor();
}

test('keywords are added, reordered and deleted from the keyboard alone', { skip }, async () => {
  await phone.tapRow('Do Not Disturb Keywords');
  await phone.shows('Keywords');
  await addByKeyboard('alpha');
  await addByKeyboard('beta');
  assert.deepEqual(await keywordRows(), ['alpha', 'beta']);

  await phone.row('beta').focus();
  await page.keyboard.press('Alt+ArrowUp');
  await until(async () => (await keywordRows())[0] === 'beta', 'beta moving up');
  await until(() => JSON.stringify(keywords()) === '["beta","alpha"]', 'the move in the file');
  await page
    .getByRole('status')
    .filter({ hasText: /beta moved/ })
    .waitFor({ state: 'attached' });
  assert.match(await focusedText(), /beta/, 'the moved row keeps the focus');

  await phone.row('beta').getByRole('button', { name: 'Delete beta' }).focus();
  await page.keyboard.press('Enter');
  await until(async () => /^Delete$/.test((await focusedText()).trim()), 'the Delete button taking the focus');
  await page.keyboard.press('Enter');
  await until(async () => JSON.stringify(await keywordRows()) === '["alpha"]', 'the row going');
  await until(async () => /alpha/.test(await focusedText()), 'the focus on the neighbouring row');
});

// How far a focused button's edge stands out from its fill: the best contrast found
// within 4 px inside the middle of each side, the worst side counting.
async function ringContrast(button) {
  const { x, y, width, height } = await button.boundingBox();
  const region = await pixels(page, { x, y, width, height });
  const fill = region.at(6, Math.floor(region.height / 2));
  const sides = [
    (inset) => region.at(inset, Math.floor(region.height / 2)),
    (inset) => region.at(region.width - 1 - inset, Math.floor(region.height / 2)),
    (inset) => region.at(Math.floor(region.width / 2), inset),
    (inset) => region.at(Math.floor(region.width / 2), region.height - 1 - inset),
  ];
  return Math.min(...sides.map((at) => Math.max(...[0, 1, 2, 3].map((inset) => contrast(at(inset), fill)))));
}

test('the revealed Delete button shows the focus ring, at the end of its row', { skip }, async () => {
  await addByKeyboard('beta');
  for (const appearance of ['Dark', 'Light']) {
    await phone.pressChrome('Appearance', appearance);
    await phone.row('beta').focus();
    await page.keyboard.press('Delete');
    const confirm = phone.row('beta').locator('.delete-confirm');
    await until(
      () => confirm.evaluate((node) => node === document.activeElement),
      'the Delete button taking the focus',
    );
    const ring = await ringContrast(confirm);
    assert.ok(ring >= 3, `${appearance}: the focus ring stands out from the button (${ring}:1)`);
    // As UIKit shows it: at the row's trailing edge, with the reorder control gone.
    const layout = await phone.row('beta').evaluate((row) => {
      const box = (node) => node.getBoundingClientRect();
      const shown = box(row.querySelector('.delete-confirm'));
      const over = [...row.children]
        .filter((part) => !part.matches('.delete-confirm') && part.getClientRects().length > 0)
        .filter((part) => {
          const other = box(part);
          return other.width > 0 && other.left < shown.right && shown.left < other.right;
        });
      return { end: box(row).right - shown.right, over: over.map((part) => part.className) };
    });
    assert.ok(
      Math.abs(layout.end) < 1,
      `${appearance}: the Delete button ends where its row does (${layout.end} px short)`,
    );
    assert.deepEqual(layout.over, [], `${appearance}: nothing of the row under the Delete button`);
    await page.locator('#screen').screenshot({ path: `test-output/delete-focus-${appearance.toLowerCase()}.png` });
    await phone.row('beta').getByRole('button', { name: 'Delete beta' }).click();
    await confirm.waitFor({ state: 'detached' });
  }
  await phone.row('beta').locator('.delete-control').click();
  await phone.row('beta').locator('.delete-confirm').click();
  await until(async () => JSON.stringify(await keywordRows()) === '["alpha"]', 'beta going');
});

test('an alert keeps the focus inside and Escape cancels it', { skip }, async () => {
  // The field that takes the focus wears the page's ring (the system blue), not the browser's.
  for (const appearance of ['Dark', 'Light']) {
    await phone.pressChrome('Appearance', appearance);
    await phone.row(/^New$/).focus();
    await page.keyboard.press('Enter');
    const field = phone.dialog().getByRole('textbox');
    await until(() => focusedInside(field), 'the alert field taking the focus');
    const box = await field.boundingBox();
    const edge = (await pixels(page, { ...box, height: 1, y: box.y + box.height / 2 })).at(1, 0);
    assert.ok(
      Math.abs(edge.r - 0) < 40 && Math.abs(edge.g - 122) < 40 && Math.abs(edge.b - 255) < 40,
      `${appearance}: the focused field's ring is the page's (${JSON.stringify(edge)})`,
    );
    await page.keyboard.press('Escape');
    await field.waitFor({ state: 'detached' });
  }
  await phone.row(/^New$/).focus();
  await page.keyboard.press('Enter');
  const dialog = phone.dialog();
  await dialog.getByRole('textbox').waitFor();
  for (const [index, key] of [...Array(6).fill('Tab'), ...Array(6).fill('Shift+Tab')].entries()) {
    await page.keyboard.press(key);
    assert.equal(await focusedInside(dialog), true, `the focus is in the alert after key ${index + 1} (${key})`);
  }
  await dialog.getByRole('textbox').focus();
  await page.keyboard.type('never');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  assert.deepEqual(await keywordRows(), ['alpha']);
  await phone.back();
  await page.getByRole('switch', { name: 'Enabled', exact: true }).waitFor();
});

test('section titles come before their rows, and segments answer the arrow keys', { skip }, async () => {
  const before = async (first, second) =>
    first.evaluate(
      (node, other) => Boolean(node.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING),
      await second.elementHandle(),
    );
  const title = (text) => page.locator('.section-title', { hasText: text });
  assert.equal(await before(title('Options'), phone.row('Banners')), true);
  assert.equal(await before(phone.row('Time'), title('Rules')), true);
  assert.equal(await before(title('Rules'), phone.row('Notification Filter')), true);

  await phone.tapRow('Display');
  const sizes = page.getByRole('radiogroup', { name: 'Icon Size' });
  await sizes.getByRole('radio', { name: 'Medium' }).focus();
  await page.keyboard.press('ArrowRight');
  await until(
    async () => (await sizes.getByRole('radio', { name: 'Large' }).getAttribute('aria-checked')) === 'true',
    'Large chosen by the arrow key',
  );
  assert.match(await focusedText(), /Large/);
  await phone.back();
  await page.getByRole('switch', { name: 'Enabled', exact: true }).waitFor();
});

// The screens of a walk through the settings, each checked by axe-core, and each
// screen's description against its written definition (docs/screen-description.schema.json). The colours the
// device gives its own texts (a pane's themed bar, the system's secondary grey) are the
// device's; the page's own controls, the chrome and the inspector are held to contrast.
test('axe-core finds no critical or serious violation on any screen', { skip }, async () => {
  const source = readFileSync(path.join(repository, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  const schema = JSON.parse(readFileSync(path.join(repository, 'docs', 'screen-description.schema.json'), 'utf8'));
  const validate = new Ajv2020({ allErrors: true, strict: false }).compile(schema);
  const problems = [];
  const check = async (screen) => {
    if (!validate(await phone.description())) {
      problems.push(
        `${screen}: description: ${validate.errors
          .slice(0, 3)
          .map((error) => `${error.instancePath} ${error.message}`)
          .join('; ')}`,
      );
    }
    if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(source);
    const found = await page.evaluate(async () => {
      const deviceColours = '#screen .status-bar, #screen nav, #screen .label';
      const result = await window.axe.run(document, { resultTypes: ['violations'] });
      return result.violations
        .filter((violation) => ['critical', 'serious'].includes(violation.impact))
        .map((violation) => ({
          ...violation,
          nodes:
            violation.id !== 'color-contrast'
              ? violation.nodes
              : violation.nodes.filter((node) => !document.querySelector(node.target[0])?.closest(deviceColours)),
        }))
        .filter((violation) => violation.nodes.length > 0)
        .map(
          (violation) =>
            `${violation.id}: ${violation.nodes
              .map((node) => node.target.join(' '))
              .slice(0, 3)
              .join(', ')}`,
        );
    });
    for (const violation of found) problems.push(`${screen}: ${violation}`);
  };
  await check('root pane');
  for (const pane of ['Banners', 'Do Not Disturb', 'Display', 'Lock Screen', 'Time']) {
    await phone.tapRow(pane);
    await page.locator('.back-button').waitFor();
    await check(pane);
    await phone.back();
    await page.getByRole('switch', { name: 'Enabled', exact: true }).waitFor();
  }
  await phone.tapRow('Notification Filter');
  await phone.dialog().waitFor();
  await check('filter reminder');
  await phone.answerReminder('OK');
  await phone.tapBarButton('New');
  await phone.shows('Applications');
  await check('app picker');
  await phone.back();
  await phone.answerReminder('OK');
  await phone.back();
  await phone.tapRow('Do Not Disturb Keywords');
  await phone.shows('Keywords');
  await check('keywords');
  await phone.tapRow(/^New$/);
  await phone.dialog().getByRole('textbox').waitFor();
  await check('text-entry alert');
  await phone.choose('Cancel');
  await phone.back();
  await phone.tapRow('Export Settings');
  await phone.dialog().waitFor();
  await check('export');
  await phone
    .dialog()
    .getByRole('button', { name: /^(Close|OK)$/ })
    .click();
  assert.deepEqual(problems, []);
});
