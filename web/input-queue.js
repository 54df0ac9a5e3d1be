// The page's inputs, one at a time and in the order they were made. Text typed in a field
// goes whole: before any other input, when editing ends (Return or leaving the field) and,
// for a search bar, a moment after the last key; never while an input method composes.
// Scrolls of a table that wait their turn, with nothing queued after them, become one
// with the newest offset.

export class InputQueue {
  // post(body) sends one input and resolves when the device has answered it.
  constructor(
    post,
    { delay = 150, schedule = (run, wait) => setTimeout(run, wait), cancel = (timer) => clearTimeout(timer) } = {},
  ) {
    this.post = post;
    this.delay = delay;
    this.schedule = schedule;
    this.cancel = cancel;
    this.chain = Promise.resolve();
    this.editing = null; // { id, text, live, made }
    this.composing = false;
    this.timer = null;
    this.waitingScroll = null; // { body, done } of the scroll not sent yet
  }

  // Any input but the text of the field being typed in sends that text first.
  submit(body) {
    if (!(body.action === 'set' && body.id === this.editing?.id)) this.flush();
    return this.enqueue(body);
  }

  // The field's whole text as typed so far; `made` names the screen it was typed on.
  type(id, text, { live = false, made = {} } = {}) {
    if (this.editing && this.editing.id !== id) this.flush();
    this.editing = { id, text, live, made };
    this.later();
  }

  compose(active) {
    this.composing = active;
    if (active) this.cancel(this.timer);
    else this.later();
  }

  // Editing ends: the text goes with the way it ended. Return sends the field's text even
  // when nothing was typed (an alert confirms with it).
  end(id, how, text, made = {}) {
    if (this.editing?.id === id) return this.flush(how);
    if (how === 'return') return this.enqueue({ action: 'set', id, value: text, end: how, ...made });
    return Promise.resolve(true);
  }

  flush(end) {
    this.cancel(this.timer);
    const editing = this.editing;
    if (!editing) return Promise.resolve(true);
    this.editing = null;
    const body = { action: 'set', id: editing.id, value: editing.text, ...editing.made };
    if (end) body.end = end;
    return this.enqueue(body);
  }

  later() {
    this.cancel(this.timer);
    if (this.editing?.live && !this.composing) this.timer = this.schedule(() => this.flush(), this.delay);
  }

  enqueue(body) {
    if (body.action === 'scroll' && this.waitingScroll?.body.id === body.id) {
      Object.assign(this.waitingScroll.body, body);
      return this.waitingScroll.done;
    }
    const waiting = { body };
    waiting.done = this.chain.then(() => {
      if (this.waitingScroll === waiting) this.waitingScroll = null;
      return this.post(waiting.body);
    });
    // Only a scroll with nothing queued after it takes in the newer ones.
    this.waitingScroll = body.action === 'scroll' ? waiting : null;
    this.chain = waiting.done.catch(() => {});
    return waiting.done;
  }
}
