// The page while other local programs flood the display's port with connections that never
// complete a request: 200 that send a request's header one byte every half second and
// 1,000 that send nothing, each opened again as soon as the display closes it. Every tap on
// a switch still turns it and writes its file. Prints the taps' times (their goal is a
// benchmark's, see bench/display).

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import net from 'node:net';
import { after, before, test } from 'node:test';

import { repository } from './device.mjs';
import { Phone, skip, until } from './phone.mjs';

let phone;

before(async () => {
  if (skip) return;
  phone = await Phone.boot();
});

after(async () => {
  await phone?.close();
});

class Flood {
  constructor(port, { slow = 200, idle = 1000 } = {}) {
    this.port = port;
    this.sockets = new Set();
    this.running = true;
    this.closedByServer = 0;
    const request = `GET /screen HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUser-Agent: a slow client\r\n\r\n`;
    for (let index = 0; index < slow + idle; index++) this.connect(index < slow ? request : undefined);
  }

  // A slow connection sends one byte of the request every half second, never the last.
  connect(request) {
    if (!this.running) return;
    const socket = net.connect(this.port, '127.0.0.1');
    this.sockets.add(socket);
    let sent = 0;
    const timer =
      request &&
      setInterval(() => {
        if (sent < request.length - 1 && socket.writable) socket.write(request[sent++]);
      }, 500);
    socket.on('error', () => {});
    socket.on('close', () => {
      clearInterval(timer);
      this.sockets.delete(socket);
      this.closedByServer++;
      this.connect(request);
    });
  }

  get openConnections() {
    return [...this.sockets].filter((socket) => !socket.connecting && !socket.destroyed).length;
  }

  stop() {
    this.running = false;
    for (const socket of this.sockets) socket.destroy();
  }
}

async function switchTurns(toggle, expected) {
  const deadline = Date.now() + 20000;
  while ((await toggle.getAttribute('aria-checked')) !== expected) {
    assert.ok(Date.now() < deadline, `the switch did not turn ${expected === 'true' ? 'on' : 'off'}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

test(
  'taps turn a switch and write its file while 200 slow and 1,000 idle connections hold the port',
  { skip },
  async () => {
    const { page, device } = phone;
    const flood = new Flood(Number(new URL(device.address).port));
    try {
      // Once the display has closed them all for their deadline at least once, and they
      // are open again.
      await until(() => flood.closedByServer >= 1100, 'the display closing the flood connections', 30);
      await until(() => flood.openConnections >= 1140, 'the flood opening its connections', 30);
      const enabled = page.getByRole('switch', { name: 'Enabled' });
      const times = [];
      for (let tap = 0; tap < 10; tap++) {
        const expected = (await enabled.getAttribute('aria-checked')) === 'true' ? 'false' : 'true';
        const start = performance.now();
        await enabled.click();
        await switchTurns(enabled, expected);
        const written = new RegExp(`<key>enabled</key>\\s*<${expected}/>`);
        // The switch may turn before the first write has made the file.
        const file = path.join(device.root, 'var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist');
        await until(
          () => existsSync(file) && written.test(device.preferences('lan.kavor.velmo.prefs')),
          'the file written',
        );
        times.push(performance.now() - start);
      }
      assert.ok(flood.openConnections >= 1100, `the flood kept only ${flood.openConnections} connections open`);
      await page.screenshot({ path: path.join(repository, 'test-output', 'flood.png') });
      times.sort((a, b) => a - b);
      console.log(
        `taps under the flood: median ${times[5].toFixed(1)} ms, slowest ${times[9].toFixed(1)} ms` +
          ` (${flood.closedByServer} flood connections closed by the display)`,
      );
    } finally {
      flood.stop();
    }
  },
);
