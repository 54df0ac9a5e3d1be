// Measurements of the page as drawn: which fonts drew an element's text, and whether a
// character came out as a real glyph or as the box a missing glyph leaves.

// The fonts the browser drew the element's text with, as Chromium reports them:
// [{ familyName, glyphCount }].
export async function fontsDrawing(page, locator) {
  const marker = `measure-${Date.now()}-${Math.random().toString(36).slice(2)}`;
  await locator.evaluate((node, name) => node.setAttribute('data-measure', name), marker);
  const session = await page.context().newCDPSession(page);
  try {
    await session.send('DOM.enable');
    await session.send('CSS.enable');
    const { root } = await session.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await session.send('DOM.querySelector', {
      nodeId: root.nodeId,
      selector: `[data-measure="${marker}"]`,
    });
    const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts;
  } finally {
    await session.detach();
    await locator.evaluate((node) => node.removeAttribute('data-measure')).catch(() => {});
  }
}

// How `character` comes out in the element's own font: its advance in ems, and whether it
// draws differently from `other`. A missing glyph draws the same box for every character,
// so two characters of the same script that draw alike are both boxes.
export function glyph(locator, character, other) {
  return locator.evaluate(
    (node, [first, second]) => {
      const style = getComputedStyle(node);
      const size = 48;
      const canvas = document.createElement('canvas');
      canvas.width = size * 2;
      canvas.height = size * 2;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.font = `${style.fontWeight} ${size}px ${style.fontFamily}`;
      const pixels = (text) => {
        context.clearRect(0, 0, canvas.width, canvas.height);
        context.fillText(text, size / 4, size * 1.5);
        return context.getImageData(0, 0, canvas.width, canvas.height).data;
      };
      const drawn = pixels(first);
      const ink = drawn.some((value, index) => index % 4 === 3 && value > 0);
      // Text is filled in black, so only a colour font leaves pixels whose channels differ.
      let coloured = false;
      for (let index = 0; index < drawn.length && !coloured; index += 4) {
        const channels = [drawn[index], drawn[index + 1], drawn[index + 2]];
        coloured = drawn[index + 3] > 0 && Math.max(...channels) - Math.min(...channels) > 40;
      }
      const otherPixels = pixels(second);
      const distinct = drawn.some((value, index) => value !== otherPixels[index]);
      return { advance: context.measureText(first).width / size, ink, distinct, coloured };
    },
    [character, other],
  );
}

// "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)" as { r, g, b, a } (channels 0–255, alpha 0–1).
export function parseColor(text) {
  const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
  return { r, g, b, a };
}

// WCAG's contrast ratio of two opaque colours.
export function contrast(first, second) {
  const luminance = ({ r, g, b }) => {
    const linear = (channel) => {
      const value = channel / 255;
      return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((x, y) => y - x);
  return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;
}

// The element's box on the page; fails when it has none.
export async function box(locator) {
  const found = await locator.boundingBox();
  if (!found) throw new Error(`${locator} has no box`);
  return found;
}

// Whether `inner` lies within `outer` (both boxes), allowing half a pixel for rounding.
export function inside(inner, outer) {
  const slack = 0.5;
  return (
    inner.x >= outer.x - slack &&
    inner.y >= outer.y - slack &&
    inner.x + inner.width <= outer.x + outer.width + slack &&
    inner.y + inner.height <= outer.y + outer.height + slack
  );
}

// Whether two boxes share any area.
export function overlap(first, second) {
  return (
    first.x < second.x + second.width &&
    second.x < first.x + first.width &&
    first.y < second.y + second.height &&
    second.y < first.y + first.height
  );
}

// The layout of a table row as drawn: its box, its group's box (the rounded group it sits
// in), and the boxes and fonts of its image, title and detail.
export function rowLayout(row) {
  return row.evaluate((node) => {
    const boxOf = (element) => {
      if (!element) return null;
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const textOf = (selector) => {
      const label = node.querySelector(`${selector} .label`);
      if (!label) return null;
      const style = getComputedStyle(label);
      return {
        box: boxOf(label),
        fontSize: parseFloat(style.fontSize),
        color: style.color,
        clipped: label.scrollWidth > label.clientWidth + 1,
      };
    };
    const rowBox = boxOf(node);
    const middle = rowBox.y + rowBox.height / 2;
    const group = [...node.parentElement.querySelectorAll(':scope > .section-group')].find((candidate) => {
      const { y, height } = candidate.getBoundingClientRect();
      return middle >= y && middle <= y + height;
    });
    const picture = node.querySelector('.cell-image img, .cell-image .picture');
    return {
      box: rowBox,
      group: boxOf(group),
      image: boxOf(picture),
      title: textOf('.cell-title'),
      detail: textOf('.cell-detail'),
    };
  });
}

// The pixels of a region of the page as drawn (device pixels), as { width, height, at(x, y) }
// giving { r, g, b } — read back from a screenshot through a canvas of the page.
export async function pixels(page, clip) {
  const png = await page.screenshot({ clip });
  const { width, height, data } = await page.evaluate(
    async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const read = context.getImageData(0, 0, canvas.width, canvas.height);
      return { width: read.width, height: read.height, data: [...read.data] };
    },
    `data:image/png;base64,${png.toString('base64')}`,
  );
  return {
    width,
    height,
    at: (x, y) => {
      const index = (y * width + x) * 4;
      return { r: data[index], g: data[index + 1], b: data[index + 2] };
    },
  };
}
