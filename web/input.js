// What the person does goes to the device as inputs, each naming the screen it was made
// on (the description's version and the screen on top), so the device refuses one meant
// for a screen that has gone; such a refusal (409) needs no word on the page.

import { InputQueue } from './input-queue.js';
import { request } from './net.js';
import { toast } from './notice.js';
import { state } from './state.js';

async function post(body) {
  try {
    const response = await request('/input', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    const answer = await response.json().catch(() => ({}));
    if (!response.ok && response.status !== 409 && response.status !== 503) {
      toast(answer.error || `The device refused (${response.status})`);
    }
    return { ok: response.ok, screen: answer.screen };
  } catch {
    toast('The device does not answer');
    return { ok: false };
  }
}

const queue = new InputQueue(post);

// The screen an input made now is made on.
export function madeNow() {
  const description = state.description;
  return description ? { screen: description.version, top: description.top } : {};
}

export function send(action, id, value, made = madeNow()) {
  const body = { action, ...made };
  if (id) body.id = id;
  if (value !== undefined) body.value = value;
  return queue.submit(body);
}

export function typed(id, text, live) {
  state.pendingText.set(id, text);
  queue.type(id, text, { live, made: madeNow() });
}

export function composing(active) {
  queue.compose(active);
}

export async function endEditing(id, how, text) {
  await queue.end(id, how, text, madeNow());
  if (state.pendingText.get(id) === text) state.pendingText.delete(id);
}

export async function upload(file) {
  const response = await request('/upload', {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream', 'X-File-Name': encodeURIComponent(file.name) },
    body: file,
  }).catch(() => null);
  if (!response || !response.ok) toast('The document could not be handed to the device');
}
