// The event stream of screen descriptions and inspector events, read with fetch. The
// device may restart its display (a respring) on the same address; the stream is opened
// again until it is back. A device that stopped says so (503 with a reason), and one that
// refuses connections for longer than a respring takes has stopped without one.

import { EventStreamParser } from './sse.js';
import { reportStopped, request, stoppedReason } from './net.js';
import { state } from './state.js';

const retryDelay = 1000;
const respringPatience = 15000;

export function connect({ onScreen, onInspector, onConnection }) {
  let refusedSince = null;
  let stopped = false;

  const stop = (reason) => {
    stopped = true;
    reportStopped(reason);
  };

  async function open() {
    if (stopped || state.ended) return;
    try {
      const response = await request('/events', { headers: { Accept: 'text/event-stream' } });
      refusedSince = null;
      const reason = await stoppedReason(response);
      if (reason !== null) {
        stopped = true;
        return;
      }
      if (!response.ok || !response.body) throw new Error(`the stream answered ${response.status}`);
      onConnection(true);
      const parser = new EventStreamParser((name, data) => {
        if (name === 'screen') onScreen(JSON.parse(data));
        else if (name === 'inspector') onInspector(JSON.parse(data));
      });
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      for (let part = await reader.read(); !part.done; part = await reader.read()) parser.push(part.value);
    } catch (error) {
      if (error instanceof TypeError) {
        refusedSince ??= Date.now();
        if (Date.now() - refusedSince > respringPatience) {
          stop(null);
          return;
        }
      }
    }
    onConnection(false);
    setTimeout(open, retryDelay);
  }

  open();
}
