"""Headless Chromium driving a reader page, and the test host's screens for the same keys.

Chromium is started with a fresh profile and stopped by the caller (with `Browser`); every wait
is bounded. The test host's screens come from the web_reference program.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
WAIT_S = 60  # the longest any one step may take, on a loaded machine

NAMED = {
    'up': Keys.ARROW_UP, 'down': Keys.ARROW_DOWN, 'left': Keys.ARROW_LEFT, 'right': Keys.ARROW_RIGHT,
    'home': Keys.HOME, 'end': Keys.END, 'pgup': Keys.PAGE_UP, 'pgdn': Keys.PAGE_DOWN,
    'ins': Keys.INSERT, 'del': Keys.DELETE, 'esc': Keys.ESCAPE, 'enter': Keys.ENTER,
    'bksp': Keys.BACKSPACE, 'tab': Keys.TAB,
    'f1': Keys.F1, 'f2': Keys.F2, 'f3': Keys.F3, 'f4': Keys.F4, 'f5': Keys.F5,
    'f6': Keys.F6, 'f7': Keys.F7, 'f8': Keys.F8, 'f9': Keys.F9, 'f10': Keys.F10,
}
MODIFIERS = {'alt': Keys.ALT, 'ctrl': Keys.CONTROL, 'shift': Keys.SHIFT}

SNAPSHOT = r"""
const rows = [...document.querySelectorAll('#screen > .row')];
let cursor = null;
const attrs = rows.map((row, r) => {
  let column = 0, out = '';
  for (const span of row.children) {
    const m = /\bf([0-9A-F]) b([0-9A-F])\b/.exec(span.className);
    let a = m ? parseInt(m[1], 16) | parseInt(m[2], 16) << 4 : 0;
    if (span.classList.contains('k')) a |= 0x80;
    if (span.classList.contains('c')) cursor = [column, r];
    const n = span.textContent.length;
    out += a.toString(16).padStart(2, '0').repeat(n);
    column += n;
  }
  return out;
});
const t = window.tavrin || {};
return {count: document.querySelectorAll('#screen .row').length, rows: rows.map((r) => r.textContent),
        attrs, cursor, state: t.state, waits: t.waits, pauses: t.pauses, exitCode: t.exitCode, error: t.error};
