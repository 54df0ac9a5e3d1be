// Tables: only the described cells exist; the rest of the content is their heights. Rows
// of an editable table are deleted and reordered with the pointer (the grip) or the
// keyboard (Delete on a row, Alt+↑/↓), and the focus stays with the row that moved or
// goes to the neighbour of the one deleted.

import { el, px } from './dom.js';
import { madeNow, send } from './input.js';
import { announce } from './notice.js';
import { focusOnceShown, render } from './render.js';
import { state } from './state.js';
import { dropDestination, layOut, stepDestination } from './table-layout.js';
import { label, view } from './views.js';

const rowPath = (id, section, row) => id.replace(/\d+\.\d+$/, `${section}.${row}`);
const rowSelector = (id) => `[data-id="${CSS.escape(id)}"]`;

function tableEntry(description, context) {
  const key = `${context.screenKey ?? 'nested'}/${description.id}`;
  let entry = state.tables.get(key);
  if (!entry) {
    entry = { key, lastSent: description.offset, deviceOffset: null };
    state.tables.set(key, entry);
  }
  entry.description = description;
  entry.layout = layOut(description);
  entry.used = true;
  return entry;
}

export function tableView(description, context) {
  const entry = tableEntry(description, context);
  const { layout } = entry;
  const parts = [];
  if (description.header) parts.push(placedAt(view(description.header, { owner: '' }), 0, description.header.frame[3]));
  layout.sections.forEach((sectionLayout, index) => parts.push(...sectionParts(entry, sectionLayout, index)));
  if (description.footer)
    parts.push(placedAt(view(description.footer, {}), layout.footerTop, description.footer.frame[3]));
  const content = el(
    'div',
    {
      class: 'table-content',
      style: { height: px(layout.height) },
      ondragover: dragOver,
      ondragleave: (event, node) => clearDropTarget(node),
      ondrop: (event, node) => drop(entry, event, node),
    },
    parts,
  );
  return el(
    'div',
    {
      class: `table-scroll ${description.style}`,
      'data-id': description.id,
      'data-key': `table:${entry.key}`,
      'data-table': entry.key,
      style: context.root ? {} : { position: 'relative', height: px(description.frame[3]) },
    },
    content,
  );
}

// The page's scroll goes to the device at once; the input queue sends only the newest
// of those that wait. A scroll belongs to the screen it was made on: one the device
// refuses (that screen has been covered or left since) takes the page back to the
// device's offset, the only one it has rows for.
export async function reportScroll(node) {
  const key = node.dataset.table;
  const entry = state.tables.get(key);
  if (!entry || Math.abs(node.scrollTop - entry.lastSent) < 1) return;
  entry.lastSent = node.scrollTop;
  const answer = await send(
    'scroll',
    entry.description.id,
    { offset: node.scrollTop, height: node.clientHeight },
    madeNow(),
  );
  const shown = state.tables.get(key);
  const table = document.querySelector(`[data-table="${CSS.escape(key)}"]`);
  if (!answer?.ok && shown && table) scrollToDevice(shown, table);
}

function scrollToDevice(entry, node) {
  const offset = entry.description.offset;
  entry.lastSent = offset;
  if (Math.abs(node.scrollTop - offset) >= 1) node.scrollTop = offset;
}

// After a render: the device's own scrolls (a search that shrank the content, a row it
// scrolled to) reach the page; tables no longer shown are forgotten.
export function settleTables(root) {
  for (const [key, entry] of state.tables) {
    if (!entry.used) {
      state.tables.delete(key);
      continue;
    }
    entry.used = false;
    const node = root.querySelector(`[data-table="${CSS.escape(key)}"]`);
    const offset = entry.description.offset;
    if (node && offset !== entry.deviceOffset) {
      entry.deviceOffset = offset;
      scrollToDevice(entry, node);
    }
  }
}

function placedAt(node, top, height) {
  Object.assign(node.style, {
    position: 'absolute',
    left: '0',
    right: '0',
    top: px(top),
    height: px(height),
    width: 'auto',
  });
  return node;
}

