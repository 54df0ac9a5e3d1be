// A table shows rows wherever its groups are on the screen: a scroll the device refuses
// (made on a screen that an alert has covered since) takes the page back to where the
// device is, so no part of a group stays blank.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Phone, skip, until } from './phone.mjs';

let phone;
let page;

before(async () => {
  if (!skip) phone = await Phone.boot();
  page = phone?.page;
});

after(async () => {
  await phone?.close();
});

// Where the table's groups show on the screen without a row drawn there, and how far
// the page and the device have scrolled it.
async function tableState() {
  const drawn = await page
    .locator('.table-scroll')
    .first()
    .evaluate((table) => {
      const view = table.getBoundingClientRect();
      const rows = [...table.querySelectorAll(':scope > .table-content > [data-id^="row:"]')].map((row) =>
        row.getBoundingClientRect(),
      );
      const blank = [];
      for (const group of table.querySelectorAll(':scope > .table-content > .section-group')) {
        const box = group.getBoundingClientRect();
        for (let y = Math.max(box.top, view.top) + 2; y < Math.min(box.bottom, view.bottom) - 2; y += 8) {
          if (!rows.some((row) => y >= row.top && y <= row.bottom)) blank.push(Math.round(y - view.top));
        }
      }
      return { blank, offset: table.scrollTop };
    });
  return { ...drawn, deviceOffset: (await phone.description()).screen.content.offset };
}

async function settled(what) {
  let state;
  await until(
    async () => {
      state = await tableState();
      return Math.abs(state.offset - state.deviceOffset) < 1;
    },
    `the page and the device at one offset ${what}`,
    5,
  ).catch(() => {});
  assert.deepEqual(
    state.blank,
    [],
    `no blank part of a group ${what} (page at ${state.offset}, device at ${state.deviceOffset})`,
  );
  assert.ok(Math.abs(state.offset - state.deviceOffset) < 1, `the page where the device is ${what}`);
}

test('a scroll refused because an alert opened first leaves no blank rows', { skip }, async () => {
  // The tap that opens the alert is held on its way, so the wheel that follows it is made
  // on the screen still showing and reaches the device only once the alert is there.
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  await page.route('**/input', async (route) => {
    if (route.request().postDataJSON()?.action === 'tap') await held;
    await route.continue();
  });
  const refused = page.waitForResponse(
    (response) => response.url().endsWith('/input') && response.request().postDataJSON()?.action === 'scroll',
  );
  await page.locator('nav').getByRole('button', { name: 'Respring', exact: true }).click();
  const table = page.locator('.table-scroll').first();
  await table.hover();
  await page.mouse.wheel(0, 600);
  await until(async () => (await tableState()).offset > 300, 'the wheel scrolling the page');
  release();
  assert.equal((await refused).status(), 409);
  await phone.dialog().waitFor();
  await page.unroute('**/input');
  await settled('under the alert');
  await page.locator('#screen').screenshot({ path: 'test-output/scroll-refused-alert.png' });

  await phone.choose('Cancel');
  await settled('once the alert has gone');
  // The table still scrolls as usual, and shows its rows there.
  await table.hover();
  await page.mouse.wheel(0, 600);
  await until(async () => (await tableState()).deviceOffset > 300, 'the device following the wheel');
  await settled('after the next wheel');
  await page.locator('#screen').screenshot({ path: 'test-output/scroll-refused-after.png' });
});