"""


def chromium_missing():
    """Why the browser tests cannot run here, or None."""
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.path.exists(path):
            return f'{path} is not installed (scripts/ensure-deps installs it)'
    return None


class Browser:
    """One headless Chromium with a fresh profile and its own download folder."""

    def __init__(self, width=1280, height=800, phone=False):
        self.profile = tempfile.mkdtemp(prefix='tavrin-chromium-')
        self.downloads = tempfile.mkdtemp(prefix='tavrin-downloads-')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync',
                    '--disable-extensions', '--disable-dev-shm-usage', f'--user-data-dir={self.profile}',
                    f'--window-size={width},{height}'):
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium refuses its sandbox as root
        options.add_experimental_option('prefs', {'download.default_directory': self.downloads,
                                                  'download.prompt_for_download': False})
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        except WebDriverException as e:
            self.close_folders()
            raise RuntimeError(f'headless Chromium did not start: {e.msg}') from e
        self.driver.set_page_load_timeout(WAIT_S)
        self.driver.set_script_timeout(WAIT_S)
        self.driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': self.downloads})
        if phone:
            # A phone held upright: its screen, and touch as its only pointer (a coarse one).
            self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': 3, 'mobile': True})
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def close_folders(self):
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.close_folders()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def open(self, page, address_tail=''):
        self.driver.get('file://' + os.path.abspath(page) + address_tail)
        return self.wait(lambda s: s['state'] in ('key', 'ended', 'failed'), 'the first screen')

    def status(self):
        return self.driver.execute_script(SNAPSHOT)

    def wait(self, ready, what):
        deadline = time.monotonic() + WAIT_S
        while True:
            s = self.status()
            if s['state'] == 'failed':
                raise AssertionError(f'the page failed: {s["error"]}')
            if ready(s):
                return s
            if time.monotonic() > deadline:
                raise AssertionError(f'no {what} within {WAIT_S} s; the page is {s["state"]}')
            time.sleep(0.02)

    def click_cell(self, column, row):
        """A real click in the middle of the cell (1-based column and row)."""
        screen = self.driver.find_element('id', 'screen')
        box = self.driver.execute_script('const b = arguments[0].getBoundingClientRect(); return [b.width, b.height];',
                                         screen)
        x = (column - 0.5) * box[0] / 80 - box[0] / 2  # offsets count from the element's centre
        y = (row - 0.5) * box[1] / 25 - box[1] / 2
        ActionChains(self.driver).move_to_element_with_offset(screen, int(x), int(y)).click().perform()

    def touch(self, kind, points, at=None):
        """A real touch event (Input.dispatchTouchEvent): points are (x, y) in CSS pixels; `at`
        its time in seconds (the event's timeStamp follows it), else now."""
        event = {'type': kind, 'touchPoints': [{'x': x, 'y': y, 'id': 1} for x, y in points]}
        if at is not None:
            event['timestamp'] = at
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', event)

    def swipe(self, x, y, dy, step=4, every_s=0.016, hold_s=0.0):
        """A finger put down at (x, y), moved dy pixels in steps of `step` a frame apart, held
        still for `hold_s` and lifted; the events carry those times, however long the driver
        takes to send them."""
        at = time.time()
        self.touch('touchStart', [(x, y)], at)
        moved = 0
        while abs(moved) < abs(dy):
            moved = max(-abs(dy), min(abs(dy), moved + (step if dy > 0 else -step)))
            at += every_s
            self.touch('touchMove', [(x, y + moved)], at)
        self.touch('touchEnd', [], at + hold_s)

    def tap(self, x, y):
        self.touch('touchStart', [(x, y)])
        self.touch('touchEnd', [])

    def center_of(self, selector):
        return self.driver.execute_script(
            'const b = document.querySelector(arguments[0]).getBoundingClientRect();'
            'return [b.left + b.width / 2, b.top + b.height / 2];', selector)

    def press_real(self, token):
        """Types one key as the DevTools protocol's real key events (keyDown, keyUp)."""
        for event in key_events(token):
            self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', event)

    def press(self, token):
        """Types one key of the script notation as real key events."""
        actions = ActionChains(self.driver)
        if token.startswith('c:'):
            actions.send_keys(token[2:])
        elif '-' in token and token.split('-', 1)[0] in MODIFIERS:
            modifier, key = token.split('-', 1)
            actions.key_down(MODIFIERS[modifier]).send_keys(NAMED.get(key, key)).key_up(MODIFIERS[modifier])
        else:
            actions.send_keys(NAMED[token])
        actions.perform()


# Real key events of the DevTools protocol (Input.dispatchKeyEvent): what a keyboard gives.
KEY_EVENTS = {
    'down': ('ArrowDown', 'ArrowDown', 40), 'up': ('ArrowUp', 'ArrowUp', 38), 'left': ('ArrowLeft', 'ArrowLeft', 37),
    'right': ('ArrowRight', 'ArrowRight', 39), 'home': ('Home', 'Home', 36), 'end': ('End', 'End', 35),
    'pgup': ('PageUp', 'PageUp', 33), 'pgdn': ('PageDown', 'PageDown', 34), 'esc': ('Escape', 'Escape', 27),
    'enter': ('Enter', 'Enter', 13), 'bksp': ('Backspace', 'Backspace', 8), 'f1': ('F1', 'F1', 112),
}


def key_events(token):
    """The keyDown and keyUp of one key of the script notation (a named key or c:X)."""
    if token.startswith('c:'):
        c = token[2:]
        code = ord(c.upper()) if c.isalnum() and c.isascii() else 0
        return [{'type': 'keyDown', 'key': c, 'text': c, 'unmodifiedText': c, 'windowsVirtualKeyCode': code},
                {'type': 'keyUp', 'key': c, 'windowsVirtualKeyCode': code}]
    key, code, vk = KEY_EVENTS[token]
    down = {'type': 'rawKeyDown', 'key': key, 'code': code, 'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk}
    if token == 'enter':
        down = dict(down, type='keyDown', text='\r', unmodifiedText='\r')
    return [down, {'type': 'keyUp', 'key': key, 'code': code, 'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk}]


class DevTools:
    """A connection of its own to the page's DevTools protocol (a WebSocket), for commands sent
    without waiting for each answer: a burst of real input events arrives as a keyboard's does,
    one task per event, at the browser's own pace rather than the driver's round trips."""

    def __init__(self, driver):
        address = driver.capabilities['goog:chromeOptions']['debuggerAddress']
        with urllib.request.urlopen(f'http://{address}/json', timeout=WAIT_S) as answer:
            targets = [t for t in json.load(answer) if t.get('type') == 'page']
        url = targets[0]['webSocketDebuggerUrl']
        host, port = address.rsplit(':', 1)
        self.sock = socket.create_connection((host, int(port)), timeout=WAIT_S)
        key = base64.b64encode(os.urandom(16)).decode()
        path = url.split(address, 1)[1]
        self.sock.sendall((f'GET {path} HTTP/1.1\r\nHost: {address}\r\nUpgrade: websocket\r\n'
                           f'Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n')
                          .encode())
        reply = b''
        while b'\r\n\r\n' not in reply:
            more = self.sock.recv(4096)
            if not more:
                raise RuntimeError('the DevTools connection closed during its handshake')
            reply += more
        head, self.buffer = reply.split(b'\r\n\r\n', 1)
        if b' 101 ' not in head.split(b'\r\n')[0]:
            raise RuntimeError(f'the DevTools connection was refused: {head[:200]!r}')
        self.next_id = 0

    def close(self):
        self.sock.close()

    def send(self, method, params=None):
        """Sends a command and returns its id, without waiting for the answer."""
        self.next_id += 1
        data = json.dumps({'id': self.next_id, 'method': method, 'params': params or {}}).encode()
        mask = os.urandom(4)
        length = len(data)
        head = bytes([0x81]) + (bytes([0x80 | length]) if length < 126 else bytes([0x80 | 126]) + length.to_bytes(2, 'big')
                                if length < 65536 else bytes([0x80 | 127]) + length.to_bytes(8, 'big'))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))
        return self.next_id

    def _read(self, n):
        while len(self.buffer) < n:
            more = self.sock.recv(65536)
            if not more:
                raise RuntimeError('the DevTools connection closed')
            self.buffer += more
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def _message(self):
        first, second = self._read(2)
        length = second & 0x7F
        if length == 126:
            length = int.from_bytes(self._read(2), 'big')
        elif length == 127:
            length = int.from_bytes(self._read(8), 'big')
        data = self._read(length)
        return json.loads(data) if first & 0x0F == 1 else None

    def wait(self, command_id):
        """Reads answers until the one to `command_id`; its result."""
        while True:
            message = self._message()
            if message and message.get('id') == command_id:
                if 'error' in message:
                    raise RuntimeError(f'DevTools: {message["error"]}')
                return message.get('result')

    def call(self, method, params=None):
        return self.wait(self.send(method, params))


def typed(text):
    return ['c:' + c for c in text]


def reference(program, page, keys, param=None, cwd=None):
    """The test host's screens and printer bytes for the page's document and the keys."""
    params = [] if param is None else [param] if isinstance(param, str) else param
    args = [program, os.path.abspath(page)] + [a for p in params for a in ('--param', p)] + keys
    out = subprocess.run(args, capture_output=True, text=True, timeout=WAIT_S, cwd=cwd, check=True).stdout
    lines = [json.loads(line) for line in out.splitlines()]
    return lines[:-1], lines[-1]
