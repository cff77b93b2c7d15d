// The web host's page side: loads the program, copies the document block into its memory,
// answers its imports (keys, timers, the screen, downloads, printing) and resumes it after
// each wait (Asyncify: an import that waits unwinds the program's stack to here, and the
// program is called again to rewind it when the wait is over). Every text that comes from the
// document reaches the page as text (textContent, document.title, a download's name), never
// as markup.
(() => {
  'use strict';
  const kColumns = 80, kRows = 25, kPageBytes = kColumns * kRows * 2;
  const kAsyncAreaBytes = 16 * 1024;
  const kPalette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  // The PC keyboard's numbers (pc::NamedKey by the browser's key names, back tab, the
  // modifier bits), put here by make_page from host/pc/pc_keyboard.h.
  const { kNamed, kBackTab, kShift, kAlt, kCtrl } = @PC_KEYS@;

  const screen = document.getElementById('screen');
  const view = document.getElementById('view');
  const bar = document.getElementById('keys');
  const typing = document.getElementById('typing');
  const again = document.getElementById('again');
  const printPages = document.getElementById('print-pages');
  const hex = (n) => n.toString(16).toUpperCase();
  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : { matches: false };

  // What tests and measurements read: the waits for a key and the pauses so far, the state of
  // the program, the PC code of the last key typed, the last download and print run. The
  // state, the waits, the pauses and the exit code are published with the frame that shows
  // their screen, so that whoever reads them finds that screen on the page.
  const status = { waits: 0, pauses: 0, frames: 0, firstScreenMs: null, lastKey: null, state: 'loading', exitCode: null, download: null, printed: null, error: null };
  window.tavrin = status;
  const run = { state: 'loading', waits: 0, pauses: 0, exitCode: null };

  function fail(message) {
    run.state = status.state = 'failed';
    status.error = String(message);
    screen.textContent = 'The reader could not start: ' + message;
  }

  let style = '';
  for (let i = 0; i < 16; ++i) style += `.f${hex(i)}{color:${kPalette[i]}}.b${hex(i)}{background-color:${kPalette[i]}}`;
  const sheet = document.createElement('style');
  sheet.textContent = style;
  document.head.appendChild(sheet);

  // The rows and, in each, the spans of its runs of one attribute. Spans are changed in place
  // and a row's spare ones hidden, never removed: a node under a finger stays in the page, so
  // its touch events still reach the page's listeners, and a frame is only text and classes.
  screen.replaceChildren();  // the notice for a page whose script never ran
  const rows = [], rowSpans = [];
  for (let r = 0; r < kRows; ++r) {
    const row = document.createElement('div');
    row.className = 'row';
    screen.appendChild(row);
    rows.push(row);
    rowSpans.push([]);
  }

  // ---- the program and its memory
  const decodeBase64 = (text) => Uint8Array.from(atob(text.replace(/\s+/g, '')), (c) => c.charCodeAt(0));
  // The block element's encoding, read as strictly as `tavrin extract` reads it: printable ASCII
  // other than % < > & as itself, every other byte as %XX with upper-case hex digits. Null for
  // any other text.
  function decodeBlock(text) {
    const bytes = new Uint8Array(text.length);
    const hexDigit = (c) => (c >= 48 && c <= 57 ? c - 48 : c >= 65 && c <= 70 ? c - 55 : -1);
    let n = 0;
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c === 37) {
        const high = i + 2 < text.length ? hexDigit(text.charCodeAt(i + 1)) : -1;
        const low = i + 2 < text.length ? hexDigit(text.charCodeAt(i + 2)) : -1;
        if (high < 0 || low < 0) return null;
        bytes[n++] = high << 4 | low;
        i += 2;
      } else if (c >= 0x20 && c <= 0x7E && c !== 60 && c !== 62 && c !== 38) {
        bytes[n++] = c;
      } else {
        return null;
      }
    }
    return bytes.subarray(0, n);
  }
  let module = null, exports = null, memory = null, asyncArea = 0, pending = null;
  let glyphs = null;
  const blockBytes = decodeBlock(document.getElementById('tavrin-block').textContent);

  class ProgramExit { constructor(code) { this.code = code; } }

  // ---- frames: the page draws at most one screen per animation frame. A screen presented
  // while the page is quiet is drawn at once; one presented after that, within the same frame,
  // waits for the next animation frame, by which time the program has taken every key that
  // arrived meanwhile: a burst of keys costs a frame per display refresh, not one per key.
  const presented = { page: new Uint8Array(kPageBytes), cursorAt: -1, top: 0, bottom: 0, blink: 1, hit: -1, hitAt: -1,
    boxLeft: -1, boxRight: -1, fresh: false };
  const staged = {};
  let frameBusy = false, frameRequested = false, fallbackTimer = 0;
  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(onFrame);
    fallbackTimer = setTimeout(onFrame, 100);  // a hidden page gets no animation frames
  }
  function onFrame() {
    if (!frameRequested) return;
    frameRequested = false;
    clearTimeout(fallbackTimer);
    if (presented.fresh) {
      drawPresented();
      requestFrame();
    } else {
      frameBusy = false;
    }
  }
  function drawPresented() {
    presented.fresh = false;
    draw();
    publish();
  }
  // The state the drawn screen belongs to, for whoever reads window.tavrin.
  function publish() {
    Object.assign(status, staged);
    for (const k of Object.keys(staged)) delete staged[k];
    showEnded(run.state === 'ended');
  }
  function presentNow() {
    presented.fresh = true;
    if (frameBusy) {
      requestFrame();
      return;
    }
    frameBusy = true;
    drawPresented();
    requestFrame();
  }
  // A change of the program's state, published with the screen it shows.
  function stage(fields) {
    Object.assign(run, fields);
    Object.assign(staged, fields);
    if (!presented.fresh) publish();
  }

  // ---- keys
  const keys = [];
  let keyWaiter = null;
  function typeKey(code) {
    if (code < 0) return false;
    keys.push(code);
    status.lastKey = code;
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    }
    return true;
  }

  const kCodeChars = { Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'",
    Backquote: '`', Backslash: '\\', Comma: ',', Period: '.', Slash: '/', Space: ' ' };
  // The character of the key itself (unshifted), for Alt with it: the layout's own character
  // would be a special one on some systems (Option on a Mac).
  function plainCharOfCode(code) {
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3) + 32;
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    return code in kCodeChars ? kCodeChars[code].charCodeAt(0) : -1;
  }

  // The PC key of a keydown, -1 for a key the reader does not use (left to the browser).
  function pcKeyOf(e) {
    if (!exports || e.metaKey || e.isComposing) return -1;
    const modifiers = (e.shiftKey ? kShift : 0) | (e.altKey ? kAlt : 0) | (e.ctrlKey ? kCtrl : 0);
    if (e.key in kNamed) return exports.named_key(kNamed[e.key], modifiers);
    if (e.key === 'Tab') return e.shiftKey ? exports.named_key(kBackTab, 0) : exports.char_key(9);
    const single = [...e.key].length === 1;
    const altGr = e.ctrlKey && e.altKey && single;  // AltGr types a character
    if (e.altKey && !altGr) {
      const c = plainCharOfCode(e.code);
      return c < 0 ? -1 : exports.alt_key(c);
    }
    if (e.ctrlKey && !altGr) return -1;  // the browser's own: find, print, copy, tabs
    switch (e.key) {
      case 'Escape': return exports.char_key(27);
      case 'Enter': return exports.char_key(13);
      case 'Backspace': return exports.char_key(8);
      default: break;
    }
    return single ? exports.char_key(e.key.codePointAt(0)) : -1;
  }

  document.addEventListener('keydown', (e) => {
    if (restartOnKey(e)) return;
    stopFling();
    if (typeKey(pcKeyOf(e))) e.preventDefault();
  });

  // A phone's keyboard types into the text input, which is focused while the reader edits a
  // line: its characters, composed ones too, become the reader's keys, and the input stays
  // empty. Keys that a keyboard gives as keydowns are taken above and never reach it.
  function takeTyped() {
    const text = typing.value;
    typing.value = '';
    if (!exports) return;
    for (const ch of text) typeKey(exports.char_key(ch.codePointAt(0)));
  }
  typing.addEventListener('beforeinput', (e) => {
    if (!exports) return;
    const edits = { deleteContentBackward: exports.char_key(8), deleteContentForward: exports.named_key(kNamed.Delete, 0),
      insertLineBreak: exports.char_key(13), insertParagraph: exports.char_key(13) };
    if (e.inputType in edits) {
      e.preventDefault();
      typeKey(edits[e.inputType]);
    }
  });
  typing.addEventListener('input', (e) => { if (!e.isComposing) takeTyped(); });
  typing.addEventListener('compositionend', takeTyped);

  // The key bar of a touch screen: each key types its PC key; a press keeps the focus where it
  // is, so the phone's keyboard stays up while a line is edited.
  const kBarKeys = {
    find: () => exports.char_key(102), repeat: () => exports.char_key(114), print: () => exports.char_key(112),
    help: () => exports.named_key(kNamed.F1, 0), home: () => exports.named_key(kNamed.Home, 0),
    pgup: () => exports.named_key(kNamed.PageUp, 0), pgdn: () => exports.named_key(kNamed.PageDown, 0),
    end: () => exports.named_key(kNamed.End, 0), menu: () => exports.alt_key(48), esc: () => exports.char_key(27),
    enter: () => exports.char_key(13), bksp: () => exports.char_key(8), left: () => exports.named_key(kNamed.ArrowLeft, 0),
    right: () => exports.named_key(kNamed.ArrowRight, 0), ins: () => exports.named_key(kNamed.Insert, 0),
  };
  bar.addEventListener('pointerdown', (e) => { if (e.target.closest('button')) e.preventDefault(); });
  bar.addEventListener('mousedown', (e) => e.preventDefault());
  bar.addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button || !(button.dataset.key in kBarKeys)) return;
    e.preventDefault();
    if (run.state === 'ended') { start(); return; }
    if (!exports) return;
    stopFling();
    // Find and Print go on to a line to edit: the input is focused within the tap, which is
    // when a phone agrees to show its keyboard.
    if (button.dataset.key === 'find' || button.dataset.key === 'print' || editing) typing.focus({ preventScroll: true });
    typeKey(kBarKeys[button.dataset.key]());
  });

  // The wheel and a swipe scroll the text a line per row's height; a swipe let go while moving
  // goes on a little; a click or tap on a menu entry's digit acts as that digit.
  let wheelRest = 0, touch = null, touchMoved = false, fling = null;
  const cellHeight = () => rows[0].getBoundingClientRect().height || 16;
  function scrollBy(pixels) {
    if (!exports) return;
    wheelRest += pixels;
    const h = cellHeight();
    while (wheelRest >= h) { typeKey(exports.named_key(kNamed.ArrowDown, 0)); wheelRest -= h; }
    while (wheelRest <= -h) { typeKey(exports.named_key(kNamed.ArrowUp, 0)); wheelRest += h; }
  }
  document.addEventListener('wheel', (e) => {
    if (e.ctrlKey) return;  // the browser's zoom
    e.preventDefault();
    if (run.state === 'ended') return;
    stopFling();
    scrollBy(e.deltaMode === 1 ? e.deltaY * cellHeight() : e.deltaMode === 2 ? e.deltaY * cellHeight() * 23 : e.deltaY);
  }, { passive: false });
  function stopFling() {
    if (fling) cancelAnimationFrame(fling.frame);
    fling = null;
  }
  function startFling(velocity) {
    const limit = 2 * 23 * cellHeight();  // two pages at the most
    fling = { velocity, at: performance.now(), moved: 0, frame: 0 };
    const step = (now) => {
      if (!fling) return;
      const dt = Math.min(50, now - fling.at);
      fling.at = now;
      const move = fling.velocity * dt;
      fling.moved += Math.abs(move);
      scrollBy(move);
      fling.velocity *= Math.pow(0.92, dt / 16.7);
      if (Math.abs(fling.velocity) < 0.05 || fling.moved > limit || editing || run.state !== 'key') { fling = null; return; }
      fling.frame = requestAnimationFrame(step);
    };
    fling.frame = requestAnimationFrame(step);
  }
  document.addEventListener('touchstart', (e) => {
    stopFling();
    if (e.touches.length !== 1 || bar.contains(e.target)) { touch = null; return; }
    const t = e.touches[0];
    touch = { x0: t.clientX, y0: t.clientY, y: t.clientY, lines: null, samples: [[e.timeStamp, t.clientY]] };
    touchMoved = false;
    wheelRest = 0;  // each swipe counts its rows from where the finger went down
  }, { passive: true });
  document.addEventListener('touchmove', (e) => {
    if (!touch) return;
    if (e.touches.length !== 1) { touch = null; return; }  // a second finger: the browser's pinch
    const t = e.touches[0];
    if (touch.lines === null) {
      // The first move says which way the swipe goes: sideways pans the screen (the browser's).
      const dx = Math.abs(t.clientX - touch.x0), dy = Math.abs(t.clientY - touch.y0);
      if (dx === 0 && dy === 0) return;
      touch.lines = dy >= dx;
    }
    if (!touch.lines) return;
    if (e.cancelable) e.preventDefault();
    scrollBy(touch.y - t.clientY);
    touch.y = t.clientY;
    touchMoved = true;
    touch.samples.push([e.timeStamp, t.clientY]);
    while (touch.samples.length > 2 && e.timeStamp - touch.samples[0][0] > 100) touch.samples.shift();
  }, { passive: false });
  document.addEventListener('touchend', (e) => {
    const ended = touch;
    touch = null;
    if (!ended || !ended.lines || ended.samples.length < 2) return;
    // The speed of the last tenth of a second, if the finger was still moving when let go.
    const [t0, y0] = ended.samples[0], [t1, y1] = ended.samples[ended.samples.length - 1];
    if (t1 - t0 < 20 || e.timeStamp - t1 > 60) return;
    const velocity = (y0 - y1) / (t1 - t0);
    if (Math.abs(velocity) > 0.3 && !editing) startFling(velocity);
  });
  document.addEventListener('touchcancel', () => { touch = null; });
  screen.addEventListener('click', (e) => {
    if (touchMoved || !shown || run.state === 'ended') return;
    const box = screen.getBoundingClientRect();
    const column = Math.floor((e.clientX - box.left) / (box.width / kColumns));
    const row = Math.floor((e.clientY - box.top) / (box.height / kRows));
    // The keyboard back while a line is edited; a tap on the command line brings it up for the
    // question asked there (the print dialog's letters), with the line's start in view.
    if (coarse.matches && (editing || row === kRows - 1)) typing.focus({ preventScroll: true });
    if (coarse.matches && row === kRows - 1 && !editing) panTo(0);
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed) return;  // a selection, not a pick
    if (run.state !== 'key' || row < 1 || row > 23 || column < 0 || column >= kColumns) return;
    // Only a menu entry of the page's text, where the screen shows its digit (not a box over it).
    const digit = exports.menu_digit_at(column + 1, row + 1);
    if (digit !== 0 && shown[(row * kColumns + column) * 2] === digit) typeKey(exports.char_key(digit));
  });
  // After the end, a tap anywhere but the key bar opens the document again (its keys do too).
  document.addEventListener('click', (e) => {
    if (run.state === 'ended' && !touchMoved && !bar.contains(e.target)) start();
  });

  // A copy of the screen's text: its rows without their trailing blanks.
  screen.addEventListener('copy', (e) => {
    const selection = window.getSelection();
    if (!selection || selection.isCollapsed || !e.clipboardData) return;
    const text = selection.toString().split('\n').map((line) => line.replace(/ +$/, '')).join('\n');
    e.clipboardData.setData('text/plain', text);
    e.preventDefault();
  });

  // ---- the screen
  let shown = null;  // the page as last drawn
  let shownCursor = -1, shownCursorShape = '', shownBlink = -1, editing = false, shownHit = -1;
  let panBeforeBox = null;  // the sideways pan before a box was panned into view
  function drawRow(r, page, cursorAt, blink) {
    const spans = rowSpans[r];
    let c = 0, n = 0;
    while (c < kColumns) {
      const at = (r * kColumns + c) * 2;
      const attr = page[at + 1];
      let end = c + 1;
      if (r * kColumns + c !== cursorAt) {
        while (end < kColumns && page[(r * kColumns + end) * 2 + 1] === attr && r * kColumns + end !== cursorAt) ++end;
      }
      let text = '';
      for (let x = c; x < end; ++x) text += glyphs[page[(r * kColumns + x) * 2]];
      const background = blink ? (attr >> 4) & 7 : attr >> 4;
      const className = `f${hex(attr & 15)} b${hex(background)}` + (blink && attr & 0x80 ? ' k' : '') +
        (r * kColumns + c === cursorAt ? ' c' : '');
      let span = spans[n];
      if (!span) {
        span = document.createElement('span');
        span.appendChild(document.createTextNode(''));
        rows[r].appendChild(span);
        spans.push(span);
      }
      if (span.className !== className) span.className = className;
      if (span.firstChild.nodeValue !== text) span.firstChild.nodeValue = text;
      ++n;
      c = end;
    }
    for (; n < spans.length && spans[n].className !== 'x'; ++n) {
      spans[n].className = 'x';
      spans[n].firstChild.nodeValue = '';
    }
  }

  // The program's presentation: kept, and drawn at the next frame.
  function present(pageAt, column, row, visible, top, bottom, blink) {
    presented.page.set(new Uint8Array(memory.buffer, pageAt, kPageBytes));
    presented.cursorAt = visible ? row * kColumns + column : -1;
    presented.top = top;
    presented.bottom = bottom;
    presented.blink = blink;
    presented.hit = exports.hit_cell();
    presented.hitAt = exports.hit_position();
    presented.boxLeft = exports.box_left();
    presented.boxRight = exports.box_right();
    presentNow();
  }

  function draw() {
    const page = presented.page, cursorAt = presented.cursorAt, blink = presented.blink;
    const shape = `${presented.top},${presented.bottom}`;
    if (shape !== shownCursorShape) {
      const lines = 8;  // scan lines of a colour text cell
      screen.style.setProperty('--cur-top', `${Math.min(presented.top, lines) / lines * 100}%`);
      screen.style.setProperty('--cur-bottom', `${Math.min(presented.bottom + 1, lines) / lines * 100}%`);
      shownCursorShape = shape;
    }
    const all = shown === null || blink !== shownBlink;
    for (let r = 0; r < kRows; ++r) {
      let changed = all || (cursorAt !== shownCursor &&
        (Math.floor(cursorAt / kColumns) === r || Math.floor(shownCursor / kColumns) === r));
      for (let i = r * kColumns * 2, end = i + kColumns * 2; !changed && i < end; ++i) changed = page[i] !== shown[i];
      if (changed) drawRow(r, page, cursorAt, blink);
    }
    if (shown === null || !sameRow(page, shown, 0)) {
      const title = rows[0].textContent.trim();
      document.title = title || 'Tavrin reader';
    }
    if (shown === null) shown = page.slice(); else shown.set(page);
    if (status.firstScreenMs === null) status.firstScreenMs = performance.now();
    shownCursor = cursorAt;
    shownBlink = blink;
    ++status.frames;
    // A box the program shows over the page while it waits (the help): the screen panned to it
    // while it is open, and back to where it was when it closes.
    if (presented.boxLeft >= 0 && panBeforeBox === null) {
      panBeforeBox = view.scrollLeft;
      panOver(presented.boxLeft, presented.boxRight);
    } else if (presented.boxLeft < 0 && panBeforeBox !== null) {
      view.scrollLeft = panBeforeBox;
      panBeforeBox = null;
    }
    // A line edited: the bar's editing keys and the text input; the screen panned to the cursor,
    // or to a new search hit.
    setEditing(cursorAt >= 0 && run.state !== 'ended');
    if (editing) panTo(cursorAt % kColumns);
    else if (presented.hit >= 0 && presented.hitAt !== shownHit) panTo(presented.hit % kColumns, 16);
    shownHit = presented.hitAt;
  }
  function sameRow(a, b, r) {
    for (let i = r * kColumns * 2; i < (r + 1) * kColumns * 2; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  // Scrolls a screen wider than the window sideways so that `cells` cells from the column show,
  // a few cells in from the edge (as many as the window holds).
  function panTo(column, cells = 1) {
    if (view.scrollWidth <= view.clientWidth) return;
    const cell = screen.getBoundingClientRect().width / kColumns;
    const margin = 4 * cell, x = column * cell;
    const width = Math.min(Math.min(cells, kColumns - column) * cell, view.clientWidth - 2 * margin);
    if (x < view.scrollLeft + margin) view.scrollLeft = Math.max(0, x - margin);
    else if (x + width > view.scrollLeft + view.clientWidth - margin) view.scrollLeft = x + width + margin - view.clientWidth;
  }

  // Scrolls a screen wider than the window sideways so that the columns left to right show
  // whole, with as little movement as that takes, or centred when they are wider than it.
  function panOver(left, right) {
    if (view.scrollWidth <= view.clientWidth) return;
    const cell = screen.getBoundingClientRect().width / kColumns;
    const x = left * cell, width = (right + 1 - left) * cell;
    if (width > view.clientWidth) view.scrollLeft = x + (width - view.clientWidth) / 2;
    else if (x < view.scrollLeft) view.scrollLeft = Math.floor(x);
    else if (x + width > view.scrollLeft + view.clientWidth) view.scrollLeft = Math.ceil(x + width - view.clientWidth);
  }

  // After the end: one line over the empty screen, in the reader's colours, across the part
  // of the screen in the window. The cursor the end leaves is no line to edit.
  function showEnded(ended) {
    if (ended === !again.hidden) return;
    if (ended && exports) {
      const attr = exports.normal_colour();
      again.className = `f${hex(attr & 15)} b${hex((attr >> 4) & 7)}`;
      again.style.left = `${view.scrollLeft}px`;
      again.style.width = `${Math.min(view.clientWidth, screen.getBoundingClientRect().width)}px`;
      setEditing(false);
    }
    again.hidden = !ended;
  }
  function setEditing(now) {
    if (now === editing) return;
    editing = now;
    bar.classList.toggle('editing', editing);
    if (coarse.matches) {
      if (editing) typing.focus({ preventScroll: true });
      else if (document.activeElement === typing) typing.blur();
    }
  }

  // The cell keeps the VGA text cell's shape (9 by 16); whole pixels where cells are large
  // enough for it to matter. On a touch screen the key bar takes its room: held upright, the
  // text stays readable (a 12 px font at the least) and the screen pans sideways; held across,
  // the 80 columns fill the width.
  let glyphRatio = 0.6;  // advance of the font's glyphs per pixel of font size
  function measureFont() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px;font-family:inherit';
    probe.textContent = 'M'.repeat(80);
    screen.appendChild(probe);
    const w = probe.getBoundingClientRect().width / 80;
    probe.remove();
    if (w > 0) glyphRatio = w / 100;
  }
  function fit() {
    const touchScreen = coarse.matches;
    document.body.classList.toggle('touch', touchScreen);
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = (document.documentElement.clientHeight || window.innerHeight) -
      (touchScreen ? bar.getBoundingClientRect().height : 0);
    let cellW, cellH;
    if (touchScreen && width > height) {
      cellW = width / kColumns;
      cellH = Math.max(8, Math.floor(Math.min(cellW * 16 / 9, height / kRows)));
    } else {
      cellW = Math.min(width / kColumns, (height / kRows) * 9 / 16);
      if (cellW >= 8) cellW = Math.floor(cellW);
      cellH = Math.min(cellW * 16 / 9, height / kRows);
      if (cellH >= 8) cellH = Math.floor(cellH);
      if (touchScreen && cellH < 14) {
        cellH = 14;
        cellW = cellH * 9 / 16;
      }
    }
    const size = Math.min(cellW / glyphRatio, cellH / 1.15);
    for (const element of [screen, again]) {
      element.style.fontSize = `${size}px`;
      element.style.letterSpacing = `${Math.max(0, cellW - size * glyphRatio)}px`;
    }
    screen.style.setProperty('--cell-h', `${cellH}px`);
    screen.style.width = `${kColumns * cellW}px`;
    again.style.width = `${Math.min(kColumns * cellW, view.clientWidth || kColumns * cellW)}px`;
    again.style.height = again.style.lineHeight = `${cellH}px`;
    again.style.top = `${12 * cellH}px`;
  }
  window.addEventListener('resize', fit);
  if (coarse.addEventListener) coarse.addEventListener('change', fit);

  // ---- outputs: a download, or the print dialog with the run's pages
  const outputs = new Map();
  const downloaded = new Set();  // the names this page has downloaded, which the dialog asks before using again
  let nextOutput = 1;
  function bytesAt(at, count) { return new Uint8Array(memory.buffer, at, count).slice(); }
  function nameAt(at, length) {
    let name = '';
    for (const b of bytesAt(at, length)) name += glyphs[b];
    return name;
  }
  // Whether a download keeps the name as typed: a browser changes folder separators, the
  // characters some systems refuse in a name, and dots or blanks at its ends.
  function carriedAsTyped(name) {
    return name.length > 0 && !/[\/\\:*?"<>|\u0000-\u001f\u007f]/.test(name) && !/^[. ]|[. ]$/.test(name);
  }
  function joined(chunks) {
    let total = 0;
    for (const c of chunks) total += c.length;
    const all = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; }
    return all;
  }
  function download(name, bytes) {
    status.download = { name, bytes: Array.from(bytes) };
    downloaded.add(name);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  // The printer's stream as pages: a form feed ends a page; ESC E/F, ESC - 1/0 and ESC 4/5
  // switch bold, underline and italic; ESC C n sets the page length; CR LF ends a line.
  function showPrint(bytes, pageLength) {
    const pages = [];
    let page = null, line = null, run = null, bold = false, under = false, italic = false;
    const newPage = () => {
      page = document.createElement('div');
      page.className = 'page';
      pages.push(page);
      run = null;
    };
    const add = (text) => {
      const cls = (bold ? 'b ' : '') + (under ? 'u ' : '') + (italic ? 'i' : '');
      if (!run || run.className !== cls.trim()) {
        run = document.createElement('span');
        run.className = cls.trim();
        page.appendChild(run);
      }
      run.textContent += text;
    };
    newPage();
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b === 27 && i + 1 < bytes.length) {
        const c = String.fromCharCode(bytes[++i]);
        if (c === 'E') bold = true;
        else if (c === 'F') bold = false;
        else if (c === '4') italic = true;
        else if (c === '5') italic = false;
        else if (c === '-' && i + 1 < bytes.length) under = (bytes[++i] & 1) === 1;
        else if (c === 'C' && i + 1 < bytes.length) {
          const lines = bytes[++i];
          if (lines > 0) pageLength = lines;
          else if (i + 1 < bytes.length) ++i;  // ESC C 0 n: the length in inches
        }
        continue;
      }
      if (b === 13) continue;
      if (b === 10) add('\n');
      else if (b === 12) newPage();
      else add(glyphs[b]);
    }
    if (page.childNodes.length === 0 && pages.length > 1) pages.pop();
    line = `calc((100vh - 1px) / ${pageLength})`;
    printPages.style.setProperty('--print-line', line);
    printPages.replaceChildren(...pages);
    status.printed = { pages: pages.length, pageLength };
    setTimeout(() => window.print(), 0);
  }
  // A handle, or -1 for a name that a download cannot carry as typed.
  function openOutput(printer, nameAt_, length) {
    const name = printer === 1 ? '' : nameAt(nameAt_, length);
    if (printer !== 1 && !carriedAsTyped(name)) return -1;
    const handle = nextOutput++;
    outputs.set(handle, { printer: printer === 1, name, chunks: [] });
    return handle;
  }
  function writeOutput(handle, at, count) {
    const out = outputs.get(handle);
    if (out) out.chunks.push(bytesAt(at, count));
  }
  function closeOutput(handle, keep, pageLength) {
    const out = outputs.get(handle);
    outputs.delete(handle);
    if (!out || !keep) return;
    if (out.printer) showPrint(joined(out.chunks), pageLength);
    else download(out.name, joined(out.chunks));
  }

  // ---- the parameters: guide.html?7 or guide.html#7, several split at & (?7&8)
  function parameters() {
    const raw = (location.search || location.hash).replace(/^[?#]/, '');
    if (raw === '') return [];
    return raw.split('&').map((part) => {
      try { return decodeURIComponent(part); } catch (_) { return part; }
    });
  }
  function parameter(n, into, capacity) {
    const all = parameters();
    if (n < 1 || n > all.length) return -1;
    const bytes = new Uint8Array(memory.buffer, into, capacity);
    let length = 0;
    for (const ch of all[n - 1]) {
      if (length >= capacity) break;
      const code = ch.codePointAt(0);
      bytes[length++] = code < 0x80 ? code : 0x3F;
    }
    return length;
  }

  // ---- waits
  function waitForKey() {
    if (keys.length > 0) return null;
    stage({ state: 'key', waits: run.waits + 1 });
    return new Promise((resolve) => { keyWaiter = resolve; });
  }
  function pause(ms) {
    stage({ state: 'pause', pauses: run.pauses + 1 });
    return new Promise((resolve) => setTimeout(resolve, ms));
  }
  function yieldTurn() { return new Promise((resolve) => setTimeout(resolve, 0)); }

  // An import that may wait: its promise unwinds the program, which is rewound when it settles.
  function waiting(begin) {
    return (...args) => {
      if (exports.asyncify_get_state() === 2) {
        exports.asyncify_stop_rewind();
        run.state = 'running';
        return;
      }
      const promise = begin(...args);
      if (!promise) return;
      const words = new Uint32Array(memory.buffer, asyncArea, 2);
      words[0] = asyncArea + 8;
      words[1] = asyncArea + 8 + kAsyncAreaBytes;
      exports.asyncify_start_unwind(asyncArea);
      pending = promise;
    };
  }

  const imports = {
    env: {
      present,
      wait_key: waiting(waitForKey),
      pause: waiting(pause),
      yield: waiting(yieldTurn),
      take_key: () => (keys.length > 0 ? keys.shift() : -1),
      now: () => performance.now(),
      open_output: openOutput,
      write_output: writeOutput,
      close_output: closeOutput,
      downloaded: (at, length) => (downloaded.has(nameAt(at, length)) ? 1 : 0),
      parameter_count: () => parameters().length,
      parameter,
      exit: (code) => { throw new ProgramExit(code); },
    },
  };

  // Runs the program from power-on to its end, resuming it after every wait.
  // Each start is a run of its own; a run that a newer one replaced is never resumed.
  let generation = 0;
  async function runProgram() {
    const mine = ++generation;
    const instance = await WebAssembly.instantiate(module, imports);
    if (mine !== generation) return;
    exports = instance.exports;
    memory = exports.memory;
    const blockSize = exports.block_size();
    if (blockBytes === null) throw new Error('the document block element holds a character outside its encoding');
    if (blockBytes.length < blockSize) throw new Error('the document block has the wrong size');
    new Uint8Array(memory.buffer, exports.block(), blockSize).set(blockBytes.subarray(0, blockSize));
    // A text larger than the block follows it in the element, with its trailer.
    const larger = blockBytes.subarray(blockSize);
    if (larger.length > exports.larger_capacity()) throw new Error('the document is larger than a reader holds');
    new Uint8Array(memory.buffer, exports.larger_text(), larger.length).set(larger);
    exports.set_larger_size(larger.length);
    asyncArea = exports.async_area();
    if (!glyphs) {
      glyphs = [];
      for (let b = 0; b < 256; ++b) glyphs.push(String.fromCodePoint(exports.glyph(b)));
    }
    if (exports.__wasm_call_ctors) exports.__wasm_call_ctors();
    run.state = 'running';
    shown = null;
    try {
      exports.run();
      while (exports.asyncify_get_state() === 1) {
        exports.asyncify_stop_unwind();
        await pending;
        if (mine !== generation) return;
        pending = null;
        exports.asyncify_start_rewind(asyncArea);
        exports.run();
      }
      throw new Error('the program returned without ending');
    } catch (e) {
      if (!(e instanceof ProgramExit)) throw e;
      keys.length = 0;
      stage({ state: 'ended', exitCode: e.code });
    }
  }

  // A page cannot close itself: after the program has ended, the next key starts it again.
  function restartOnKey(e) {
    if (run.state !== 'ended') return false;
    if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].includes(e.key)) return true;
    e.preventDefault();
    start();
    return true;
  }
  // A new colour parameter in the address (#7) starts the reader again with it.
  window.addEventListener('hashchange', () => {
    if (['key', 'pause', 'running', 'ended'].includes(run.state)) start();
  });

  function start() {
    run.state = 'starting';
    showEnded(false);
    stopFling();
    keys.length = 0;
    keyWaiter = null;
    pending = null;
    runProgram().catch((e) => fail(e && e.message ? e.message : e));
  }

  measureFont();
  fit();
  screen.focus();
  WebAssembly.compile(decodeBase64(document.getElementById('tavrin-code').textContent))
    .then((compiled) => { module = compiled; start(); })
    .catch((e) => fail(e && e.message ? e.message : e));
})();
