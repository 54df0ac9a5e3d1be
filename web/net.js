// Requests to the display. A device that stopped answers 503 with {"stopped": reason};
// whoever listens hears of it once per answer.

const stoppedListeners = [];

export function whenStopped(listener) {
  stoppedListeners.push(listener);
}

export function reportStopped(reason) {
  for (const listener of stoppedListeners) listener(reason);
}

// The reason a 503 answer gives for a stopped device; null for any other answer.
export async function stoppedReason(response) {
  if (response.status !== 503) return null;
  const body = await response.clone().json().catch(() => null);
  return body && typeof body.stopped === 'string' ? body.stopped : null;
}

export async function request(path, options = {}) {
  const response = await fetch(path, { ...options, credentials: 'same-origin' });
  const reason = await stoppedReason(response);
  if (reason !== null) reportStopped(reason);
  return response;
}

// A file the share sheet offers, saved through the browser.
export async function download(item) {
  if (typeof item.download !== 'string' || !item.download.startsWith('/download/')) return;
  const link = document.createElement('a');
  link.href = item.download;
  link.download = item.name || 'file';
  document.body.append(link);
  link.click();
  link.remove();
}
