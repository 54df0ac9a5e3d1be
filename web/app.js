// The web display: draws the device's screen from the descriptions the server pushes
// over server-sent events, and sends what the person does back as input. Device
// strings only ever become text nodes or attribute values, never markup.
'use strict';

(() => {
  const screenElement = document.getElementById('screen');
  const deviceElement = document.getElementById('device');
  const inspectorList = document.getElementById('inspector-list');
  const connectionElement = document.getElementById('connection');
  const toastElement = document.getElementById('toast');
  const languageSelect = document.querySelector('.chrome select[data-chrome="language"]');

  const sizes = { phone: { width: 390, height: 844 }, tablet: { width: 820, height: 1180 } };
  // A popover's width, its distance from the screen's edges and its arrow's height.
  const [popoverWidth, popoverMargin, popoverArrow] = [375, 10, 13];
  const inspectorLimit = 500;
  const inspectorKinds = new Set(['darwin-notification', 'distributed-notification', 'message', 'message-dropped',
    'file-written', 'sound', 'haptic', 'url-opened', 'process-spawned', 'banner']);
  const documentTypes = { 'com.apple.property-list': '.plist', 'public.json': '.json', 'public.plain-text': '.txt',
    'public.xml': '.xml', 'public.data': '' };

  const state = {
    description: null,
    tables: new Map(),        // table key -> { scroll, content, cells, scrollTop, lastSent, layout }
    usedTables: new Set(),
    inspectorSeen: new Set(),
    revealedDelete: null,     // the row whose Delete button shows
    pendingText: new Map(),   // field id -> text typed but not yet taken by the device
    editing: null,            // { id, text } of the field typed in, until its text is sent
    dragged: null,
    banner: null,             // { key, node } of the banner last shown
    fonts: new Set(),         // addresses of the device's fonts already loaded
    pressing: null,           // the Began input of the press being made, until it ends
  };

  // Elements

  function el(tag, properties = {}, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(properties)) {
      if (value === undefined || value === null || value === false) continue;
      if (key === 'class') node.className = value;
      else if (key === 'text') node.textContent = value;
      else if (key === 'style') Object.assign(node.style, value);
      else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, value === true ? '' : String(value));
    }
    for (const child of children.flat(Infinity)) {
      if (child !== null && child !== undefined && child !== false) node.append(child);
    }
    return node;
  }

  let uniqueCount = 0;
  const uniqueId = (prefix) => `${prefix}-${++uniqueCount}`;
  const px = (value) => `${value}px`;
  const byId = (id) => screenElement.querySelector(`[data-id="${CSS.escape(id)}"]`);

  function toast(message) {
    toastElement.textContent = message;
    toastElement.hidden = false;
    clearTimeout(toast.timer);
    toast.timer = setTimeout(() => { toastElement.hidden = true; }, 3500);
  }

  // Input

  // Inputs go one at a time, in the order they were made; text still being typed goes
  // before whatever follows it.
  let queue = Promise.resolve(true);
  function send(action, id, value, extra = {}) {
    if (action !== 'set' || id !== state.editing?.id) flushText();
    return enqueue(action, id, value, extra);
  }

  function enqueue(action, id, value, extra = {}) {
    const body = { action };
    if (id) body.id = id;
    if (value !== undefined) body.value = value;
    if (state.description) {
      body.screen = state.description.version;
      body.top = state.description.top;
    }
    Object.assign(body, extra);
    queue = queue.then(() => post(body));
    return queue;
  }

  async function post(body) {
    try {
      const response = await fetch('/input', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
        credentials: 'same-origin',
      });
      // 409: the input was meant for a screen that has gone (a second click); nothing to say.
      if (!response.ok && response.status !== 409) {
        const answer = await response.json().catch(() => ({ error: response.statusText }));
        toast(answer.error || `The device refused (${response.status})`);
      }
      return response.ok;
    } catch {
      toast('The device does not answer');
      return false;
    }
  }

  async function upload(file) {
    const response = await fetch('/upload', {
      method: 'POST',
      headers: { 'Content-Type': 'application/octet-stream', 'X-File-Name': encodeURIComponent(file.name) },
      body: file,
      credentials: 'same-origin',
    }).catch(() => null);
    if (!response || !response.ok) toast('The document could not be handed to the device');
  }

  function download(item) {
    if (typeof item.download !== 'string' || !item.download.startsWith('/download/')) return;
    const link = el('a', { href: item.download, download: item.name || 'file' });
    document.body.append(link);
    link.click();
    link.remove();
  }

  // A text field's text goes to the device whole: when editing ends (Return, leaving the
  // field) and before any other input. A search bar's also goes a moment after the last
  // key, so the table follows the search.
  function typed(id, text, live) {
    state.editing = { id, text };
    state.pendingText.set(id, text);
    clearTimeout(typed.timer);
    if (live) typed.timer = setTimeout(flushText, 150);
  }

  function flushText(end) {
    clearTimeout(typed.timer);
    const editing = state.editing;
    if (!editing) return;
    state.editing = null;
    enqueue('set', editing.id, editing.text, end ? { end } : {}).then(() => {
      if (state.pendingText.get(editing.id) === editing.text) state.pendingText.delete(editing.id);
    });
  }

  function endEditing(id, end) {
    if (state.editing?.id === id) flushText(end);
    else if (end === 'return') enqueue('set', id, byId(id)?.value ?? '', { end });
  }

  // Screen

  function statusBarHeight(description) {
    if (description.idiom === 'tablet') return 24;
    return description.size.width > description.size.height ? 0 : 47;
  }

  function render(description) {
    state.description = description;
    const saved = captureFocus();
    const dark = description.appearance === 'dark';
    screenElement.classList.toggle('dark', dark);
    screenElement.style.width = px(description.size?.width || 390);
    screenElement.style.height = px(description.size?.height || 844);
    screenElement.style.setProperty('--tint', description.tint || '#007aff');
    deviceElement.className = `device ${description.idiom === 'tablet' ? 'tablet' : 'phone'}`;

    state.usedTables = new Set();
    const parts = [];
    const top = description.size ? statusBarHeight(description) : 0;
    if (description.statusBar && top > 0) parts.push(statusBar(description.statusBar, top));
    if (description.screen) parts.push(controller(description.screen, top));
    for (const layer of description.layers || []) parts.push(coveringLayer(layer));
    if (description.banner) parts.push(banner(description.banner, top));
    else state.banner = null;
    screenElement.replaceChildren(...parts);

    for (const [key, table] of state.tables) {
      if (!state.usedTables.has(key)) state.tables.delete(key);
      else if (table.scroll.scrollTop !== table.scrollTop) table.scroll.scrollTop = table.scrollTop;
    }
    restoreFocus(saved, description.focus);
    updateChrome(description);
  }

  function captureFocus() {
    const active = document.activeElement;
    if (!active || !screenElement.contains(active) || !active.dataset.id) return null;
    return { id: active.dataset.id, start: active.selectionStart, end: active.selectionEnd };
  }

  function restoreFocus(saved, deviceFocus) {
    const target = (saved && byId(saved.id)) || (deviceFocus && byId(deviceFocus));
    if (!target || document.activeElement === target) return;
    target.focus({ preventScroll: true });
    if (saved && saved.id === target.dataset.id && typeof saved.start === 'number') {
      try { target.setSelectionRange(saved.start, saved.end); } catch (error) { /* not a text field */ }
    }
  }

  function statusBar(bar, height) {
    return el('div', { class: 'status-bar', style: { color: bar.color, height: px(height) }, 'aria-hidden': 'true' },
      el('span', { text: '9:41' }),
      el('span', { class: 'status-icons' }, el('span', { class: 'status-signal' }), el('span', { class: 'status-battery' })));
  }

  function controller(description, top) {
    const root = el('div', { class: 'controller' });
    if (description.bar) root.append(navigationBar(description.bar, top));
    else root.append(el('div', { style: { height: px(top), flex: 'none' } }));
    const content = el('div', { class: 'content' });
    if (description.content) {
      content.append(view(description.content, { key: `${description.layer}/${description.depth}`, root: true }));
    }
    root.append(content);
    return root;
  }

  function navigationBar(bar, top) {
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
      row.append(el('button', {
        type: 'button', class: 'back-button', 'data-id': bar.back.id, 'aria-label': bar.back.title,
        onclick: () => send('tap', bar.back.id),
      }, el('span', { class: 'back-title', text: bar.back.title })));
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
      type: 'button', class: `bar-button ${item.style}`, 'data-id': item.id, disabled: !item.enabled,
      style: item.tint ? { color: item.tint } : {}, text: item.title, onclick: () => send('tap', item.id),
    });
  }

  function searchBar(search) {
    const input = el('input', {
      type: 'search', 'data-id': search.id, placeholder: search.placeholder,
      'aria-label': search.placeholder, autocomplete: 'off',
      onfocus: () => { if (!search.focused) send('tap', search.id); },
      oninput: (event) => typed(search.id, event.target.value, true),
      onkeydown: (event) => { if (event.key === 'Enter') endEditing(search.id, 'return'); },
    });
    input.value = state.pendingText.get(search.id) ?? search.text;
    return el('div', { class: 'search-bar' },
      el('div', { class: 'search-field' }, input),
      search.cancel && el('button', {
        type: 'button', class: 'search-cancel', 'data-id': search.cancel, text: search.cancelTitle,
        onclick: () => send('tap', search.cancel),
      }));
  }

  // Views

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

  // A view and its subviews. Subviews with a frame are placed where the device put
  // them; stack views lay out their arranged views themselves.
  function view(description, context = {}) {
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
      case 'table': return tableView(description, context);
      case 'label': return label(description);
      case 'button': return button(description, context);
      case 'image': return imageView(description, context);
      case 'stack': return stack(description, context);
      case 'switch': return switchControl(description, context.owner);
      case 'slider': return slider(description, context.owner);
      case 'segment': return segments(description, context.owner);
      case 'field': return textField(description, context.owner);
      case 'search': return searchBar(description);
      default: return el('div', { class: 'view' }, children(description.children, context));
    }
  }

  // A font the device registered is loaded from the display once, under its PostScript
  // name, which the labels that use it name as their family.
  function loadFont(font) {
    if (state.fonts.has(font.src) || !/^\/font\/\d+$/.test(font.src)) return;
    const face = new FontFace(font.name, `url(${font.src})`);
    state.fonts.add(font.src);
    document.fonts.add(face);
    face.load().catch(() => toast(`The font ${font.name} did not load`));
  }

  function fontStyle(font) {
    if (!font) return {};
    if (font.name && typeof font.src === 'string') loadFont(font);
    const family = font.name ? `${JSON.stringify(font.name)}, var(--font)` : 'var(--font)';
    return { fontSize: px(font.size), fontWeight: font.bold ? '600' : '400', fontFamily: family };
  }

  function label(description) {
    return el('div', {
      class: `label${description.lines === 1 ? ' one-line' : ''}`,
      style: { color: description.color, textAlign: description.align, ...fontStyle(description.font) },
      text: description.text,
    });
  }

  function picture(image, fit) {
    if (!image || typeof image.src !== 'string' || !image.src.startsWith('/image/')) {
      return el('span', { class: 'picture', style: { width: px(image?.width || 0), height: px(image?.height || 0) } });
    }
    return el('img', {
      class: 'picture', src: image.src, alt: '', width: image.width, height: image.height,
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
    const style = { color: description.color };
    if (context.inPress) {
      // Presses go to the option around it, as its recogniser takes them on the device.
      return el('span', { class: 'ui-button', style: { color: description.tint }, 'aria-hidden': 'true' }, content);
    }
    return el('button', {
      type: 'button', class: 'ui-button', 'data-id': description.id, disabled: !description.enabled,
      'aria-label': description.title ? null : (context.owner || 'Button'), style,
      onclick: () => send('tap', description.id),
    }, content);
  }

  // An option's checkmark: its picture used as a mask, filled with the button's tint,
  // as the device draws a template image.
  function checkmark(description) {
    const { image } = description;
    const valid = typeof image.src === 'string' && /^\/image\/\d+$/.test(image.src);
    return el('span', {
      class: `checkmark checkmark-mask${description.selected ? ' selected' : ''}`,
      style: {
        width: px(image.width), height: px(image.height), backgroundColor: description.tint,
        maskImage: valid ? `url(${image.src})` : null, webkitMaskImage: valid ? `url(${image.src})` : null,
      },
    });
  }

  function stack(description, context) {
    const justify = { fill: 'flex-start', equal: 'stretch', proportional: 'stretch', 'space-between': 'space-between',
      'space-around': 'space-around' }[description.distribution] || 'flex-start';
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
    const began = send('press', id, 'began');
    state.pressing = began;
    const end = async () => {
      document.removeEventListener('pointerup', end);
      document.removeEventListener('pointercancel', end);
      await began;
      state.pressing = null;
      send('press', id, 'ended');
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
    node.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.stopPropagation();
      beginPress(description.press);
    });
    node.addEventListener('click', (event) => event.stopPropagation());
    node.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); send('tap', description.press); }
    });
    for (const inner of node.querySelectorAll('button')) inner.tabIndex = -1;
    return node;
  }

  // Controls

  function switchControl(description, owner) {
    return el('button', {
      type: 'button', class: 'switch', role: 'switch', 'data-id': description.id,
      'aria-checked': String(description.on), 'aria-label': owner || 'Switch', disabled: !description.enabled,
      style: description.on ? { background: description.onTint } : {},
      onclick: (event) => { event.stopPropagation(); send('toggle', description.id, !description.on); },
    });
  }

  function slider(description, owner) {
    const input = el('input', {
      type: 'range', class: 'slider', 'data-id': description.id, min: description.min, max: description.max,
      step: 'any', 'aria-label': owner || 'Slider', disabled: !description.enabled,
      style: { accentColor: description.tint },
      onchange: (event) => send('set', description.id, Number(event.target.value)),
      onclick: (event) => event.stopPropagation(),
    });
    input.value = String(description.value);
    return input;
  }

  function segments(description, owner) {
    return el('div', { class: 'segments', role: 'radiogroup', 'aria-label': owner || 'Options' },
      description.segments.map((title, index) => el('button', {
        type: 'button', role: 'radio', 'aria-checked': String(index === description.selected),
        'data-id': index === 0 ? description.id : null, disabled: !description.enabled, text: title,
        onclick: (event) => { event.stopPropagation(); send('set', description.id, index); },
      })));
  }

  function textField(description, owner, className = 'text-field') {
    const input = el('input', {
      type: description.secure ? 'password' : (description.keyboard === 'numeric' ? 'text' : 'text'),
      inputmode: description.keyboard === 'numeric' ? 'decimal' : (description.keyboard === 'email' ? 'email' : null),
      class: className, 'data-id': description.id, placeholder: description.placeholder,
      'aria-label': owner || description.label || description.placeholder || 'Text', disabled: !description.enabled,
      autocomplete: 'off', style: { color: description.color },
      oninput: (event) => typed(description.id, event.target.value, false),
      onclick: (event) => event.stopPropagation(),
      onkeydown: (event) => { if (event.key === 'Enter') endEditing(description.id, 'return'); },
      onblur: () => endEditing(description.id, 'blur'),
    });
    input.value = state.pendingText.get(description.id) ?? (description.secure ? '•'.repeat(description.length) : description.text);
    return input;
  }

  // Tables: only the described cells exist; the rest of the content is their heights.

  function layOut(table) {
    let y = table.header ? table.header.frame[3] : 0;
    const sections = table.sections.map((section) => {
      const headerTop = y;
      y += section.headerHeight;
      const rowsTop = y;
      const rowsHeight = section.rowHeights.reduce((sum, [height, count]) => sum + height * count, 0);
      y += rowsHeight;
      const footerTop = y;
      y += section.footerHeight;
      return { section, headerTop, rowsTop, rowsHeight, footerTop };
    });
    return { sections, footerTop: y, height: Math.max(y + (table.footer ? table.footer.frame[3] : 0), table.contentHeight) };
  }

  // The row at a height inside a section, from its runs of equal heights.
  function rowAt(sectionLayout, offset) {
    let top = sectionLayout.rowsTop;
    let row = 0;
    for (const [height, count] of sectionLayout.section.rowHeights) {
      if (height > 0 && offset < top + height * count) {
        const index = Math.floor((offset - top) / height);
        return { row: row + index, upperHalf: offset - (top + index * height) < height / 2 };
      }
      top += height * count;
      row += count;
    }
    return { row, upperHalf: true };
  }

  function tableEntry(description, context) {
    const key = `${context.key || 'nested'}/${description.id}`;
    state.usedTables.add(key);
    let entry = state.tables.get(key);
    if (!entry) {
      const content = el('div', { class: 'table-content', role: 'list' });
      const scroll = el('div', { class: 'table-scroll' }, content);
      entry = { key, scroll, content, cells: new Map(), scrollTop: description.offset, lastSent: description.offset };
      scroll.addEventListener('scroll', () => reportScroll(entry));
      content.addEventListener('dragover', (event) => dragOver(entry, event));
      content.addEventListener('dragleave', () => clearDropTarget(entry));
      content.addEventListener('drop', (event) => drop(entry, event));
      state.tables.set(key, entry);
    }
    entry.description = description;
    return entry;
  }

  // A scroll belongs to the screen it was made on, even when it reaches the device after
  // that screen has gone.
  function reportScroll(entry) {
    entry.scrollTop = entry.scroll.scrollTop;
    entry.scrolledOn = { screen: state.description.version, top: state.description.top };
    if (entry.scrollTimer) return;
    entry.scrollTimer = setTimeout(() => {
      entry.scrollTimer = null;
      if (Math.abs(entry.scrollTop - entry.lastSent) < 1) return;
      entry.lastSent = entry.scrollTop;
      send('scroll', entry.description.id, { offset: entry.scrollTop, height: entry.scroll.clientHeight },
        entry.scrolledOn);
    }, 60);
  }

  function tableView(description, context) {
    const entry = tableEntry(description, context);
    const layout = layOut(description);
    entry.layout = layout;
    entry.scroll.className = `table-scroll ${description.style}`;
    entry.scroll.setAttribute('data-id', description.id);
    if (!context.root) Object.assign(entry.scroll.style, { position: 'relative', height: px(description.frame[3]) });
    entry.content.style.height = px(layout.height);

    const parts = [];
    if (description.header) parts.push(placedAt(view(description.header, { owner: '' }), 0, description.header.frame[3]));
    layout.sections.forEach((sectionLayout, index) => parts.push(...sectionParts(sectionLayout, index)));
    if (description.footer) parts.push(placedAt(view(description.footer, {}), layout.footerTop, description.footer.frame[3]));

    const cells = new Map();
    for (const cell of description.cells) {
      const section = description.sections[cell.section];
      cells.set(cell.id, cellElement(entry, cell, section, description));
    }
    entry.cells = cells;
    entry.content.replaceChildren(...parts, ...cells.values());
    return entry.scroll;
  }

  function placedAt(node, top, height) {
    Object.assign(node.style, { position: 'absolute', left: '0', right: '0', top: px(top), height: px(height), width: 'auto' });
    return node;
  }

  function sectionParts(layout, index) {
    const { section } = layout;
    const parts = [];
    if (section.headerView) parts.push(placedAt(view(section.headerView, {}), layout.headerTop, section.headerHeight));
    else if (section.title) {
      parts.push(el('h3', {
        class: 'section-title', text: section.title, 'data-section': index,
        style: { top: px(layout.headerTop), height: px(section.headerHeight) },
      }));
    }
    if (section.rowCount > 0) {
      parts.push(el('div', { class: 'section-group', style: { top: px(layout.rowsTop), height: px(layout.rowsHeight) } }));
    }
    if (section.footerView) parts.push(placedAt(view(section.footerView, {}), layout.footerTop, section.footerHeight));
    else if (section.footerTitle) {
      parts.push(el('p', { class: 'section-footer', text: section.footerTitle, style: { top: px(layout.footerTop) } }));
    }
    return parts;
  }

  function cellElement(entry, cell, section, table) {
    let node = entry.cells.get(cell.id);
    if (!node) {
      node = el('div', { 'data-id': cell.id });
      node.addEventListener('click', (event) => {
        if (node.dataset.selectable === 'true' && !event.target.closest('button, input, [role="button"]:not([data-id^="row"])')) {
          send('tap', node.dataset.id);
        }
      });
      node.addEventListener('keydown', (event) => {
        if (event.target === node && (event.key === 'Enter' || event.key === ' ') && node.dataset.selectable === 'true') {
          event.preventDefault();
          send('tap', node.dataset.id);
        }
      });
    }
    const classes = ['cell'];
    if (cell.selectable) classes.push('selectable');
    if (cell.selected) classes.push('selected');
    if (cell.clips || cell.height < 1) classes.push('clips');
    if (cell.row === 0) classes.push('first');
    if (cell.row === section.rowCount - 1) classes.push('last');
    node.className = classes.join(' ');
    node.dataset.selectable = String(cell.selectable);
    node.style.top = px(cell.y);
    node.style.height = px(cell.height);
    node.style.opacity = cell.alpha !== undefined ? String(cell.alpha) : '';
    node.style.background = cell.background || '';
    node.setAttribute('role', cell.selectable ? 'button' : 'listitem');
    node.tabIndex = cell.selectable ? 0 : -1;
    const title = cell.text?.text || '';
    node.replaceChildren(...cellParts(cell, title, table));
    return node;
  }

  function cellParts(cell, title, table) {
    const parts = [];
    const context = { owner: title, placed: false };
    if (cell.editing?.style === 'delete') {
      const revealed = state.revealedDelete === cell.id;
      parts.push(el('button', {
        type: 'button', class: 'delete-control', 'aria-label': `${cell.editing.deleteTitle} ${title}`.trim(),
        'aria-expanded': String(revealed),
        onclick: (event) => {
          event.stopPropagation();
          state.revealedDelete = revealed ? null : cell.id;
          render(state.description);
        },
      }));
    } else if (cell.editing?.style === 'insert') {
      parts.push(el('button', {
        type: 'button', class: 'insert-control', 'aria-label': `Insert ${title}`.trim(), text: '+',
        onclick: (event) => { event.stopPropagation(); send('tap', cell.id); },
      }));
    }
    if (cell.image) parts.push(el('span', { class: 'cell-image' }, view(cell.image, context)));
    const labels = el('div', { class: `cell-labels ${cell.style}` });
    if (cell.text) labels.append(el('span', { class: 'cell-title' }, label(cell.text)));
    if (cell.detail) labels.append(el('span', { class: 'cell-detail' }, label(cell.detail)));
    parts.push(labels);
    parts.push(el('div', { class: 'cell-extras' }, (cell.content || []).map((extra) => view(extra, context))));
    if (cell.accessoryView) parts.push(el('span', { class: 'accessory' }, view(cell.accessoryView, context)));
    else if (cell.accessory !== 'none' && !table.editing) {
      parts.push(el('span', { class: `accessory ${cell.accessory}`, 'aria-hidden': 'true', style: { color: table.tint },
        text: cell.accessory.startsWith('detail') ? 'i' : null }));
    }
    if (state.revealedDelete === cell.id && cell.editing?.style === 'delete') {
      parts.push(el('button', {
        type: 'button', class: 'delete-confirm', text: cell.editing.deleteTitle,
        onclick: (event) => {
          event.stopPropagation();
          state.revealedDelete = null;
          send('delete', cell.id);
        },
      }));
    }
    if (cell.editing?.reorder) {
      parts.push(el('span', {
        class: 'reorder', draggable: 'true', role: 'button', 'aria-label': `Reorder ${title}`.trim(),
        ondragstart: (event) => {
          state.dragged = cell.id;
          event.dataTransfer.effectAllowed = 'move';
          event.dataTransfer.setData('text/plain', cell.id);
          event.target.closest('.cell').classList.add('dragging');
        },
        ondragend: (event) => {
          state.dragged = null;
          event.target.closest('.cell')?.classList.remove('dragging');
        },
      }));
    }
    return parts;
  }

  // Dragging a row by its grip: where it lands, in UIKit's terms (the row's final place).
  function dropDestination(entry, event) {
    const from = entry.description.cells.find((cell) => cell.id === state.dragged);
    if (!from) return null;
    const y = event.clientY - entry.content.getBoundingClientRect().top;
    const sections = entry.layout.sections;
    for (let index = 0; index < sections.length; index++) {
      const layout = sections[index];
      const end = layout.footerTop + layout.section.footerHeight;
      if (y >= end && index < sections.length - 1) continue;
      const count = layout.section.rowCount;
      let row;
      if (y < layout.rowsTop) row = 0;
      else if (y >= layout.footerTop) row = count;
      else {
        const hit = rowAt(layout, y);
        row = hit.upperHalf ? hit.row : hit.row + 1;
      }
      if (index === from.section && row > from.row) row -= 1;
      const last = index === from.section ? count - 1 : count;
      return { section: index, row: Math.max(0, Math.min(row, last)) };
    }
    return null;
  }

  function clearDropTarget(entry) {
    for (const node of entry.content.querySelectorAll('.drop-target')) node.classList.remove('drop-target');
  }

  function dragOver(entry, event) {
    if (!state.dragged) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'move';
    clearDropTarget(entry);
    event.target.closest?.('.cell')?.classList.add('drop-target');
  }

  function drop(entry, event) {
    if (!state.dragged) return;
    event.preventDefault();
    clearDropTarget(entry);
    const destination = dropDestination(entry, event);
    const id = state.dragged;
    state.dragged = null;
    if (destination) send('move', id, `${destination.section}.${destination.row}`);
  }

  // What covers the screen

  function coveringLayer(layer) {
    switch (layer.kind) {
      case 'alert': return alert(layer);
      case 'action-sheet': return actionSheet(layer);
      case 'share': return shareSheet(layer);
      case 'picker': return documentPicker(layer);
      case 'dialog': return modalDialog(layer);
      default: return sheet(layer);
    }
  }

  function dialogBox(className, name, message, parts) {
    const messageId = message ? uniqueId('message') : null;
    return el('div', {
      class: className, role: 'dialog', 'aria-modal': 'true', 'aria-label': name || 'Alert',
      'aria-describedby': messageId,
    }, parts(messageId));
  }

  function alertText(layer, messageId) {
    if (!layer.title && !layer.message) return null;
    return el('div', { class: 'alert-text' },
      layer.title && el('h2', { class: 'alert-title', text: layer.title }),
      layer.message && el('p', { class: 'alert-message', id: messageId, text: layer.message }));
  }

  function alertAction(action) {
    const classes = ['alert-action', action.style];
    if (action.preferred) classes.push('preferred');
    return el('button', {
      type: 'button', class: classes.join(' '), 'data-id': action.id, disabled: !action.enabled, text: action.title,
      onclick: () => send('tap', action.id),
    });
  }

  function alert(layer) {
    // Two actions sit side by side with the cancel action first; more stack, cancel last.
    const cancel = layer.actions.filter((action) => action.style === 'cancel');
    const others = layer.actions.filter((action) => action.style !== 'cancel');
    const sideBySide = layer.actions.length === 2;
    const ordered = sideBySide ? [...cancel, ...others] : [...others, ...cancel];
    const box = dialogBox('alert', layer.title || layer.message, layer.message, (messageId) => [
      alertText(layer, messageId),
      layer.fields.map((field) => textField(field, field.placeholder, 'alert-field')),
      el('div', { class: `alert-actions${sideBySide ? '' : ' stacked'}` }, ordered.map(alertAction)),
    ]);
    return el('div', { class: 'layer' }, el('div', { class: 'backdrop' }), box);
  }

  function actionSheet(layer) {
    const cancel = layer.actions.filter((action) => action.style === 'cancel');
    const others = layer.actions.filter((action) => action.style !== 'cancel');
    const box = dialogBox('action-sheet', layer.title || layer.message || 'Actions', layer.message, (messageId) => [
      el('div', { class: 'sheet-group' }, alertText(layer, messageId), others.map(alertAction)),
      cancel.length > 0 && el('div', { class: 'sheet-group sheet-cancel' }, cancel.map(alertAction)),
    ]);
    return el('div', { class: 'layer' }, el('div', { class: 'backdrop' }), box);
  }

  function sheetParts(name, closeId, closeTitle, body) {
    return [
      el('div', { class: 'sheet-head' }, el('span', { text: name }),
        el('button', { type: 'button', class: 'sheet-button plain', 'data-id': closeId, text: closeTitle,
          onclick: () => send('tap', closeId) })),
      el('div', { class: 'sheet-body' }, body),
    ];
  }

  function sheetBox(name, closeId, closeTitle, body) {
    return el('div', { class: 'layer' }, el('div', { class: 'backdrop' }),
      el('div', { class: 'sheet', role: 'dialog', 'aria-modal': 'true', 'aria-label': name },
        sheetParts(name, closeId, closeTitle, body)));
  }

  // A popover hangs below its anchor with its arrow pointing at it, kept inside the screen,
  // as UIKit places one that has room underneath; the screen around it stays undimmed and
  // a tap outside closes it.
  function popover(name, closeId, closeTitle, anchor, body) {
    const screenWidth = state.description.size.width;
    const width = Math.min(popoverWidth, screenWidth - 2 * popoverMargin);
    const pointX = anchor.x + anchor.width / 2;
    const left = Math.min(Math.max(pointX - width / 2, popoverMargin), screenWidth - popoverMargin - width);
    const box = el('div', {
      class: 'popover', role: 'dialog', 'aria-modal': 'true', 'aria-label': name,
      style: { left: px(left), top: px(anchor.y + anchor.height + popoverArrow), width: px(width) },
    }, sheetParts(name, closeId, closeTitle, body));
    box.style.setProperty('--arrow-x', px(pointX - left));
    return el('div', {
      class: 'layer popover-layer',
      onclick: (event) => { if (event.target === event.currentTarget) send('tap', closeId); },
    }, box);
  }

  function shareSheet(layer) {
    const items = layer.items.map((item) => {
      if (item.kind === 'file') {
        return el('div', { class: 'share-item' }, el('span', { class: 'name', text: item.name }),
          el('button', { type: 'button', class: 'sheet-button', text: layer.saveTitle, onclick: () => download(item) }));
      }
      if (item.kind === 'url') {
        return el('div', { class: 'share-item' }, el('a', { class: 'name', href: item.url, target: '_blank',
          rel: 'noopener noreferrer', text: item.url }));
      }
      return el('div', { class: 'share-item' }, el('span', { class: 'name', text: item.text }));
    });
    if (layer.anchor && state.description.idiom === 'tablet') {
      return popover(layer.title, layer.id, layer.closeTitle, layer.anchor, items);
    }
    return sheetBox(layer.title, layer.id, layer.closeTitle, items);
  }

  function documentPicker(layer) {
    const accept = layer.types.map((type) => documentTypes[type]).filter((extension) => extension).join(',');
    const input = el('input', {
      type: 'file', accept: accept || null, 'aria-label': layer.chooseTitle, multiple: layer.multiple,
      onchange: (event) => { const file = event.target.files[0]; if (file) upload(file); },
    });
    return sheetBox(layer.title, layer.id, layer.cancelTitle, [el('label', { class: 'share-item picker-choice' },
      el('span', { class: 'name', text: layer.chooseTitle }), input)]);
  }

  function modalDialog(layer) {
    const content = layer.content ? view(layer.content, {}) : null;
    if (content && layer.content.frame) {
      // The content keeps its own size, centred above the buttons.
      Object.assign(content.style, { position: 'relative', left: '0', top: '0', margin: '0 auto',
        width: px(layer.content.frame[2]), height: px(layer.content.frame[3]) });
    }
    const box = el('div', { class: 'dialog', role: 'dialog', 'aria-modal': 'true', 'aria-label': layer.buttons.map((b) => b.title).join(' / ') || 'Dialog' },
      el('div', { class: 'dialog-content' }, content),
      el('div', { class: 'dialog-buttons' }, layer.buttons.map((button) => el('button', {
        type: 'button', class: 'alert-action', 'data-id': button.id, text: button.title, onclick: () => send('tap', button.id),
      }))));
    return el('div', { class: 'layer' }, el('div', { class: 'backdrop' }), box);
  }

  function sheet(layer) {
    const title = layer.bar?.title || 'Sheet';
    return el('div', { class: 'layer' }, el('div', { class: 'backdrop' }),
      el('div', { class: 'sheet', role: 'dialog', 'aria-modal': 'true', 'aria-label': title }, controller(layer, 0)));
  }

  // A notification banner drops in at the top of the phone, over everything else. The
  // same banner keeps its element across screens, so it drops in only once.
  function banner(description, top) {
    const key = JSON.stringify([description.title, description.message]);
    if (state.banner?.key !== key) {
      const node = el('div', {
        class: 'notification-banner', role: 'status', 'aria-label': 'Notification',
        onanimationend: () => node.classList.add('settled'),
      },
        el('span', { class: 'banner-icon', 'aria-hidden': 'true' }),
        el('div', { class: 'banner-text' },
          el('strong', { class: 'banner-title', text: description.title }),
          el('span', { class: 'banner-message', text: description.message })));
      state.banner = { key, node };
    }
    state.banner.node.style.top = px(top + 8);
    return state.banner.node;
  }

  // Inspector

  function addInspectorEvent(event) {
    if (state.inspectorSeen.has(event.sequence)) return;
    state.inspectorSeen.add(event.sequence);
    const kind = inspectorKinds.has(event.kind) ? event.kind : 'other';
    const item = el('li', { 'data-kind': kind },
      el('span', { class: `inspector-kind ${kind}`, text: event.kind }),
      el('span', { class: 'inspector-name', text: event.name }));
    const details = event.details && Object.keys(event.details).length > 0 ? JSON.stringify(event.details, null, 1) : '';
    if (details) item.append(el('pre', { class: 'inspector-details', text: details }));
    if (event.kind === 'url-opened' && /^https?:\/\//i.test(event.name)) {
      item.append(el('a', { class: 'inspector-details', href: event.name, target: '_blank', rel: 'noopener noreferrer',
        text: 'Open in a new tab' }));
    }
    inspectorList.prepend(item);
    while (inspectorList.children.length > inspectorLimit) inspectorList.lastElementChild.remove();
  }

  document.getElementById('inspector-clear').addEventListener('click', () => inspectorList.replaceChildren());

  // Chrome

  function currentIdiom() { return state.description?.idiom === 'tablet' ? 'tablet' : 'phone'; }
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
  function updateChrome(description) {
    const current = { appearance: description.appearance, idiom: currentIdiom(), orientation: currentOrientation() };
    for (const button of document.querySelectorAll('.chrome button[data-chrome]')) {
      button.setAttribute('aria-pressed', String(current[button.dataset.chrome] === button.dataset.value));
    }
    if (description.language) languageSelect.value = description.language;
  }

  for (const button of document.querySelectorAll('.chrome button[data-chrome]')) {
    button.addEventListener('click', () => {
      const { chrome, value } = button.dataset;
      if (chrome === 'appearance') send('appearance', null, value);
      if (chrome === 'idiom') resize(value, currentOrientation());
      if (chrome === 'orientation') resize(currentIdiom(), value);
    });
  }
  // The device restarts in the language chosen, and the page comes back with it.
  languageSelect.addEventListener('change', () => send('language', null, languageSelect.value));

  // The event stream. The device may restart its display (a respring) on the same
  // address; the page keeps trying until it is back and then shows the screen again.

  function setConnection(online) {
    connectionElement.textContent = online ? 'Connected' : 'Reconnecting…';
    connectionElement.classList.toggle('online', online);
  }

  function connect() {
    const source = new EventSource('/events');
    source.addEventListener('open', () => setConnection(true));
    source.addEventListener('screen', (event) => render(JSON.parse(event.data)));
    source.addEventListener('inspector', (event) => addInspectorEvent(JSON.parse(event.data)));
    source.addEventListener('error', () => {
      setConnection(false);
      if (source.readyState === EventSource.CLOSED) setTimeout(connect, 1000);
    });
  }

  connect();
})();