// A section reads in order: its title, its rows, its footer.
function sectionParts(entry, layout, index) {
  const { section } = layout;
  const table = entry.description;
  const parts = [];
  if (section.headerView) parts.push(placedAt(view(section.headerView, {}), layout.headerTop, section.headerHeight));
  else if (section.title) {
    parts.push(
      el('h3', {
        class: 'section-title',
        text: section.title,
        'data-section': index,
        style: { top: px(layout.headerTop), height: px(section.headerHeight) },
      }),
    );
  }
  if (section.rowCount > 0) {
    parts.push(
      el('div', {
        class: 'section-group',
        'aria-hidden': 'true',
        style: { top: px(layout.rowsTop), height: px(layout.rowsHeight) },
      }),
    );
  }
  const cells = table.cells.filter((cell) => cell.section === index).sort((a, b) => a.row - b.row);
  for (const cell of cells) parts.push(cellElement(entry, cell, section));
  if (section.footerView) parts.push(placedAt(view(section.footerView, {}), layout.footerTop, section.footerHeight));
  else if (section.footerTitle) {
    parts.push(el('p', { class: 'section-footer', text: section.footerTitle, style: { top: px(layout.footerTop) } }));
  }
  return parts;
}

// How wide a row's image shows: its view's frame, else its picture's size.
function imageWidth(cell) {
  const frame = cell.image.frame;
  return frame && frame[2] > 0 ? frame[2] : (cell.image.image?.width ?? 0);
}

function cellElement(entry, cell, section) {
  const classes = ['cell'];
  if (cell.selectable) classes.push('selectable');
  if (cell.selected) classes.push('selected');
  if (cell.clips || cell.height < 1) classes.push('clips');
  if (cell.row === 0) classes.push('first');
  if (cell.row === section.rowCount - 1) classes.push('last');
  // The separator begins past these (app.css).
  if (cell.editing?.style === 'delete' || cell.editing?.style === 'insert') classes.push('with-control');
  if (cell.image) classes.push('with-image');
  const title = cell.text?.text || '';
  // A row with its own delete and reorder controls is a group of them; a plain one is a
  // button. Either takes the focus and Enter.
  const grouped = Boolean(cell.editing);
  return el(
    'div',
    {
      'data-id': cell.id,
      'data-key': cell.id,
      class: classes.join(' '),
      role: grouped ? 'group' : cell.selectable ? 'button' : null,
      'aria-label': grouped ? title || null : null,
      tabindex: cell.selectable || grouped ? '0' : null,
      style: {
        top: px(cell.y),
        height: px(cell.height),
        opacity: cell.alpha !== undefined ? String(cell.alpha) : '',
        background: cell.background || '',
        '--image-width': cell.image ? px(imageWidth(cell)) : null,
      },
      onclick: (event, node) => {
        if (event.target.closest('button, input, [role="button"]:not([data-id^="row"])')) return;
        // A tap anywhere on a text row begins editing its field, as on the phone.
        const field = node.querySelector('input.text-field:not(:disabled)');
        if (field) field.focus();
        else if (cell.selectable) send('tap', cell.id);
      },
      onkeydown: (event, node) => rowKey(entry, cell, title, event, node),
    },
    cellParts(entry, cell, title),
  );
}

function rowKey(entry, cell, title, event, node) {
  if (event.target !== node) return;
  if ((event.key === 'Enter' || event.key === ' ') && cell.selectable) {
    event.preventDefault();
    send('tap', cell.id);
  } else if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown') && cell.editing?.reorder) {
    event.preventDefault();
    moveByKeyboard(entry, cell, title, event.key === 'ArrowUp' ? -1 : 1);
  } else if ((event.key === 'Delete' || event.key === 'Backspace') && cell.editing?.style === 'delete') {
    event.preventDefault();
    revealDelete(cell.id);
  }
}

async function moveByKeyboard(entry, cell, title, direction) {
  const sections = entry.description.sections;
  const to = stepDestination(sections, cell, direction);
  if (!to) return;
  const answer = await send('move', cell.id, `${to.section}.${to.row}`);
  if (!answer?.ok) return;
  const count = sections[to.section].rowCount + (to.section === cell.section ? 0 : 1);
  announce(`${title} moved to position ${to.row + 1} of ${count}`);
  focusOnceShown(rowSelector(rowPath(cell.id, to.section, to.row)), answer.screen);
}

function revealDelete(id) {
  state.revealedDelete = id;
  focusOnceShown(`${rowSelector(id)} .delete-confirm`, 0);
  render(state.description);
}

