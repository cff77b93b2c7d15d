"""Headless Chromium driving a reader page, and the test host's screens for the same keys.

Chromium is started with a fresh profile and stopped by the caller (with `Browser`); every wait
is bounded. The test host's screens come from the web_reference program.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time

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

    def __init__(self, width=1280, height=800):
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


def typed(text):
    return ['c:' + c for c in text]


def reference(program, page, keys, param=None, cwd=None):
    """The test host's screens and printer bytes for the page's document and the keys."""
    args = [program, os.path.abspath(page)] + (['--param', param] if param is not None else []) + keys
    out = subprocess.run(args, capture_output=True, text=True, timeout=WAIT_S, cwd=cwd, check=True).stdout
    lines = [json.loads(line) for line in out.splitlines()]
    return lines[:-1], lines[-1]
