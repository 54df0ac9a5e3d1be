// The page cannot show the device: it stopped (the launcher gave up on it), or the page
// was opened without the token. The phone says so and how to go on, and nothing that
// looks live stays on the page.

import { el, patch } from './dom.js';
import { state } from './state.js';

function showInstead(status, title, lines) {
  if (state.ended) return;
  state.ended = true;
  const connection = document.getElementById('connection');
  connection.textContent = status;
  connection.classList.remove('online');
  for (const live of document.querySelectorAll('.chrome button, .chrome select, #inspector-clear'))
    live.disabled = true;
  const screen = document.getElementById('screen');
  screen.className = 'screen stopped';
  patch(
    screen,
    el(
      'div',
      {},
      el(
        'div',
        { class: 'stopped-state', role: 'alert' },
        el('h2', { text: title }),
        lines.map((line, index) => el('p', { class: index ? 'stopped-hint' : null, text: line })),
      ),
    ),
  );
}

export function showStopped(reason) {
  showInstead('Stopped', 'The device stopped', [
    reason || 'The display no longer answers.',
    'Start it again with velmo run and open the address it prints.',
  ]);
}

export function showTokenNeeded() {
  showInstead('No token', "This page needs the device's token", [
    'Open the address velmo run printed: it ends in #token=….',
    'Or run velmo ctl url (with the same --root) for the address of the running device.',
  ]);
}
