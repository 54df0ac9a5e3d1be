// What the page keeps between two descriptions of the screen.

export const state = {
  description: null,
  tables: new Map(), // table key -> { offset, lastSent, layout, description, scrolledOn }
  revealedDelete: null, // the row whose Delete button shows
  pendingText: new Map(), // field id -> text typed but not yet taken by the device
  optimistic: new Map(), // control id -> { value, until }: shown before the device confirms it
  dragged: null,
  banner: null, // { key, settled } of the banner last shown
  pressing: null, // the Began input of the press being made, until it ends
  focusAfterRender: null, // the data-id to focus once the next description shows
  layerFocus: new Map(), // layer key -> the element focused before it opened
  scale: 1, // how much the device is scaled to fit the window
  ended: false, // the page shows that it cannot show the device (stopped, no token)
};
