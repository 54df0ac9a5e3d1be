// Device colours drawn as text on the page stay readable: a tint too light for its
// background (an orange on a light alert) is darkened, or lightened on a dark one, until
// it has the contrast text needs, keeping its hue.

const minimumContrast = 4.6;

// [r, g, b] of "rgba(r, g, b, a)", "rgb(r, g, b)" or "#rrggbb"; null for anything else.
export function parseColor(text) {
  if (typeof text !== 'string') return null;
  const functional = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)/.exec(text);
  if (functional) return functional.slice(1, 4).map(Number);
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(text);
  return hex ? hex.slice(1, 4).map((part) => parseInt(part, 16)) : null;
}

function luminance([red, green, blue]) {
  const linear = (channel) => {
    const value = channel / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

export function contrast(first, second) {
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// The colour as text on the background: itself when readable, else moved toward black
// (or white) just far enough.
export function readableOn(text, background) {
  const color = parseColor(text);
  const behind = parseColor(background);
  if (!color || !behind) return text;
  if (contrast(color, behind) >= minimumContrast) return text;
  const toward = luminance(behind) > 0.4 ? [0, 0, 0] : [255, 255, 255];
  for (let step = 1; step <= 20; step++) {
    const mixed = color.map((channel, index) => Math.round(channel + ((toward[index] - channel) * step) / 20));
    if (contrast(mixed, behind) >= minimumContrast) return `rgb(${mixed.join(', ')})`;
  }
  return `rgb(${toward.join(', ')})`;
}
