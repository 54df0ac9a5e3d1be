// A view description and its subviews as elements: labels, buttons, images, stacks and
// the controls (switch, slider, segments, text field, search bar). Subviews with a frame
// sit where the device put them; stack views lay out their arranged views themselves.

import { el, on, px } from './dom.js';
import { imageAddress, loadFont } from './images.js';
import { composing, endEditing, madeNow, send, typed } from './input.js';
import { render } from './render.js';
import { state } from './state.js';
import { tableView } from './table.js';

function frameStyle(frame) {
  return { left: px(frame[0]), top: px(frame[1]), width: px(frame[2]), height: px(frame[3]) };
}

function lookStyle(description) {
  const style = {};
  if (description.background) style.background = description.background;
  if (description.alpha !== undefined) style.opacity = String(description.alpha);
  if (description.clips) style.overflow = 'hidden';
  if (description.radius) style.borderRadius = px(description.radius);
  if (description.mask) {
    const corners = description.mask.corners;
    const radius = px(description.mask.radius);
    if (corners & 1) style.borderTopLeftRadius = radius;
    if (corners & 2) style.borderTopRightRadius = radius;
    if (corners & 4) style.borderBottomLeftRadius = radius;
    if (corners & 8) style.borderBottomRightRadius = radius;
    style.overflow = 'hidden';
  }
  return style;
}

export function view(description, context = {}) {
  const node = viewOfKind(description, description.press ? { ...context, inPress: true } : context);
  Object.assign(node.style, lookStyle(description));
  const frame = description.frame;
  if (context.placed && frame && frame[2] > 0 && frame[3] > 0) {
    node.classList.add('placed');
    Object.assign(node.style, frameStyle(frame));
  } else if (context.root && description.type !== 'table') {
    Object.assign(node.style, { position: 'absolute', inset: '0' });
  } else if (context.inline && frame && frame[2] > 0) {
    Object.assign(node.style, { width: px(frame[2]), height: px(frame[3]) });
  }
  if (description.press) return pressable(node, description);
  return node;
}

function children(list, context, placed = true) {
  return (list || []).map((child) => view(child, { ...context, placed, root: false, inline: false }));
}

function viewOfKind(description, context) {
  switch (description.type) {
    case 'table':
      return tableView(description, context);
    case 'label':
      return label(description);
    case 'button':
      return button(description, context);
    case 'image':
      return imageView(description, context);
    case 'stack':
      return stack(description, context);
    case 'switch':
      return switchControl(description, context.owner);
    case 'slider':
      return slider(description, context.owner);
    case 'segment':
      return segments(description, context.owner);
    case 'field':
      return textField(description, context.owner);
    case 'search':
      return searchBar(description);
    default:
      return el('div', { class: 'view' }, children(description.children, context));
  }
}

function fontStyle(font) {
  if (!font) return {};
  if (font.name && typeof font.src === 'string') loadFont(font);
  const family = font.name ? `${JSON.stringify(font.name)}, var(--font)` : 'var(--font)';
  return { fontSize: px(font.size), fontWeight: font.bold ? '600' : '400', fontFamily: family };
}

export function label(description) {
  return el('div', {
    class: `label${description.lines === 1 ? ' one-line' : ''}`,
    style: { color: description.color, textAlign: description.align, ...fontStyle(description.font) },
    text: description.text,
  });
}

function picture(image, fit) {
  const address = typeof image?.src === 'string' && /^\/image\/\d+$/.test(image.src) ? imageAddress(image.src) : null;
  if (!address) {
    return el('span', { class: 'picture', style: { width: px(image?.width || 0), height: px(image?.height || 0) } });
  }
  return el('img', {
    class: 'picture',
    src: address,
    alt: '',
    width: image.width,
    height: image.height,
    style: { objectFit: fit || 'fill' },
  });
}

// The picture fills the view in its content mode, as UIImageView draws it, so a
// rounded, clipping view (an avatar) shows it round.
function imageView(description, context) {
  const frame = description.frame;
  const sized = frame && frame[2] > 0 && frame[3] > 0;
  const image = picture(description.image, description.fit);
  if (sized) Object.assign(image.style, { width: '100%', height: '100%' });
  const node = el('div', { class: 'view', style: sized ? { width: px(frame[2]), height: px(frame[3]) } : {} }, image);
  node.append(...children(description.children, context));
  return node;
}

