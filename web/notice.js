// A short message over the page, gone after a few seconds.

let timer = null;

export function toast(message) {
  const node = document.getElementById('toast');
  node.textContent = message;
  node.hidden = false;
  clearTimeout(timer);
  timer = setTimeout(() => {
    node.hidden = true;
  }, 3500);
}

// Says a text to assistive technology without showing it (a row moved from the keyboard).
export function announce(message) {
  const node = document.getElementById('announcer');
  node.textContent = '';
  node.textContent = message;
}
