// Requests to the display, each with the per-boot token as a bearer header. The token
// comes in the address's fragment (#token=…), which no server ever sees; the page keeps it
// for its tab and takes it out of the address bar. A device that stopped answers 503 with
// {"stopped": reason}; whoever listens hears of it.

const stoppedListeners = [];
const refusedListeners = [];
const tokenKey = 'velmo-token';

function takeToken() {
  const fromAddress = new URLSearchParams(location.hash.slice(1)).get('token');
  if (fromAddress) {
    sessionStorage.setItem(tokenKey, fromAddress);
    history.replaceState(null, '', location.pathname);
  }
  return fromAddress || sessionStorage.getItem(tokenKey);
}

const token = takeToken();

export const hasToken = () => Boolean(token);

export function whenStopped(listener) {
  stoppedListeners.push(listener);
}

// A request the display refused for its token (none, or one of an earlier boot).
export function whenRefused(listener) {
  refusedListeners.push(listener);
}

export function reportStopped(reason) {
  for (const listener of stoppedListeners) listener(reason);
}

// The reason a 503 answer gives for a stopped device; null for any other answer.
export async function stoppedReason(response) {
  if (response.status !== 503) return null;
  const body = await response
    .clone()
    .json()
    .catch(() => null);
  return body && typeof body.stopped === 'string' ? body.stopped : null;
}

export async function request(path, options = {}) {
  const headers = { ...options.headers, Authorization: `Bearer ${token}` };
  const response = await fetch(path, { ...options, headers, credentials: 'omit' });
  if (response.status === 401 || response.status === 403) {
    for (const listener of refusedListeners) listener();
  }
  const reason = await stoppedReason(response);
  if (reason !== null) reportStopped(reason);
  return response;
}

// A file of the device (an image, a font, a download) as bytes the page can use.
export async function deviceFile(path) {
  const response = await request(path);
  if (!response.ok) throw new Error(`${path} answered ${response.status}`);
  return response.blob();
}

// A file the share sheet offers, saved through the browser.
export async function download(item) {
  if (typeof item.download !== 'string' || !item.download.startsWith('/download/')) return;
  const address = URL.createObjectURL(await deviceFile(item.download));
  const link = document.createElement('a');
  link.href = address;
  link.download = item.name || 'file';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), 60000);
}
