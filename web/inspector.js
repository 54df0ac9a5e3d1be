// The inspector: what the device did (notifications posted, files written, sounds and
// haptics, addresses opened, processes spawned, messages sent), newest first.

import { el } from './dom.js';

const limit = 500;
const kinds = new Set([
  'darwin-notification',
  'distributed-notification',
  'message',
  'message-dropped',
  'file-written',
  'sound',
  'haptic',
  'url-opened',
  'process-spawned',
  'process-started',
  'process-exited',
  'inspector-cleared',
  'banner',
]);
const seen = new Set();

const list = () => document.getElementById('inspector-list');

export function addInspectorEvent(event) {
  if (seen.has(event.sequence)) return;
  seen.add(event.sequence);
  const kind = kinds.has(event.kind) ? event.kind : 'other';
  // The event's own kind, sequence, name, process and times stay on the item for tools.js.
  const item = el(
    'li',
    {
      'data-kind': kind,
      'data-event-kind': event.kind,
      'data-sequence': event.sequence,
      'data-name': event.name,
      'data-process': event.process,
      'data-time': event.time,
      'data-uptime': event.uptime,
    },
    el('span', { class: `inspector-kind ${kind}`, text: event.kind }),
    el('span', { class: 'inspector-name', text: event.name }),
  );
  const details = event.details && Object.keys(event.details).length > 0 ? JSON.stringify(event.details, null, 1) : '';
  if (details) item.append(el('pre', { class: 'inspector-details', text: details }));
  if (event.kind === 'url-opened' && /^https?:\/\//i.test(event.name)) {
    item.append(
      el('a', {
        class: 'inspector-details',
        href: event.name,
        target: '_blank',
        rel: 'noopener noreferrer',
        text: 'Open in a new tab',
      }),
    );
  }
  list().prepend(item);
  while (list().children.length > limit) list().lastElementChild.remove();
}

export function setUpInspector() {
  document.getElementById('inspector-clear').addEventListener('click', () => list().replaceChildren());
}
