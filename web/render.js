// The phone's screen from one description: status bar, the controller on top with its
// navigation bar and content, what covers it, and the banner. The live page is patched to
// the new tree, so the element a person is using stays theirs; focus moves only when a
// layer opens or closes, when the device focuses a field, or after a row moved or went.

import { readableOn } from './colors.js';
import { byId, el, patch, px } from './dom.js';
import { updateChrome } from './chrome.js';
import { banner, coveringLayer, focusable } from './layers.js';
import { layOutBars, navigationBar } from './navbar.js';
import { state } from './state.js';
import { settleTables } from './table.js';
import { view } from './views.js';

const screenElement = () => document.getElementById('screen');
let shownLayer = null; // key of the top layer last shown
let deviceFocus = null; // the field the device last focused

function statusBarHeight(description) {
  if (description.idiom === 'tablet') return 24;
  return description.size.width > description.size.height ? 0 : 47;
}

// Focuses the first element found by one of the selectors once a description of at least
// this version shows.
export function focusOnceShown(selectors, version) {
  state.focusAfterRender = { selectors: [selectors].flat(), version: version ?? 0 };
  if (state.description) focusWanted(screenElement(), state.description);
}

export function render(description) {
  // A description still on its way after the device stopped draws nothing.
  if (state.ended) return;
  state.description = description;
  for (const [id, shown] of state.optimistic) {
    if (shown.until !== undefined && description.version >= shown.until) state.optimistic.delete(id);
  }
  const root = screenElement();
  root.classList.toggle('dark', description.appearance === 'dark');
  root.style.width = px(description.size?.width || 390);
  root.style.height = px(description.size?.height || 844);
  const tint = description.tint || '#007aff';
  root.style.setProperty('--tint', tint);
  // Alerts, dialogs and sheets draw the tint as text on their own light or dark ground.
  root.style.setProperty('--tint-text', readableOn(tint, description.appearance === 'dark' ? '#2c2c2e' : '#e5e5e5'));
  const landscape = description.size && description.size.width > description.size.height;
  document.getElementById('device').className =
    `device ${description.idiom === 'tablet' ? 'tablet' : 'phone'}${landscape ? ' landscape' : ''}`;

  const layers = description.layers || [];
  const covered = layers.length > 0;
  const parts = [];
  const top = description.size ? statusBarHeight(description) : 0;
  if (description.statusBar && top > 0) parts.push(statusBar(description.statusBar, top, covered));
  if (description.screen) parts.push(controller(description.screen, top, covered));
  layers.forEach((layer, index) => parts.push(coveringLayer(layer, index === layers.length - 1)));
  if (description.banner) parts.push(banner(description.banner, top));
  else state.banner = null;
  patch(root, el('div', {}, parts));
  layOutBars(root);

  settleTables(root);
  moveFocus(root, description, layers);
  updateChrome(description);
}

function moveFocus(root, description, layers) {
  const topLayer = layers.length > 0 ? String(layers[layers.length - 1].screenId) : null;
  for (const outside of document.querySelectorAll('.chrome, .inspector')) outside.inert = topLayer !== null;
  if (topLayer !== shownLayer) {
    if (shownLayer !== null && topLayer === null) restoreFocus(shownLayer);
    if (topLayer !== null) focusLayer(root, topLayer, description);
    shownLayer = topLayer;
  } else if (description.focus && description.focus !== deviceFocus && !root.contains(document.activeElement)) {
    byId(root, description.focus)?.focus({ preventScroll: true });
  }
  deviceFocus = description.focus;
  focusWanted(root, description);
}

function focusWanted(root, description) {
  const wanted = state.focusAfterRender;
  if (!wanted || description.version < wanted.version) return;
  for (const selector of wanted.selectors) {
    const target = root.querySelector(selector);
    if (target) {
      state.focusAfterRender = null;
      target.focus();
      return;
    }
  }
}

// A layer that opens takes the focus: the field the device focused, else its first control.
function focusLayer(root, key, description) {
  const layer = root.querySelector(`[data-layer="${CSS.escape(key)}"]`);
  if (!layer) return;
  if (!state.layerFocus.has(key) && document.activeElement && !layer.contains(document.activeElement)) {
    state.layerFocus.set(key, document.activeElement);
  }
  const field = description.focus ? byId(layer, description.focus) : null;
  const target = field ?? layer.querySelector('input:not([disabled])') ?? layer.querySelector(focusable);
  target?.focus({ preventScroll: true });
}

// When the layers close, the focus goes back where it was before they opened.
function restoreFocus(key) {
  const before = state.layerFocus.get(key);
  state.layerFocus.clear();
  if (before?.isConnected) before.focus({ preventScroll: true });
}

function statusBar(bar, height, covered) {
  return el(
    'div',
    { class: 'status-bar', style: { color: bar.color, height: px(height) }, 'aria-hidden': 'true', inert: covered },
    el('span', { text: '9:41' }),
    el(
      'span',
      { class: 'status-icons' },
      el('span', { class: 'status-signal' }),
      el('span', { class: 'status-battery' }),
    ),
  );
}

export function controller(description, top, covered = false) {
  const screenKey = `${description.layer}:${description.screenId}`;
  const content = el('div', { class: 'content' });
  if (description.content) content.append(view(description.content, { screenKey, root: true }));
  return el(
    'div',
    { class: 'controller', 'data-key': `screen:${screenKey}`, inert: covered },
    description.bar ? navigationBar(description.bar, top) : el('div', { style: { height: px(top), flex: 'none' } }),
    content,
  );
}