function button(description, context) {
  const content = [];
  if (description.image && context.inPress) content.push(checkmark(description));
  else if (description.image) content.push(picture(description.image, 'contain'));
  else if (!description.title && context.inPress) {
    content.push(el('span', { class: `checkmark checkmark-circle${description.selected ? ' selected' : ''}` }));
  }
  if (description.title) content.push(description.title);
  if (context.inPress) {
    // Presses go to the option around it, as its recogniser takes them on the device.
    return el('span', { class: 'ui-button', style: { color: description.tint }, 'aria-hidden': 'true' }, content);
  }
  return el(
    'button',
    {
      type: 'button',
      class: 'ui-button',
      'data-id': description.id,
      disabled: !description.enabled,
      'aria-label': description.title ? null : context.owner || 'Button',
      style: { color: description.color },
      onclick: () => send('tap', description.id),
    },
    content,
  );
}

// An option's checkmark: its picture used as a mask, filled with the button's tint,
// as the device draws a template image.
function checkmark(description) {
  const { image } = description;
  const address = typeof image.src === 'string' && /^\/image\/\d+$/.test(image.src) ? imageAddress(image.src) : null;
  return el('span', {
    class: `checkmark checkmark-mask${description.selected ? ' selected' : ''}`,
    style: {
      width: px(image.width),
      height: px(image.height),
      backgroundColor: description.tint,
      maskImage: address ? `url(${address})` : null,
      webkitMaskImage: address ? `url(${address})` : null,
    },
  });
}

function stack(description, context) {
  const justify =
    {
      fill: 'flex-start',
      equal: 'stretch',
      proportional: 'stretch',
      'space-between': 'space-between',
      'space-around': 'space-around',
    }[description.distribution] || 'flex-start';
  const node = el('div', {
    class: `stack ${description.axis}`,
    style: { gap: px(description.spacing), alignItems: description.alignment, justifyContent: justify },
  });
  node.append(...children(description.children, context, false));
  if (description.distribution === 'equal') for (const child of node.children) child.style.flex = '1';
  return node;
}

// A press goes to the device as it happens: Began when the pointer comes down, Ended
// when it lifts (anywhere, as the screen may have been redrawn in between), so the
// device's dimming shows while the pointer is down. The keyboard makes a whole press.
function beginPress(id) {
  if (state.pressing) return;
  const made = madeNow();
  const began = send('press', id, 'began', made);
  state.pressing = began;
  const end = async () => {
    document.removeEventListener('pointerup', end);
    document.removeEventListener('pointercancel', end);
    await began;
    state.pressing = null;
    send('press', id, 'ended', made);
  };
  document.addEventListener('pointerup', end);
  document.addEventListener('pointercancel', end);
}

function pressable(node, description) {
  const selected = node.querySelector('.checkmark.selected') !== null;
  node.classList.add('pressable');
  node.setAttribute('role', 'button');
  node.setAttribute('tabindex', '0');
  node.setAttribute('data-id', description.press);
  node.setAttribute('aria-label', description.pressLabel || 'Option');
  node.setAttribute('aria-pressed', String(selected));
  on(node, 'pointerdown', (event) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    beginPress(description.press);
  });
  on(node, 'click', (event) => event.stopPropagation());
  on(node, 'keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      send('tap', description.press);
    }
  });
  for (const inner of node.querySelectorAll('button')) inner.tabIndex = -1;
  return node;
}

// A switch moves as soon as it is tapped; the device's next description confirms the
// new state or puts it back.
function switchControl(description, owner) {
  const shown = state.optimistic.get(description.id);
  const on_ = shown ? shown.value : description.on;
  return el('button', {
    type: 'button',
    class: 'switch',
    role: 'switch',
    'data-id': description.id,
    'aria-checked': String(on_),
    'aria-label': owner || 'Switch',
    disabled: !description.enabled,
    style: on_ ? { background: description.onTint } : {},
    onclick: (event, node) => {
      event.stopPropagation();
      const value = node.getAttribute('aria-checked') !== 'true';
      node.setAttribute('aria-checked', String(value));
      node.style.background = value ? description.onTint : '';
      const pending = { value };
      state.optimistic.set(description.id, pending);
      send('toggle', description.id, value).then((answer) => {
        if (state.optimistic.get(description.id) !== pending) return;
        if (answer?.ok) {
          pending.until = answer.screen;
        } else {
          // Refused: no description will follow, so the switch goes back now.
          state.optimistic.delete(description.id);
          render(state.description);
        }
      });
    },
  });
}

