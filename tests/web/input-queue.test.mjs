// The page's inputs reach the device one at a time, in the order they were made: text
// with or before what follows it, nothing while an input method composes, and scrolls
// that wait their turn folded into the newest.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { InputQueue } from '../../web/input-queue.js';

// A queue whose device answers when told to, and whose timers run when told to.
function harness() {
  const sent = [];
  const answers = [];
  const timers = [];
  const queue = new InputQueue(
    (body) => {
      sent.push(structuredClone(body));
      return new Promise((resolve) => answers.push(() => resolve({ ok: true })));
    },
    {
      delay: 150,
      schedule: (run) => {
        timers.push(run);
        return timers.length;
      },
      cancel: (id) => {
        if (id) timers[id - 1] = null;
      },
    },
  );
  const answerAll = async () => {
    for (let turn = 0; turn < 20; turn++) {
      await new Promise((resolve) => setImmediate(resolve));
      answers.splice(0).forEach((answer) => answer());
    }
  };
  const runTimers = () => timers.splice(0).forEach((run) => run?.());
  return { queue, sent, answerAll, runTimers };
}

const made = { screen: 4, top: 9 };

test('typed text goes before the action that follows it, whole and once', async () => {
  const { queue, sent, answerAll } = harness();
  queue.type('field:alert', 'q', { made });
  queue.type('field:alert', 'quick', { made });
  queue.submit({ action: 'tap', id: 'alert:action:1', ...made });
  await answerAll();
  assert.deepEqual(sent, [
    { action: 'set', id: 'field:alert', value: 'quick', screen: 4, top: 9 },
    { action: 'tap', id: 'alert:action:1', screen: 4, top: 9 },
  ]);
});

test('editing ends by Return or by leaving, with the way it ended', async () => {
  const cases = [
    ['typed, then Return', true, 'return', [{ action: 'set', id: 'field', value: '#112233', end: 'return' }]],
    ['typed, then left', true, 'blur', [{ action: 'set', id: 'field', value: '#112233', end: 'blur' }]],
    ['Return without typing', false, 'return', [{ action: 'set', id: 'field', value: 'old', end: 'return' }]],
    ['left without typing', false, 'blur', []],
  ];
  for (const [name, typedFirst, how, expected] of cases) {
    const { queue, sent, answerAll } = harness();
    if (typedFirst) queue.type('field', '#112233');
    queue.end('field', how, typedFirst ? '#112233' : 'old');
    await answerAll();
    assert.deepEqual(sent, expected, name);
  }
});

test('a search goes a moment after the last key, never while composing', async () => {
  const { queue, sent, answerAll, runTimers } = harness();
  queue.compose(true);
  queue.type('search', 'y', { live: true });
  queue.type('search', 'ya', { live: true });
  runTimers();
  await answerAll();
  assert.deepEqual(sent, [], 'nothing while the composition is open');
  queue.type('search', '验', { live: true });
  queue.compose(false);
  runTimers();
  await answerAll();
  assert.deepEqual(sent, [{ action: 'set', id: 'search', value: '验' }]);
});

test('inputs wait for the answer to the one before, and waiting scrolls become the newest', async () => {
  const { queue, sent, answerAll } = harness();
  queue.submit({ action: 'scroll', id: 'table', value: { offset: 10 } });
  await new Promise((resolve) => setImmediate(resolve));
  queue.submit({ action: 'scroll', id: 'table', value: { offset: 20 } });
  queue.submit({ action: 'scroll', id: 'table', value: { offset: 30 } });
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(sent.length, 1, 'the second waits for the first to be answered');
  await answerAll();
  assert.deepEqual(
    sent.map((body) => body.value.offset),
    [10, 30],
  );
  queue.submit({ action: 'tap', id: 'row:0.1' });
  queue.submit({ action: 'scroll', id: 'table', value: { offset: 40 } });
  await answerAll();
  assert.deepEqual(
    sent.slice(2).map((body) => body.action),
    ['tap', 'scroll'],
  );
});

test('a scroll made after another input never overtakes it', async () => {
  const { queue, sent, answerAll } = harness();
  queue.submit({ action: 'tap', id: 'row:0.0' });
  queue.submit({ action: 'scroll', id: 'table', value: { offset: 10 } });
  queue.submit({ action: 'tap', id: 'bar:right' });
  queue.submit({ action: 'scroll', id: 'table', value: { offset: 20 } });
  await answerAll();
  assert.deepEqual(
    sent.map((body) => body.value?.offset ?? body.id),
    ['row:0.0', 10, 'bar:right', 20],
  );
});
