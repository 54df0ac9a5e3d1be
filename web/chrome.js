// The chrome around the phone: appearance, device, orientation and language, which
// follow what the device has; the connection's state; and the stopped device.

import { send } from './input.js';
import { state } from './state.js';

const sizes = { phone: { width: 390, height: 844 }, tablet: { width: 820, height: 1180 } };

function currentIdiom() {
  return state.description?.idiom === 'tablet' ? 'tablet' : 'phone';
}

function currentOrientation() {
  const size = state.description?.size;
  return size && size.width > size.height ? 'landscape' : 'portrait';
}

function resize(idiom, orientation) {
  const size = sizes[idiom];
  const landscape = orientation === 'landscape';
  send('resize', null, { width: landscape ? size.height : size.width, height: landscape ? size.width : size.height, idiom });
}

// The chrome shows what the device has, whatever was chosen before.
export function updateChrome(description) {
  const current = { appearance: description.appearance, idiom: currentIdiom(), orientation: currentOrientation() };
  for (const button of document.querySelectorAll('.chrome button[data-chrome]')) {
    button.setAttribute('aria-pressed', String(current[button.dataset.chrome] === button.dataset.value));
  }
  if (description.language) document.querySelector('.chrome select[data-chrome="language"]').value = description.language;
}

export function setUpChrome() {
  for (const button of document.querySelectorAll('.chrome button[data-chrome]')) {
    button.addEventListener('click', () => {
      const { chrome, value } = button.dataset;
      if (chrome === 'appearance') send('appearance', null, value);
      if (chrome === 'idiom') resize(value, currentOrientation());
      if (chrome === 'orientation') resize(currentIdiom(), value);
    });
  }
  // The device restarts in the language chosen, and the page comes back with it.
  const language = document.querySelector('.chrome select[data-chrome="language"]');
  language.addEventListener('change', () => send('language', null, language.value));
}

export function showConnection(online) {
  const node = document.getElementById('connection');
  node.textContent = online ? 'Connected' : 'Reconnecting…';
  node.classList.toggle('online', online);
}
