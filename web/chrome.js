// The chrome around the phone: appearance, device, orientation and language, which
// follow what the device has; the device fitted to the window; the connection's state;
// and the stopped device.

import { px } from './dom.js';
import { send } from './input.js';
import { state } from './state.js';

// What the window keeps beside the device: the stage's padding and gap, and the least
// width of the inspector.
const [stagePadding, stageGap, inspectorWidth] = [24, 24, 280];
// Fit to window as the person chose it; null until they do: fitted when it does not fit.
let fitChosen = null;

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
  send('resize', null, {
    width: landscape ? size.height : size.width,
    height: landscape ? size.width : size.height,
    idiom,
  });
}

// The chrome shows what the device has, whatever was chosen before.
export function updateChrome(description) {
  const current = { appearance: description.appearance, idiom: currentIdiom(), orientation: currentOrientation() };
  for (const button of document.querySelectorAll('.chrome button[data-chrome]')) {
    button.setAttribute('aria-pressed', String(current[button.dataset.chrome] === button.dataset.value));
  }
  if (description.language)
    document.querySelector('.chrome select[data-chrome="language"]').value = description.language;
  fitDevice();
}

// Scales the device so that all of it shows in the window, with the inspector beside it,
// when fitting is on; the frame around it takes the scaled size, so the page lays out
// around what shows.
export function fitDevice() {
  const device = document.getElementById('device');
  const frame = document.getElementById('device-frame');
  const stage = frame.parentElement;
  const [width, height] = [device.offsetWidth, device.offsetHeight];
  if (!width || !height) return;
  const room = Math.min(
    (window.innerHeight - stage.getBoundingClientRect().top + window.scrollY - 2 * stagePadding) / height,
    (window.innerWidth - 2 * stagePadding - stageGap - inspectorWidth) / width,
  );
  const fitted = fitChosen ?? room < 1;
  state.scale = fitted ? Math.min(1, Math.max(0.25, room)) : 1;
  device.style.transform = state.scale < 1 ? `scale(${state.scale})` : '';
  Object.assign(frame.style, { width: px(width * state.scale), height: px(height * state.scale) });
  document.querySelector('.chrome button[data-chrome="fit"]').setAttribute('aria-pressed', String(fitted));
}

export function setUpChrome() {
  for (const button of document.querySelectorAll('.chrome button[data-chrome]')) {
    button.addEventListener('click', () => {
      const { chrome, value } = button.dataset;
      if (chrome === 'appearance') send('appearance', null, value);
      if (chrome === 'idiom') resize(value, currentOrientation());
      if (chrome === 'orientation') resize(currentIdiom(), value);
      if (chrome === 'fit') {
        fitChosen = button.getAttribute('aria-pressed') !== 'true';
        fitDevice();
      }
    });
  }
  window.addEventListener('resize', fitDevice);
  // The device restarts in the language chosen, and the page comes back with it.
  const language = document.querySelector('.chrome select[data-chrome="language"]');
  language.addEventListener('change', () => send('language', null, language.value));
}

export function showConnection(online) {
  const node = document.getElementById('connection');
  node.textContent = online ? 'Connected' : 'Reconnecting…';
  node.classList.toggle('online', online);
}
