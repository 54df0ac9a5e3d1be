// The device in the window: on a laptop's 1366 x 768 window the phone is fitted to the
// window's height by default, whole and still driven as usual (a tap, a drag onto a
// section), and "Fit to window" turns it back to its own size; a tablet in landscape
// keeps the inspector beside it on the page.

import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { box, inside } from './measure.mjs';
import { Phone, skip, until } from './phone.mjs';

const phones = [];
after(async () => {
  for (const phone of phones) await phone.close();
});

async function boot(viewport) {
  const phone = await Phone.boot({ viewport });
  phones.push(phone);
  return phone;
}

const fitButton = (page) => page.getByRole('group', { name: 'View' }).getByRole('button', { name: 'Fit to window' });
const windowBox = (page) => ({ x: 0, y: 0, ...page.viewportSize() });

test(
  'on a small window the phone is fitted whole, works as usual, and can be shown at its size',
  { skip },
  async () => {
    const phone = await boot({ width: 1366, height: 768 });
    const { page } = phone;
    assert.equal(await fitButton(page).getAttribute('aria-pressed'), 'true', 'fitted by default, as it does not fit');
    const device = page.locator('#device');
    assert.ok(inside(await box(device), windowBox(page)), 'the whole phone shows');
    assert.ok(inside(await box(page.locator('.inspector')), windowBox(page)), 'and the inspector beside it');

    // A drag onto a section lands where it is dropped, scaled or not.
    await phone.tapRow('Notification Filter');
    await phone.answerReminder('OK');
    await phone.tapBarButton('New');
    await phone.pickApp('tele', 'Telegram');
    await phone.answerReminder('OK');
    const invalid = page.locator('.section-title', { hasText: 'Invalid' });
    await page.getByRole('button', { name: 'Reorder Telegram', exact: true }).dragTo(invalid);
    await until(
      () => phone.device.plist('lan.kavor.velmo.prefs')?.Disabled?.length === 1,
      'the rule reaching "Invalid"',
    );
    await phone.back();

    await fitButton(page).click();
    await until(async () => (await fitButton(page).getAttribute('aria-pressed')) === 'false', 'fitting turned off');
    assert.ok(
      (await box(device)).height > page.viewportSize().height,
      'the phone at its own size is taller than the window',
    );
  },
);

test('a tablet in landscape keeps the inspector beside it', { skip }, async () => {
  const phone = await boot({ width: 1280, height: 1000 });
  const { page } = phone;
  await phone.pressChrome('Device', 'Tablet');
  await phone.pressChrome('Orientation', 'Landscape');
  await until(
    async () => (await box(page.locator('#device'))).width > (await box(page.locator('#device'))).height,
    'the tablet turned',
  );
  const [device, inspector] = [await box(page.locator('#device')), await box(page.locator('.inspector'))];
  assert.ok(inside(device, windowBox(page)), 'the whole tablet shows');
  assert.ok(inside(inspector, windowBox(page)) && inspector.width >= 279, 'the inspector shows whole, at its width');
  assert.ok(inspector.x >= device.x + device.width, 'beside the tablet');
});
