// The web display: draws the device's screen from the descriptions its event stream
// sends, and sends what the person does back as input.

import { setUpChrome, showConnection } from './chrome.js';
import { listen } from './dom.js';
import { addInspectorEvent, setUpInspector } from './inspector.js';
import { whenImagesArrive } from './images.js';
import { hasToken, whenRefused, whenStopped } from './net.js';
import { render } from './render.js';
import { state } from './state.js';
import { showStopped, showTokenNeeded } from './stopped.js';
import { connect } from './stream.js';
import { reportScroll } from './table.js';

const screen = document.getElementById('screen');
listen(screen);
// Scrolls do not bubble: the screen hears its tables' during capture.
screen.addEventListener(
  'scroll',
  (event) => {
    if (event.target.dataset?.table) reportScroll(event.target);
  },
  true,
);
setUpChrome();
setUpInspector();
whenStopped(showStopped);
whenRefused(showTokenNeeded);
whenImagesArrive(() => {
  if (state.description) render(state.description);
});
if (hasToken()) connect({ onScreen: render, onInspector: addInspectorEvent, onConnection: showConnection });
else showTokenNeeded();
