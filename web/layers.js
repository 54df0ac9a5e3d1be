// What covers the screen: alerts, action sheets, the share sheet and the document picker
// (as sheets, or a popover on a tablet), modal dialogs, presented controllers, and the
// banner. A layer is modal: the page behind it cannot be reached, Tab stays inside it and
// Escape chooses its cancel action, as a person expects of a dialog.

import { el, px } from './dom.js';
import { send, upload } from './input.js';
import { download } from './net.js';
import { controller } from './render.js';
import { state } from './state.js';
import { textField, view } from './views.js';

// A popover's width, its distance from the screen's edges and its arrow's height.
const [popoverWidth, popoverMargin, popoverArrow] = [375, 10, 13];
const documentTypes = {
  'com.apple.property-list': '.plist',
  'public.json': '.json',
  'public.plain-text': '.txt',
  'public.xml': '.xml',
  'public.data': '',
};
export const focusable = 'button:not([disabled]), input:not([disabled]), a[href], [tabindex="0"]';

// Two actions sit side by side with the cancel action first; more stack, cancel last.
export function orderedActions(actions) {
  const cancel = actions.filter((action) => action.style === 'cancel');
  const others = actions.filter((action) => action.style !== 'cancel');
  return actions.length === 2 ? [...cancel, ...others] : [...others, ...cancel];
}

// The id Escape taps on a layer; null when it has no way to be cancelled.
export function cancelOf(layer) {
  if (layer.kind === 'alert' || layer.kind === 'action-sheet') {
    return layer.actions.find((action) => action.style === 'cancel' && action.enabled)?.id ?? null;
  }
  if (layer.kind === 'share' || layer.kind === 'picker') return layer.id;
  return null;
}

