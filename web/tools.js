// The device's tools beside the phone: the inspector's history (times and processes,
// a filter by kind and text, Clear on the device, the diff of a file write with both
// versions to download), the "Test a notification" panel and the preference domains
// viewer. They reach the display's server as the rest of the page does.
import { el, listen } from './dom.js';
import { deviceFile, request } from './net.js';

(() => {
  const list = document.getElementById('inspector-list');
  // The handlers that el() keeps are called from the listened roots.
  listen(list);

  async function post(path, body) {
    const response = await request(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(answer.error ?? `the device answered ${response.status}`);
    return answer;
  }

  // Inspector: times, filter, clear, diff

  const filterKind = el('select', { 'aria-label': 'Kind' }, el('option', { value: '', text: 'Every kind' }));
  // A text field, not a search box: the phone's search bar is the page's one searchbox.
  const filterText = el('input', { type: 'text', placeholder: 'Filter', 'aria-label': 'Filter the inspector' });
  const kindsSeen = new Set();
  list.before(el('div', { class: 'inspector-filter' }, filterKind, filterText));

  function pad(number, width = 2) {
    return String(number).padStart(width, '0');
  }
  function wallClock(milliseconds) {
    const date = new Date(Number(milliseconds));
    return `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}.${pad(date.getMilliseconds(), 3)}`;
  }

  function matches(item) {
    const kind = filterKind.value;
    const text = filterText.value.trim().toLowerCase();
    return (!kind || item.dataset.eventKind === kind) && (!text || item.textContent.toLowerCase().includes(text));
  }

  function applyFilter() {
    for (const item of list.children) item.hidden = !matches(item);
  }

  function decorate(item) {
    const kind = item.dataset.eventKind;
    if (!kind || item.querySelector('.inspector-when')) return;
    if (kind === 'inspector-cleared') {
      // Everything older than the clear is gone from the device's journal.
      while (item.nextElementSibling) item.nextElementSibling.remove();
    }
    item.append(
      el('span', {
        class: 'inspector-when',
        text: `+${(Number(item.dataset.uptime) / 1000).toFixed(3)} s · ${wallClock(item.dataset.time)} · ${item.dataset.process}`,
      }),
    );
    if (kind === 'file-written') {
      item.append(
        el('button', {
          type: 'button',
          class: 'inspector-diff',
          text: 'Show the change',
          onclick: () => showDiff(item.dataset.sequence, item.dataset.name),
        }),
      );
    }
    if (!kindsSeen.has(kind)) {
      kindsSeen.add(kind);
      filterKind.append(el('option', { value: kind, text: kind }));
    }
    item.hidden = !matches(item);
  }

  new MutationObserver((changes) => {
    for (const change of changes) for (const node of change.addedNodes) if (node.nodeType === 1) decorate(node);
    refreshDomainsSoon(changes);
  }).observe(list, { childList: true });
  filterKind.addEventListener('change', applyFilter);
  filterText.addEventListener('input', applyFilter);
  document.getElementById('inspector-clear').addEventListener('click', () => {
    post('/inspector/clear', {}).catch((error) => console.warn(error));
  });

  // Lines of both texts, longest common run kept, the rest marked removed or added.
  function lineDiff(before, after) {
    const a = before.split('\n');
    const b = after.split('\n');
    const lengths = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0));
    for (let i = a.length - 1; i >= 0; i--) {
      for (let j = b.length - 1; j >= 0; j--) {
        lengths[i][j] = a[i] === b[j] ? lengths[i + 1][j + 1] + 1 : Math.max(lengths[i + 1][j], lengths[i][j + 1]);
      }
    }
    const lines = [];
    let i = 0;
    let j = 0;
    while (i < a.length || j < b.length) {
      if (i < a.length && j < b.length && a[i] === b[j]) {
        lines.push([' ', a[i]]);
        i++;
        j++;
      } else if (j < b.length && (i === a.length || lengths[i][j + 1] >= lengths[i + 1][j])) lines.push(['+', b[j++]]);
      else lines.push(['-', a[i++]]);
    }
    return lines;
  }

  // A version of the file, saved through the browser.
  async function save(path, fileName) {
    const address = URL.createObjectURL(await deviceFile(path));
    const link = el('a', { href: address, download: fileName });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }

  async function showDiff(sequence, name) {
    const response = await request(`/inspector/diff/${sequence}`);
    const versions = await response.json();
    const dialog = el('dialog', { class: 'diff-dialog', 'aria-label': `The change of ${name}` });
    const body = el('pre', { class: 'diff-lines' });
    if (versions.before === null && versions.after === null) {
      body.append('The versions of this write are no longer kept.');
    } else {
      for (const [mark, line] of lineDiff(versions.before ?? '', versions.after ?? '')) {
        body.append(
          el('span', {
            class: mark === '+' ? 'diff-added' : mark === '-' ? 'diff-removed' : 'diff-same',
            text: `${mark} ${line}\n`,
          }),
        );
      }
    }
    const link = (which, text, present) =>
      present
        ? el('button', {
            type: 'button',
            text,
            onclick: () => save(`/inspector/file/${sequence}/${which}`, `${name.split('/').pop()}.${which}`),
          })
        : el('span', { text: `${text}: none (${which === 'before' ? 'a new file' : 'not kept'})` });
    dialog.append(
      el('h2', { text: name }),
      el('p', { class: 'diff-legend', text: versions.before === null ? 'The file is new.' : 'Before → after' }),
      body,
      el(
        'div',
        { class: 'diff-actions' },
        link('before', 'Download before', versions.before !== null),
        link('after', 'Download after', versions.after !== null),
        el('button', {
          type: 'button',
          text: 'Close',
          onclick: () => {
            dialog.close();
            dialog.remove();
          },
        }),
      ),
    );
    listen(dialog);
    document.body.append(dialog);
    dialog.showModal();
  }

  // Test a notification

  const notifyForm = document.getElementById('notify-form');
  const notifyOutcome = document.getElementById('notify-outcome');
  notifyForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    const fields = new FormData(notifyForm);
    const request = {
      app: fields.get('app'),
      title: fields.get('title'),
      subtitle: fields.get('subtitle'),
      message: fields.get('message'),
      doNotDisturb: fields.get('doNotDisturb') === 'on',
    };
    notifyOutcome.replaceChildren('Sending…');
    try {
      const outcome = await post('/tool/notify', request);
      const verdict = outcome.bannered
        ? 'Shown as a banner'
        : outcome.saved
          ? 'Saved in the Velmo app'
          : outcome.heldBack
            ? 'Held back by Do Not Disturb'
            : 'Blocked';
      const shown = outcome.shownAs ?? {};
      notifyOutcome.replaceChildren(
        el('p', { class: 'tool-verdict', text: verdict }),
        outcome.bannered
          ? el('p', {
              text: `${shown.app}: ${shown.title} — ${shown.message} (${outcome.sound ? 'with' : 'without'} sound, ${outcome.lightsScreen ? 'lights the screen' : 'screen stays dark'})`,
            })
          : null,
        el(
          'ol',
          {},
          (outcome.explanation ?? []).map((step) => el('li', { text: step })),
        ),
        el('p', {
          class: 'tool-note',
          text: 'A preview of the stored meaning (docs/rules.md), not the extension itself.',
        }),
      );
    } catch (error) {
      notifyOutcome.replaceChildren(el('p', { class: 'tool-error', text: error.message }));
    }
  });

  // Preference domains

  const domainsTree = document.getElementById('domains-tree');
  const domainsForm = document.getElementById('domains-form');
  const domainChoice = domainsForm.elements.domain;
  const keyField = domainsForm.elements.key;
  const placeShown = document.getElementById('domains-place');
  const topLevel = document.getElementById('domains-top');
  listen(domainsTree);
  // Where the form's key goes: the steps (keys and indexes) to a dictionary or an array of
  // the chosen domain, none for its top level. Steps are kept apart, so a key may hold any
  // character, dots and slashes included.
  let place = { steps: [], type: 'dictionary' };

  function choosePlace(steps, type) {
    place = { steps, type };
    placeShown.textContent = steps.length ? steps.join(' › ') : 'top level';
    topLevel.hidden = !steps.length;
    domainsForm.querySelector('.domains-key-label').firstChild.textContent = type === 'array' ? 'Index ' : 'Key ';
    keyField.inputMode = type === 'array' ? 'numeric' : 'text';
  }

  // The form's value field shows what a set takes back: data as hexadecimal digits.
  function editableText(node) {
    if (node.type === 'data')
      return [...atob(node.value)].map((c) => c.charCodeAt(0).toString(16).padStart(2, '0')).join('');
    return node.type === 'array' || node.type === 'dictionary' ? '' : String(node.value);
  }

  function pick(domain, steps, parentType, node) {
    domainChoice.value = domain;
    choosePlace(steps.slice(0, -1), parentType);
    keyField.value = String(steps.at(-1));
    domainsForm.elements.type.value = node.type;
    domainsForm.elements.value.value = editableText(node);
    domainsForm.elements.value.focus();
  }

  function addInside(domain, steps, node) {
    domainChoice.value = domain;
    choosePlace(steps, node.type);
    // An index at the end appends.
    keyField.value = node.type === 'array' ? String(node.items.length) : '';
    domainsForm.elements.value.value = '';
    keyField.focus();
  }

  // A value of the tree; steps lead to it from the domain's top level, whose own type is parentType.
  function describe(domain, node, steps, parentType) {
    const key = steps.at(-1);
    const label =
      key === undefined
        ? null
        : el('button', {
            type: 'button',
            class: 'domain-key',
            text: `${key}:`,
            'aria-label': `Edit ${steps.join(' › ')}`,
            onclick: (event) => {
              event.preventDefault();
              pick(domain, steps, parentType, node);
            },
          });
    if (node.type === 'dictionary' || node.type === 'array') {
      const children =
        node.type === 'dictionary'
          ? node.entries.map((entry) => describe(domain, entry, [...steps, entry.key], node.type))
          : node.items.map((item, index) => describe(domain, item, [...steps, index], node.type));
      const add = el('button', {
        type: 'button',
        class: 'domain-add',
        text: '+',
        'aria-label': `Add to ${steps.length ? steps.join(' › ') : domain}`,
        onclick: (event) => {
          event.preventDefault();
          addInside(domain, steps, node);
        },
      });
      return el(
        'li',
        {},
        el(
          'details',
          { open: true },
          el(
            'summary',
            {},
            label,
            el('span', { class: 'domain-type', text: `${node.type} (${children.length})` }),
            add,
          ),
          el('ul', {}, children),
        ),
      );
    }
    return el(
      'li',
      {},
      label,
      el('span', { class: 'domain-value', text: String(node.value) }),
      el('span', { class: 'domain-type', text: node.type }),
    );
  }

  // A domain's tree is asked for when it is opened, and again when its file is written.
  async function showDomain(details) {
    const { domain } = details.dataset;
    try {
      const { value } = await post('/tool/domains', { action: 'read', domain });
      if (!details.open) return;
      details
        .querySelector('ul')
        .replaceChildren(...describe(domain, value, [], 'dictionary').querySelector('ul').children);
    } catch (error) {
      details.querySelector('ul').replaceChildren(el('li', { class: 'tool-error', text: error.message }));
    }
  }

  function domainDetails(domain) {
    const details = el('details', { class: 'domain', 'data-domain': domain }, el('summary', {}), el('ul', {}));
    details.addEventListener('toggle', () => {
      if (details.open) showDomain(details);
    });
    return details;
  }

  // The list of domains again; a domain shown stays as it is (open or not), and an open one
  // whose file was written (any, when `written` is not given) is asked for again.
  async function refreshDomains(written = null) {
    try {
      const { domains } = await post('/tool/domains', { action: 'list' });
      const chosen = domainChoice.value;
      domainChoice.replaceChildren(...domains.map(({ domain }) => el('option', { value: domain, text: domain })));
      if (chosen && domains.some(({ domain }) => domain === chosen)) domainChoice.value = chosen;
      const shown = new Map(
        [...domainsTree.querySelectorAll('details.domain')].map((node) => [node.dataset.domain, node]),
      );
      const listed = domains.map(({ domain, status }) => {
        const details = shown.get(domain) ?? domainDetails(domain);
        details.querySelector('summary').textContent = status === 'read' ? domain : `${domain} (unreadable)`;
        return details;
      });
      domainsTree.replaceChildren(...listed);
      for (const details of listed) {
        if (details.open && (!written || written.has(details.dataset.domain))) showDomain(details);
      }
    } catch (error) {
      domainsTree.replaceChildren(el('p', { class: 'tool-error', text: error.message }));
    }
  }

  // The domains whose files the inspector's new entries say were written.
  const domainOfFile = (name) => /([^/]+)\.plist$/.exec(name ?? '')?.[1];
  let refreshTimer = 0;
  let writtenSoon = new Set();
  function refreshDomainsSoon(changes) {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.dataset?.eventKind === 'file-written') writtenSoon.add(domainOfFile(node.dataset.name));
      }
    }
    if (!writtenSoon.size) return;
    clearTimeout(refreshTimer);
    refreshTimer = setTimeout(() => {
      const written = writtenSoon;
      writtenSoon = new Set();
      refreshDomains(written);
    }, 200);
  }

  async function changeDomain(action) {
    const fields = new FormData(domainsForm);
    try {
      const key = place.type === 'array' ? Number(fields.get('key')) : fields.get('key');
      await post('/tool/domains', {
        action,
        domain: fields.get('domain'),
        path: [...place.steps, key],
        type: fields.get('type'),
        value: fields.get('value'),
      });
      // What was deleted is no longer there to edit.
      if (action === 'delete') keyField.value = domainsForm.elements.value.value = '';
      await refreshDomains();
    } catch (error) {
      domainsTree.prepend(el('p', { class: 'tool-error', role: 'alert', text: error.message }));
    }
  }

  domainsForm.addEventListener('submit', (event) => {
    event.preventDefault();
    changeDomain('set');
  });
  document.getElementById('domains-delete').addEventListener('click', () => changeDomain('delete'));
  document.getElementById('domains-refresh').addEventListener('click', () => refreshDomains());
  topLevel.addEventListener('click', () => choosePlace([], 'dictionary'));
  domainChoice.addEventListener('change', () => choosePlace([], 'dictionary'));
  refreshDomains();
})();
