// The event stream read as it arrives in pieces.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { EventStreamParser } from '../../web/sse.js';

const stream =
  'retry: 1000\n\nevent: screen\ndata: {"version":1}\n\n: still here\n\n' +
  'event: inspector\r\ndata: {"a":\r\ndata: 2}\r\n\r\ndata: plain\n\n';
const expected = [
  ['screen', '{"version":1}'],
  ['inspector', '{"a":\n2}'],
  ['message', 'plain'],
];

test('events come whole however the stream is cut', () => {
  for (const size of [1, 2, 3, 7, stream.length]) {
    const events = [];
    const parser = new EventStreamParser((name, data) => events.push([name, data]));
    for (let start = 0; start < stream.length; start += size) parser.push(stream.slice(start, start + size));
    assert.deepEqual(events, expected, `pieces of ${size}`);
  }
});

test('an event without its blank line is not yet complete', () => {
  const events = [];
  const parser = new EventStreamParser((name, data) => events.push([name, data]));
  parser.push('event: screen\ndata: {}\n');
  assert.deepEqual(events, []);
  parser.push('\n');
  assert.deepEqual(events, [['screen', '{}']]);
});