// Escape cancels; Tab and Shift+Tab go round the layer's own controls.
function layerKey(event, node, cancel) {
  if (event.key === 'Escape' && cancel) {
    event.preventDefault();
    send('tap', cancel);
  } else if (event.key === 'Tab') {
    const inside = [...node.querySelectorAll(focusable)].filter((element) => element.offsetParent !== null);
    if (inside.length === 0) return;
    const first = inside[0];
    const last = inside[inside.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  }
}

function layerRoot(layer, topmost, className, children, extra = {}) {
  const cancel = cancelOf(layer);
  return el(
    'div',
    {
      class: className,
      'data-key': `layer:${layer.screenId}`,
      'data-layer': String(layer.screenId),
      inert: !topmost,
      onkeydown: (event, node) => layerKey(event, node, cancel),
      ...extra,
    },
    children,
  );
}

export function coveringLayer(layer, topmost) {
  switch (layer.kind) {
    case 'alert':
      return alert(layer, topmost);
    case 'action-sheet':
      return actionSheet(layer, topmost);
    case 'share':
      return shareSheet(layer, topmost);
    case 'picker':
      return documentPicker(layer, topmost);
    case 'dialog':
      return modalDialog(layer, topmost);
    default:
      return sheet(layer, topmost);
  }
}

function dialogBox(layer, className, name, parts) {
  const messageId = layer.message ? `message-${layer.screenId}` : null;
  return el(
    'div',
    {
      class: className,
      role: 'dialog',
      'aria-modal': 'true',
      'aria-label': name || 'Alert',
      'aria-describedby': messageId,
    },
    parts(messageId),
  );
}

function alertText(layer, messageId) {
  if (!layer.title && !layer.message) return null;
  return el(
    'div',
    { class: 'alert-text' },
    layer.title && el('h2', { class: 'alert-title', text: layer.title }),
    layer.message && el('p', { class: 'alert-message', id: messageId, text: layer.message }),
  );
}

function alertAction(action) {
  const classes = ['alert-action', action.style];
  if (action.preferred) classes.push('preferred');
  return el('button', {
    type: 'button',
    class: classes.join(' '),
    'data-id': action.id,
    disabled: !action.enabled,
    text: action.title,
    onclick: () => send('tap', action.id),
  });
}

function alert(layer, topmost) {
  const sideBySide = layer.actions.length === 2;
  const box = dialogBox(layer, 'alert', layer.title || layer.message, (messageId) => [
    alertText(layer, messageId),
    layer.fields.map((field) => textField(field, field.placeholder, 'alert-field')),
    el(
      'div',
      { class: `alert-actions${sideBySide ? '' : ' stacked'}` },
      orderedActions(layer.actions).map(alertAction),
    ),
  ]);
  return layerRoot(layer, topmost, 'layer', [el('div', { class: 'backdrop' }), box]);
}

function actionSheet(layer, topmost) {
  const cancel = layer.actions.filter((action) => action.style === 'cancel');
  const others = layer.actions.filter((action) => action.style !== 'cancel');
  const box = dialogBox(layer, 'action-sheet', layer.title || layer.message || 'Actions', (messageId) => [
    el('div', { class: 'sheet-group' }, alertText(layer, messageId), others.map(alertAction)),
    cancel.length > 0 && el('div', { class: 'sheet-group sheet-cancel' }, cancel.map(alertAction)),
  ]);
  return layerRoot(layer, topmost, 'layer', [el('div', { class: 'backdrop' }), box]);
}

function sheetParts(name, closeId, closeTitle, body) {
  return [
    el(
      'div',
      { class: 'sheet-head' },
      el('span', { text: name }),
      el('button', {
        type: 'button',
        class: 'sheet-button plain',
        'data-id': closeId,
        text: closeTitle,
        onclick: () => send('tap', closeId),
      }),
    ),
    el('div', { class: 'sheet-body' }, body),
  ];
}

function sheetBox(layer, topmost, name, closeTitle, body) {
  return layerRoot(layer, topmost, 'layer', [
    el('div', { class: 'backdrop' }),
    el(
      'div',
      { class: 'sheet', role: 'dialog', 'aria-modal': 'true', 'aria-label': name },
      sheetParts(name, layer.id, closeTitle, body),
    ),
  ]);
}

// A popover hangs below its anchor with its arrow pointing at it, kept inside the screen,
// as UIKit places one that has room underneath; the screen around it stays undimmed and
// a tap outside closes it.
function popover(layer, topmost, name, closeTitle, body) {
  const { anchor } = layer;
  const screenWidth = state.description.size.width;
  const width = Math.min(popoverWidth, screenWidth - 2 * popoverMargin);
  const pointX = anchor.x + anchor.width / 2;
  const left = Math.min(Math.max(pointX - width / 2, popoverMargin), screenWidth - popoverMargin - width);
  const box = el(
    'div',
    {
      class: 'popover',
      role: 'dialog',
      'aria-modal': 'true',
      'aria-label': name,
      style: { left: px(left), top: px(anchor.y + anchor.height + popoverArrow), width: px(width) },
    },
    sheetParts(name, layer.id, closeTitle, body),
  );
  box.style.setProperty('--arrow-x', px(pointX - left));
  return layerRoot(layer, topmost, 'layer popover-layer', [box], {
    onclick: (event, node) => {
      if (event.target === node) send('tap', layer.id);
    },
  });
}

function shareSheet(layer, topmost) {
  const items = layer.items.map((item) => {
    if (item.kind === 'file') {
      return el(
        'div',
        { class: 'share-item' },
        el('span', { class: 'name', text: item.name }),
        el('button', { type: 'button', class: 'sheet-button', text: layer.saveTitle, onclick: () => download(item) }),
      );
    }
    if (item.kind === 'url') {
      return el(
        'div',
        { class: 'share-item' },
        el('a', { class: 'name', href: item.url, target: '_blank', rel: 'noopener noreferrer', text: item.url }),
      );
    }
    return el('div', { class: 'share-item' }, el('span', { class: 'name', text: item.text }));
  });
  if (layer.anchor && state.description.idiom === 'tablet') {
    return popover(layer, topmost, layer.title, layer.closeTitle, items);
  }
  return sheetBox(layer, topmost, layer.title, layer.closeTitle, items);
}

function documentPicker(layer, topmost) {
  const accept = layer.types
    .map((type) => documentTypes[type])
    .filter((extension) => extension)
    .join(',');
  const input = el('input', {
    type: 'file',
    accept: accept || null,
    'aria-label': layer.chooseTitle,
    multiple: layer.multiple,
    onchange: (event) => {
      const file = event.target.files[0];
      if (file) upload(file);
    },
  });
  return sheetBox(layer, topmost, layer.title, layer.cancelTitle, [
    el('label', { class: 'share-item picker-choice' }, el('span', { class: 'name', text: layer.chooseTitle }), input),
  ]);
}

function modalDialog(layer, topmost) {
  const content = layer.content ? view(layer.content, {}) : null;
  if (content && layer.content.frame) {
    // The content keeps its own size, centred above the buttons.
    Object.assign(content.style, {
      position: 'relative',
      left: '0',
      top: '0',
      margin: '0 auto',
      width: px(layer.content.frame[2]),
      height: px(layer.content.frame[3]),
    });
  }
  const name = layer.buttons.map((button) => button.title).join(' / ') || 'Dialog';
  const box = el(
    'div',
    { class: 'dialog', role: 'dialog', 'aria-modal': 'true', 'aria-label': name },
    el('div', { class: 'dialog-content' }, content),
    el(
      'div',
      { class: 'dialog-buttons' },
      layer.buttons.map((button) =>
        el('button', {
          type: 'button',
          class: 'alert-action',
          'data-id': button.id,
          text: button.title,
          onclick: () => send('tap', button.id),
        }),
      ),
    ),
  );
  return layerRoot(layer, topmost, 'layer', [el('div', { class: 'backdrop' }), box]);
}

function sheet(layer, topmost) {
  const title = layer.bar?.title || 'Sheet';
  return layerRoot(layer, topmost, 'layer', [
    el('div', { class: 'backdrop' }),
    el('div', { class: 'sheet', role: 'dialog', 'aria-modal': 'true', 'aria-label': title }, controller(layer, 0)),
  ]);
}

// A notification banner drops in at the top of the phone, over everything else. The
// same banner keeps its element across renders, so it drops in only once.
export function banner(description, top) {
  const key = JSON.stringify([description.title, description.message]);
  if (state.banner?.key !== key) state.banner = { key, settled: false };
  const shown = state.banner;
  return el(
    'div',
    {
      class: `notification-banner${shown.settled ? ' settled' : ''}`,
      role: 'status',
      'aria-label': 'Notification',
      'data-key': `banner:${key}`,
      style: { top: px(top + 8) },
      onanimationend: (event, node) => {
        shown.settled = true;
        node.classList.add('settled');
      },
    },
    el('span', { class: 'banner-icon', 'aria-hidden': 'true' }),
    el(
      'div',
      { class: 'banner-text' },
      el('strong', { class: 'banner-title', text: description.title }),
      el('span', { class: 'banner-message', text: description.message }),
    ),
  );
}
