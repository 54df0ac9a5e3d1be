// Where a table's parts sit, from the heights the device gives: only the visible rows are
// described, the others are known by their runs of equal heights. Also where a dragged
// row lands and where a row moved from the keyboard goes, in UIKit's terms (the row's
// final index path).

export function layOut(table) {
  let y = table.header ? table.header.frame[3] : 0;
  const sections = table.sections.map((section) => {
    const headerTop = y;
    y += section.headerHeight;
    const rowsTop = y;
    const rowsHeight = section.rowHeights.reduce((sum, [height, count]) => sum + height * count, 0);
    y += rowsHeight;
    const footerTop = y;
    y += section.footerHeight;
    return { section, headerTop, rowsTop, rowsHeight, footerTop };
  });
  return {
    sections,
    footerTop: y,
    height: Math.max(y + (table.footer ? table.footer.frame[3] : 0), table.contentHeight),
  };
}

// The row at a height inside a section, and whether the height is in its upper half.
export function rowAt(sectionLayout, offset) {
  let top = sectionLayout.rowsTop;
  let row = 0;
  for (const [height, count] of sectionLayout.section.rowHeights) {
    if (height > 0 && offset < top + height * count) {
      const index = Math.floor((offset - top) / height);
      return { row: row + index, upperHalf: offset - (top + index * height) < height / 2 };
    }
    top += height * count;
    row += count;
  }
  return { row, upperHalf: true };
}

// The final place of the row `from` ({section, row}) dropped at height y of the content.
export function dropDestination(layout, from, y) {
  const { sections } = layout;
  for (let index = 0; index < sections.length; index++) {
    const sectionLayout = sections[index];
    const end = sectionLayout.footerTop + sectionLayout.section.footerHeight;
    if (y >= end && index < sections.length - 1) continue;
    const count = sectionLayout.section.rowCount;
    let row;
    if (y < sectionLayout.rowsTop) row = 0;
    else if (y >= sectionLayout.footerTop) row = count;
    else {
      const hit = rowAt(sectionLayout, y);
      row = hit.upperHalf ? hit.row : hit.row + 1;
    }
    if (index === from.section && row > from.row) row -= 1;
    const last = index === from.section ? count - 1 : count;
    return { section: index, row: Math.max(0, Math.min(row, last)) };
  }
  return null;
}

// One place up (-1) or down (+1): within the section, else to the end of the section
// before or the start of the one after; null at the table's ends.
export function stepDestination(sections, from, direction) {
  const row = from.row + direction;
  if (row >= 0 && row < sections[from.section].rowCount) return { section: from.section, row };
  const section = from.section + direction;
  if (section < 0 || section >= sections.length) return null;
  return { section, row: direction < 0 ? sections[section].rowCount : 0 };
}