// The row that takes the deleted one's place, else the one before it.
async function deleteRow(entry, cell) {
  state.revealedDelete = null;
  const answer = await send('delete', cell.id);
  if (!answer?.ok) return;
  const neighbours = [rowSelector(cell.id)];
  if (cell.row > 0) neighbours.push(rowSelector(rowPath(cell.id, cell.section, cell.row - 1)));
  focusOnceShown(neighbours, answer.screen);
}

function cellParts(entry, cell, title) {
  const table = entry.description;
  const parts = [];
  const context = { owner: title, placed: false };
  const revealed = cell.editing?.style === 'delete' && state.revealedDelete === cell.id;
  if (cell.editing?.style === 'delete') {
    parts.push(
      el('button', {
        type: 'button',
        class: 'delete-control',
        'aria-label': `${cell.editing.deleteTitle} ${title}`.trim(),
        'aria-expanded': String(revealed),
        onclick: (event) => {
          event.stopPropagation();
          if (revealed) {
            state.revealedDelete = null;
            render(state.description);
          } else revealDelete(cell.id);
        },
      }),
    );
  } else if (cell.editing?.style === 'insert') {
    parts.push(
      el('button', {
        type: 'button',
        class: 'insert-control',
        'aria-label': `Insert ${title}`.trim(),
        text: '+',
        onclick: (event) => {
          event.stopPropagation();
          send('tap', cell.id);
        },
      }),
    );
  }
  if (cell.image) parts.push(el('span', { class: 'cell-image' }, view(cell.image, context)));
  const labels = el('div', { class: `cell-labels ${cell.style}` });
  if (cell.text) labels.append(el('span', { class: 'cell-title' }, label(cell.text)));
  if (cell.detail) labels.append(el('span', { class: 'cell-detail' }, label(cell.detail)));
  parts.push(labels);
  parts.push(
    el(
      'div',
      { class: 'cell-extras' },
      (cell.content || []).map((extra) => view(extra, context)),
    ),
  );
  if (cell.accessoryView) parts.push(el('span', { class: 'accessory' }, view(cell.accessoryView, context)));
  else if (cell.accessory !== 'none' && !table.editing) {
    parts.push(
      el('span', {
        class: `accessory ${cell.accessory}`,
        'aria-hidden': 'true',
        style: { color: table.tint },
        text: cell.accessory.startsWith('detail') ? 'i' : null,
      }),
    );
  }
  // The Delete button takes the row's end, where the reorder control was, as in UIKit.
  if (revealed) {
    parts.push(
      el('button', {
        type: 'button',
        class: 'delete-confirm',
        text: cell.editing.deleteTitle,
        onclick: (event) => {
          event.stopPropagation();
          deleteRow(entry, cell);
        },
      }),
    );
  } else if (cell.editing?.reorder) {
    parts.push(
      el('span', {
        class: 'reorder',
        draggable: 'true',
        role: 'button',
        'aria-label': `Reorder ${title}`.trim(),
        title: 'Drag, or Alt+↑/↓ on the row',
        ondragstart: (event) => {
          state.dragged = { id: cell.id, section: cell.section, row: cell.row };
          event.dataTransfer.effectAllowed = 'move';
          event.dataTransfer.setData('text/plain', cell.id);
          event.target.closest('.cell').classList.add('dragging');
        },
        ondragend: (event) => {
          state.dragged = null;
          event.target.closest('.cell')?.classList.remove('dragging');
        },
      }),
    );
  }
  return parts;
}

function clearDropTarget(content) {
  for (const node of content.querySelectorAll('.drop-target')) node.classList.remove('drop-target');
}

function dragOver(event, content) {
  if (!state.dragged) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'move';
  clearDropTarget(content);
  event.target.closest?.('.cell')?.classList.add('drop-target');
}

function drop(entry, event, content) {
  if (!state.dragged) return;
  event.preventDefault();
  clearDropTarget(content);
  const dragged = state.dragged;
  state.dragged = null;
  // The pointer is in the window's pixels; the table's points are scaled with the device.
  const y = (event.clientY - content.getBoundingClientRect().top) / state.scale;
  const destination = dropDestination(entry.layout, dragged, y);
  if (destination) send('move', dragged.id, `${destination.section}.${destination.row}`);
}
