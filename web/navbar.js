// The navigation bar: its colours, back button, title (or title view), bar buttons and
// search bar; and, once drawn, its title placed between the items as UINavigationBar
// places it, measured in the fonts the page draws with.

import { el, px } from './dom.js';
import { send } from './input.js';
import { barLayout } from './navbar-layout.js';
import { searchBar, view } from './views.js';

const measure = document.createElement('canvas').getContext('2d');

export function navigationBar(bar, top) {
  // A translucent bar lets the content show through its colour, blurred; an opaque one
  // is the plain colour. The page's colours stand for the system's, by appearance.
  const classes = ['navbar', bar.translucent ? 'translucent' : 'opaque'];
  if (bar.hairline) classes.push('hairline');
  const style = { paddingTop: px(top), color: bar.tint };
  if (bar.barTint) {
    style.background = bar.translucent ? `color-mix(in srgb, ${bar.barTint} 85%, transparent)` : bar.barTint;
  }
  const row = el('div', { class: 'navbar-row' });
  if (bar.left) row.append(barButton(bar.left));
  else if (bar.back) {
    row.append(
      el(
        'button',
        {
          type: 'button',
          class: 'back-button',
          'data-id': bar.back.id,
          'aria-label': bar.back.title,
          onclick: () => send('tap', bar.back.id),
        },
        el('span', { class: 'back-title', 'data-short': bar.back.shortTitle, text: bar.back.title }),
      ),
    );
  }
  const title = el('h1', { class: 'navbar-title' });
  if (bar.titleView) title.append(view(bar.titleView, { inline: true }));
  else title.textContent = bar.title || '';
  row.append(title);
  if (bar.right) {
    const right = barButton(bar.right);
    right.classList.add('bar-right');
    row.append(right);
  }
  const parts = [row];
  if (bar.search) parts.push(searchBar(bar.search));
  return el('nav', { class: classes.join(' '), style, 'aria-label': bar.title || 'Navigation' }, parts);
}

function barButton(item) {
  return el('button', {
    type: 'button',
    class: `bar-button ${item.style}`,
    'data-id': item.id,
    disabled: !item.enabled,
    style: item.tint ? { color: item.tint } : {},
    text: item.title,
    onclick: () => send('tap', item.id),
  });
}

function textWidth(text, node) {
  const style = getComputedStyle(node);
  measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  return measure.measureText(text).width;
}

// Places every bar's title, and shortens its back button's title where the title needs
// the room, from the widths as drawn.
export function layOutBars(root) {
  for (const row of root.querySelectorAll('.navbar-row')) {
    const title = row.querySelector(':scope > .navbar-title');
    if (!title) continue;
    const back = row.querySelector(':scope > .back-button');
    const backTitle = back?.querySelector('.back-title');
    const left = back ?? row.querySelector(':scope > .bar-button:not(.bar-right)');
    const right = row.querySelector(':scope > .bar-right');
    const bounds = row.getBoundingClientRect();
    const style = getComputedStyle(row);
    const margin = parseFloat(style.paddingLeft);
    const titleView = title.firstElementChild;
    const layout = barLayout({
      width: bounds.width,
      gap: parseFloat(style.getPropertyValue('--bar-title-gap')),
      leftEnd: left ? left.getBoundingClientRect().right - bounds.left : margin,
      rightStart: right ? right.getBoundingClientRect().left - bounds.left : bounds.width - margin,
      title: titleView ? titleView.getBoundingClientRect().width : textWidth(title.textContent, title),
      back: backTitle
        ? { full: backTitle.getBoundingClientRect().width, short: textWidth(backTitle.dataset.short ?? '', backTitle) }
        : undefined,
    });
    if (layout.back === 'short') backTitle.textContent = backTitle.dataset.short;
    if (layout.back === 'chevron') backTitle.hidden = true;
    Object.assign(title.style, { left: px(layout.left), width: px(layout.width), right: 'auto' });
  }
}
