// Where a navigation bar puts its title, as UINavigationBar does: centred when it fits
// between the bar's items, else moved towards the roomier side, and only cut when it fits
// nowhere; before the title is cut, the back button shortens its title to "Back" and
// then shows its chevron alone.

// bar, in points along the bar: width; gap, the least space beside the title; leftEnd,
// where the left item ends as laid out (a back button with its full title) or the bar's
// margin; rightStart, where the right item or the margin starts; title, the title's
// natural width; back, for a back button, { full, short }: how wide its full and its
// short title are. Answers { back: 'full' | 'short' | 'chevron' | null, left, width }.
export function barLayout(bar) {
  const variants = bar.back
    ? [
        ['full', bar.back.full],
        ['short', bar.back.short],
        ['chevron', 0],
      ]
    : [[null, 0]];
  const rightEdge = bar.rightStart - bar.gap;
  const leftEdgeWith = ([, shown]) => bar.leftEnd - (bar.back ? bar.back.full - shown : 0) + bar.gap;
  const chosen = variants.find((variant) => bar.title <= rightEdge - leftEdgeWith(variant)) ?? variants.at(-1);
  const leftEdge = leftEdgeWith(chosen);
  const centred = (bar.width - bar.title) / 2;
  const left = Math.max(Math.min(Math.max(centred, leftEdge), rightEdge - bar.title), leftEdge);
  return { back: chosen[0], left, width: Math.max(0, Math.min(bar.title, rightEdge - left)) };
}
