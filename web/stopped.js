// The device has stopped (the launcher gave up on it): the phone shows why, and nothing
// that looks live stays on the page.

import { el, patch } from './dom.js';

let shown = false;

export function showStopped(reason) {
  if (shown) return;
  shown = true;
  const connection = document.getElementById('connection');
  connection.textContent = 'Stopped';
  connection.classList.remove('online');
  for (const live of document.querySelectorAll('.chrome button, .chrome select, #inspector-clear')) live.disabled = true;
  const screen = document.getElementById('screen');
  screen.className = 'screen stopped';
  patch(screen, el('div', {}, el('div', { class: 'stopped-state', role: 'alert' },
    el('h2', { text: 'The device stopped' }),
    el('p', { text: reason || 'The display no longer answers.' }),
    el('p', { class: 'stopped-hint', text: 'Start it again with velmo run and open the address it prints.' }))));
}
