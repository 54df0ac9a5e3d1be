// The device's images and fonts, fetched with the token and kept by their address (an
// image's id never names other bytes). An image not yet here is drawn once it arrives.

import { deviceFile } from './net.js';
import { toast } from './notice.js';

const images = new Map(); // address -> object URL, or null while it loads
const fonts = new Set();
let redraw = () => {};

export function whenImagesArrive(listener) {
  redraw = listener;
}

// The object URL of a device image; null until it has arrived.
export function imageAddress(src) {
  if (!images.has(src)) {
    images.set(src, null);
    deviceFile(src)
      .then((blob) => {
        images.set(src, URL.createObjectURL(blob));
        redraw();
      })
      .catch(() => images.delete(src));
  }
  return images.get(src);
}

// A font the device registered, loaded once under its PostScript name.
export function loadFont(font) {
  if (fonts.has(font.src) || !/^\/font\/\d+$/.test(font.src)) return;
  fonts.add(font.src);
  deviceFile(font.src)
    .then((blob) => blob.arrayBuffer())
    .then((bytes) => {
      const face = new FontFace(font.name, bytes);
      document.fonts.add(face);
      return face.load();
    })
    .catch(() => toast(`The font ${font.name} did not load`));
}