// How far along its range a slider's value is, for the part of the track drawn in the tint.
function filled(value, min, max) {
  return `${max > min ? ((value - min) / (max - min)) * 100 : 0}%`;
}

function slider(description, owner) {
  return el('input', {
    type: 'range',
    class: 'slider',
    'data-id': description.id,
    min: description.min,
    max: description.max,
    step: 'any',
    'aria-label': owner || 'Slider',
    disabled: !description.enabled,
    value: String(description.value),
    style: { '--slider-tint': description.tint, '--fill': filled(description.value, description.min, description.max) },
    oninput: (event) =>
      event.target.style.setProperty('--fill', filled(Number(event.target.value), description.min, description.max)),
    onchange: (event) => send('set', description.id, Number(event.target.value)),
    onclick: (event) => event.stopPropagation(),
  });
}

// Segments are radios: one stop for Tab, the arrow keys choose the next one.
function segments(description, owner) {
  return el(
    'div',
    {
      class: 'segments',
      role: 'radiogroup',
      'aria-label': owner || 'Options',
      onkeydown: (event, group) => {
        const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
        if (!step || !description.enabled) return;
        event.preventDefault();
        event.stopPropagation();
        const radios = [...group.children];
        const index = (radios.indexOf(event.target) + step + radios.length) % radios.length;
        radios[index].focus();
        send('set', description.id, index);
      },
    },
    description.segments.map((title, index) =>
      el('button', {
        type: 'button',
        role: 'radio',
        'aria-checked': String(index === description.selected),
        'data-id': index === 0 ? description.id : null,
        tabindex: index === Math.max(0, description.selected) ? '0' : '-1',
        disabled: !description.enabled,
        text: title,
        onclick: (event) => {
          event.stopPropagation();
          send('set', description.id, index);
        },
      }),
    ),
  );
}

// A field's text is the person's while it has the focus; it goes to the device whole,
// and nothing goes while an input method composes.
function fieldHandlers(id, live) {
  return {
    oninput: (event) => {
      if (!event.isComposing) typed(id, event.target.value, live);
    },
    oncompositionstart: () => composing(true),
    oncompositionend: (event) => {
      composing(false);
      typed(id, event.target.value, live);
    },
    onkeydown: (event) => {
      if (event.key === 'Enter' && !event.isComposing) endEditing(id, 'return', event.target.value);
    },
  };
}

export function textField(description, owner, className = 'text-field') {
  const text =
    state.pendingText.get(description.id) ?? (description.secure ? '•'.repeat(description.length) : description.text);
  return el('input', {
    type: description.secure ? 'password' : 'text',
    inputmode: description.keyboard === 'numeric' ? 'decimal' : description.keyboard === 'email' ? 'email' : null,
    class: className,
    'data-id': description.id,
    placeholder: description.placeholder,
    'aria-label': owner || description.label || description.placeholder || 'Text',
    disabled: !description.enabled,
    autocomplete: 'off',
    style: { color: description.color },
    value: text,
    ...fieldHandlers(description.id, false),
    onclick: (event) => event.stopPropagation(),
    onblur: (event) => endEditing(description.id, 'blur', event.target.value),
  });
}

export function searchBar(search) {
  return el(
    'div',
    { class: 'search-bar' },
    el(
      'div',
      { class: 'search-field' },
      el('input', {
        type: 'search',
        'data-id': search.id,
        placeholder: search.placeholder,
        'aria-label': search.placeholder,
        autocomplete: 'off',
        value: search.text,
        onfocus: () => {
          if (!search.focused) send('tap', search.id);
        },
        ...fieldHandlers(search.id, true),
      }),
    ),
    search.cancel &&
      el('button', {
        type: 'button',
        class: 'search-cancel',
        'data-id': search.cancel,
        text: search.cancelTitle,
        onclick: () => send('tap', search.cancel),
      }),
  );
}
