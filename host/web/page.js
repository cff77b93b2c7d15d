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
  // terminal::NamedKey, in its order.
  const kNamed = { ArrowUp: 0, ArrowDown: 1, ArrowLeft: 2, ArrowRight: 3, Home: 4, End: 5, PageUp: 6, PageDown: 7,
    Insert: 8, Delete: 9, F1: 10, F2: 11, F3: 12, F4: 13, F5: 14, F6: 15, F7: 16, F8: 17, F9: 18, F10: 19 };
  const kBackTab = 22, kShift = 1, kAlt = 2, kCtrl = 4;

  const screen = document.getElementById('screen');
  const printPages = document.getElementById('print-pages');
  const hex = (n) => n.toString(16).toUpperCase();

  // What tests and measurements read: the waits for a key and the pauses so far, the state of
  // the program, the PC code of the last key typed, the last download and print run.
  const status = { waits: 0, pauses: 0, frames: 0, firstScreenMs: null, lastKey: null, state: 'loading', exitCode: null, download: null, printed: null, error: null };
  window.tavrin = status;

  function fail(message) {
    status.state = 'failed';
    status.error = String(message);
    screen.textContent = 'The reader could not start: ' + message;
  }

  let style = '';
  for (let i = 0; i < 16; ++i) style += `#screen .f${hex(i)}{color:${kPalette[i]}}#screen .b${hex(i)}{background-color:${kPalette[i]}}`;
  const sheet = document.createElement('style');
  sheet.textContent = style;
  document.head.appendChild(sheet);

  const rows = [];
  for (let r = 0; r < kRows; ++r) {
    const row = document.createElement('div');
    row.className = 'row';
    screen.appendChild(row);
    rows.push(row);
  }

  // ---- the program and its memory
  const decodeBase64 = (text) => Uint8Array.from(atob(text.replace(/\s+/g, '')), (c) => c.charCodeAt(0));
  function decodeBlock(text) {
    const bytes = new Uint8Array(text.length);
    let n = 0;
    for (let i = 0; i < text.length; ++i) {
      if (text.charCodeAt(i) === 37) {  // %XX
        bytes[n++] = parseInt(text.substr(i + 1, 2), 16);
        i += 2;
      } else {
        bytes[n++] = text.charCodeAt(i);
      }
    }
    return bytes.subarray(0, n);
  }
  let module = null, exports = null, memory = null, asyncArea = 0, pending = null;
  let glyphs = null;
  const blockBytes = decodeBlock(document.getElementById('tavrin-block').textContent);

  class ProgramExit { constructor(code) { this.code = code; } }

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
    if (typeKey(pcKeyOf(e))) e.preventDefault();
  });

  // The wheel and a swipe scroll the text a line per row's height; a click or tap on a menu
  // entry's digit acts as that digit.
  let wheelRest = 0, touchY = null, touchMoved = false;
  const cellHeight = () => rows[0].getBoundingClientRect().height || 16;
  function scrollBy(pixels) {
    if (!exports) return;
    wheelRest += pixels;
    const h = cellHeight();
    while (wheelRest >= h) { typeKey(exports.named_key(kNamed.ArrowDown, 0)); wheelRest -= h; }
    while (wheelRest <= -h) { typeKey(exports.named_key(kNamed.ArrowUp, 0)); wheelRest += h; }
  }
  document.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (status.state === 'ended') return;
    scrollBy(e.deltaMode === 1 ? e.deltaY * cellHeight() : e.deltaMode === 2 ? e.deltaY * cellHeight() * 23 : e.deltaY);
  }, { passive: false });
  document.addEventListener('touchstart', (e) => {
    if (e.touches.length !== 1) return;
    touchY = e.touches[0].clientY;
    touchMoved = false;
    wheelRest = 0;  // each swipe counts its rows from where the finger went down
  }, { passive: true });
  document.addEventListener('touchmove', (e) => {
    if (touchY === null || e.touches.length !== 1) return;
    e.preventDefault();
    const y = e.touches[0].clientY;
    scrollBy(touchY - y);
    touchY = y;
    touchMoved = true;
  }, { passive: false });
  document.addEventListener('touchend', () => { touchY = null; });
  screen.addEventListener('click', (e) => {
    if (touchMoved || !shown) return;
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed) return;  // a selection, not a pick
    const box = screen.getBoundingClientRect();
    const column = Math.floor((e.clientX - box.left) / (box.width / kColumns));
    const row = Math.floor((e.clientY - box.top) / (box.height / kRows));
    if (status.state !== 'key' || row < 1 || row > 23 || column < 0 || column >= kColumns) return;
    // Only a menu entry of the page's text, where the screen shows its digit (not a box over it).
    const digit = exports.menu_digit_at(column + 1, row + 1);
    if (digit !== 0 && shown[(row * kColumns + column) * 2] === digit) typeKey(exports.char_key(digit));
  });

  // ---- the screen
  let shown = null;  // the page as last presented
  let shownCursor = -1, shownCursorShape = '', shownBlink = -1;
  function drawRow(r, page, cursorAt, blink) {
    const spans = [];
    let c = 0;
    while (c < kColumns) {
      const at = (r * kColumns + c) * 2;
      const attr = page[at + 1];
      let end = c + 1;
      if (r * kColumns + c !== cursorAt) {
        while (end < kColumns && page[(r * kColumns + end) * 2 + 1] === attr && r * kColumns + end !== cursorAt) ++end;
      }
      let text = '';
      for (let x = c; x < end; ++x) text += glyphs[page[(r * kColumns + x) * 2]];
      const span = document.createElement('span');
      const background = blink ? (attr >> 4) & 7 : attr >> 4;
      span.className = `f${hex(attr & 15)} b${hex(background)}` + (blink && attr & 0x80 ? ' k' : '') +
        (r * kColumns + c === cursorAt ? ' c' : '');
      span.textContent = text;
      spans.push(span);
      c = end;
    }
    rows[r].replaceChildren(...spans);
  }

  function present(pageAt, column, row, visible, top, bottom, blink) {
    const page = new Uint8Array(memory.buffer, pageAt, kPageBytes);
    const cursorAt = visible ? row * kColumns + column : -1;
    const shape = `${top},${bottom}`;
    if (shape !== shownCursorShape) {
      const lines = 8;  // scan lines of a colour text cell
      screen.style.setProperty('--cur-top', `${Math.min(top, lines) / lines * 100}%`);
      screen.style.setProperty('--cur-bottom', `${Math.min(bottom + 1, lines) / lines * 100}%`);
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
    shown = page.slice();
    if (status.firstScreenMs === null) status.firstScreenMs = performance.now();
    shownCursor = cursorAt;
    shownBlink = blink;
    ++status.frames;
  }
  function sameRow(a, b, r) {
    for (let i = r * kColumns * 2; i < (r + 1) * kColumns * 2; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // The cell keeps the VGA text cell's shape (9 by 16); whole pixels where cells are large
  // enough for it to matter, so that 80 columns fill a phone's width.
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
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = document.documentElement.clientHeight || window.innerHeight;
    let cellW = Math.min(width / kColumns, (height / kRows) * 9 / 16);
    if (cellW >= 8) cellW = Math.floor(cellW);
    let cellH = Math.min(cellW * 16 / 9, height / kRows);
    if (cellH >= 8) cellH = Math.floor(cellH);
    const size = Math.min(cellW / glyphRatio, cellH / 1.15);
    screen.style.fontSize = `${size}px`;
    screen.style.setProperty('--cell-h', `${cellH}px`);
    screen.style.width = `${kColumns * cellW}px`;
    screen.style.letterSpacing = `${Math.max(0, cellW - size * glyphRatio)}px`;
  }
  window.addEventListener('resize', fit);

  // ---- outputs: a download, or the print dialog with the run's pages
  const outputs = new Map();
  let nextOutput = 1;
  function bytesAt(at, count) { return new Uint8Array(memory.buffer, at, count).slice(); }
  function nameAt(at, length) {
    let name = '';
    for (const b of bytesAt(at, length)) name += glyphs[b];
    return name;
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
  function openOutput(printer, nameAt_, length) {
    const handle = nextOutput++;
    outputs.set(handle, { printer: printer === 1, name: printer === 1 ? '' : nameAt(nameAt_, length), chunks: [] });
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

  // ---- the colour parameter: guide.html?7 or guide.html#7
  function parameterText() {
    const raw = (location.search || location.hash).replace(/^[?#]/, '');
    if (raw === '') return null;
    let text;
    try { text = decodeURIComponent(raw); } catch (_) { text = raw; }
    return text;
  }
  function parameter(into, capacity) {
    const text = parameterText();
    if (text === null) return -1;
    const bytes = new Uint8Array(memory.buffer, into, capacity);
    let n = 0;
    for (const ch of text) {
      if (n >= capacity) break;
      const code = ch.codePointAt(0);
      bytes[n++] = code < 0x80 ? code : 0x3F;
    }
    return n;
  }

  // ---- waits
  function waitForKey() {
    if (keys.length > 0) return null;
    ++status.waits;
    status.state = 'key';
    return new Promise((resolve) => { keyWaiter = resolve; });
  }
  function pause(ms) {
    ++status.pauses;
    status.state = 'pause';
    return new Promise((resolve) => setTimeout(resolve, ms));
  }
  function yieldTurn() { return new Promise((resolve) => setTimeout(resolve, 0)); }

  // An import that may wait: its promise unwinds the program, which is rewound when it settles.
  function waiting(start) {
    return (...args) => {
      if (exports.asyncify_get_state() === 2) {
        exports.asyncify_stop_rewind();
        status.state = 'running';
        return;
      }
      const promise = start(...args);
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
    status.state = 'running';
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
      status.exitCode = e.code;
      status.state = 'ended';
      keys.length = 0;
    }
  }

  // A page cannot close itself: after the program has ended, the next key starts it again.
  function restartOnKey(e) {
    if (status.state !== 'ended') return false;
    if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].includes(e.key)) return true;
    e.preventDefault();
    start();
    return true;
  }
  // A new colour parameter in the address (#7) starts the reader again with it.
  window.addEventListener('hashchange', () => {
    if (['key', 'pause', 'running', 'ended'].includes(status.state)) start();
  });

  function start() {
    status.state = 'starting';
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
