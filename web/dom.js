// Elements for the page and the patching that brings the live page to a newly built
// tree: elements with a data-key keep their identity, the focused field keeps its text
// and selection, and handlers travel with the element they were given to. Device strings
// only ever become text nodes or attribute values, never markup.

import morphdom from './vendor/morphdom.js';

// Handlers by element, called by the listeners of the element a tree is patched into.
const handlers = new WeakMap();
// Events that do not bubble are listened to as the ones that do.
const bubbling = { focus: 'focusin', blur: 'focusout' };
export const handledEvents = [
  'click',
  'dblclick',
  'keydown',
  'input',
  'change',
  'compositionstart',
  'compositionend',
  'focusin',
  'focusout',
  'pointerdown',
  'dragstart',
  'dragend',
  'dragover',
  'dragleave',
  'drop',
  'animationend',
];

export const px = (value) => `${value}px`;

export function on(node, type, handler) {
  const name = bubbling[type] ?? type;
  const own = handlers.get(node) ?? {};
  own[name] = handler;
  handlers.set(node, own);
  return node;
}

// Custom properties ("--fill") go through setProperty; the others are plain assignments.
function setStyle(node, style) {
  for (const [name, value] of Object.entries(style)) {
    if (name.startsWith('--')) node.style.setProperty(name, value);
    else node.style[name] = value;
  }
}

export function el(tag, properties = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(properties)) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key === 'style') setStyle(node, value);
    else if (key === 'value') node.value = value;
    else if (key.startsWith('on')) on(node, key.slice(2), value);
    else node.setAttribute(key, value === true ? '' : String(value));
  }
  for (const child of children.flat(Infinity)) {
    if (child !== null && child !== undefined && child !== false) node.append(child);
  }
  return node;
}

// Calls the handlers from the event's target up to the root, as listeners would be
// called, until one stops the event. A handler gets the event and its own element.
function dispatch(root, event) {
  let stopped = false;
  const stop = event.stopPropagation.bind(event);
  event.stopPropagation = () => {
    stopped = true;
    stop();
  };
  for (let node = event.target; node && !stopped; node = node === root ? null : node.parentNode) {
    handlers.get(node)?.[event.type]?.(event, node);
  }
}

export function listen(root) {
  for (const type of handledEvents) root.addEventListener(type, (event) => dispatch(root, event));
}

const keyOf = (node) => (node.nodeType === 1 ? node.getAttribute('data-key') || undefined : undefined);
// Styles go through the CSSOM: the page's policy refuses style attributes.
const styles = new WeakMap();

// Brings root's children to those of next: a focused field keeps what the person typed.
export function patch(root, next) {
  morphdom(root, next, {
    childrenOnly: true,
    getNodeKey: keyOf,
    onBeforeElUpdated(from, to) {
      if (handlers.has(to)) handlers.set(from, handlers.get(to));
      else handlers.delete(from);
      if (from === document.activeElement && from.tagName === 'INPUT' && from.type !== 'range') {
        to.value = from.value;
      }
      // Reading the attribute first makes the browser write out the CSSOM's style, which
      // would otherwise come back as an empty attribute after its removal.
      styles.set(from, to.getAttribute('style') ?? '');
      to.removeAttribute('style');
      return true;
    },
    onElUpdated(from) {
      const css = styles.get(from) ?? '';
      if (from.style.cssText !== css) from.style.cssText = css;
    },
  });
}

// The element of the screen with this data-id.
export function byId(root, id) {
  return root.querySelector(`[data-id="${CSS.escape(id)}"]`);
}
