"""The reader as a web page in headless Chromium against the test host.

  web_page_test.py TAVRIN WEB_REFERENCE MANUAL_PAGE FIXTURES_DIR [unittest arguments]

The same keys, typed as real key events, must give the same rows, colours and cursor as the
test host, screen for screen (at each wait for a key and at the start of each pause); the
export must download the very bytes that the test host's export writes; a page made by
`tavrin make --target web` must give its document back with `tavrin extract`; nothing a
document holds may become markup.
"""
import base64
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402
from page_driver import typed  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: E402

TAVRIN = REFERENCE = MANUAL = FIXTURES = None
SKIP_CODE = 77

VGA = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
       '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff']


def rgb(colour):
    return 'rgb({}, {}, {})'.format(int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16))


def make_page(folder, source_name, *options, text=None):
    """A page made by tavrin from a fixture (or from `text`), in `folder`."""
    source = os.path.join(FIXTURES, source_name)
    if text is not None:
        source = os.path.join(folder, source_name)
        with open(source, 'w', encoding='utf-8') as f:
            f.write(text)
    page = os.path.join(folder, os.path.splitext(source_name)[0] + '.html')
    subprocess.run([TAVRIN, 'make', '--target', 'web', source, '-o', page, *options], check=True,
                   capture_output=True, timeout=60)
    return page


# Paging, a search with its highlight and Repeat, a menu pick and links, the help box, the
# print dialog taken to the printer and to a file, a failed search's message, Esc.
MAIN_FLOW = (['pgdn', 'down', 'up', 'pgup'] + typed('f') + typed('needle') + ['enter'] + typed('rr') +
             ['home'] + typed('2') + ['alt-1', 'alt-0', 'f1', 'c: '] + typed('fzqzq') + ['enter'] +
             ['end', 'ctrl-home', 'ctrl-pgdn', 'ctrl-pgup'] + ['esc'])
# The print dialog: a screen-only export named and taken back, then one to a file.
DIALOG_FLOW = typed('pf') + ['esc'] + typed('pfsn') + typed('x') + ['bksp', 'left', 'right', 'del', 'ins'] + ['esc']


class ScreensTest(unittest.TestCase):
    """Key scripts give the test host's screens, step by step."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tavrin-web-')
        cls.guide = make_page(cls.folder, 'guide.txt', '--allow', 'file', '--title', 'The guide')
        cls.browser = page_driver.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def assertSameScreen(self, expected, shown, step):
        where = f'step {step} ({expected["kind"]})'
        self.assertEqual(shown['count'], 25, where)
        for r in range(25):
            self.assertEqual(shown['rows'][r], expected['rows'][r], f'{where}: row {r + 1} text')
            self.assertEqual(shown['attrs'][r], expected['attrs'][r], f'{where}: row {r + 1} colours')
        self.assertEqual(shown['cursor'], expected['cursor'], f'{where}: cursor')

    def run_script(self, page, keys, param=None, tail='', press=None):
        """Types the keys (with `press(step, key)` when given, else as real key events) and
        compares every screen with the test host's."""
        frames, end = page_driver.reference(REFERENCE, page, keys, param, cwd=self.folder)
        b = self.browser
        shown = b.open(page, tail)
        at = 0
        if frames[0]['kind'] == 'key':
            self.assertSameScreen(frames[0], b.wait(lambda s: s['state'] == 'key', 'first screen'), 0)
            at = 1
        for step, key in enumerate(keys, 1):
            shown = b.status()
            waits, pauses = shown['waits'], shown['pauses']
            if press:
                press(step, key)
            else:
                b.press(key)
            while at < len(frames) and frames[at]['kind'] == 'pause':
                pauses += 1
                shown = b.wait(lambda s, p=pauses: s['pauses'] >= p and s['state'] == 'pause', f'pause after {key}')
                self.assertSameScreen(frames[at], shown, step)
                at += 1
            if at < len(frames) and frames[at]['kind'] == 'key':
                shown = b.wait(lambda s, w=waits: s['waits'] > w and s['state'] == 'key', f'screen after {key}')
            elif at < len(frames):
                shown = b.wait(lambda s: s['state'] == 'ended', f'the end after {key}')
                self.assertEqual(shown['exitCode'], end['exit'])
            else:
                self.fail(f'the test host ended before key {step} ({key})')
            self.assertSameScreen(frames[at], shown, step)
            at += 1
        return frames, end

    def test_main_flow(self):
        frames, end = self.run_script(self.guide, MAIN_FLOW)
        self.assertEqual(end['exit'], 0)
        self.assertTrue(any(f['kind'] == 'pause' for f in frames), 'the failed search shows its message')
        # Over the empty screen, one line in the reader's colours says how to open it again.
        line = self.browser.driver.execute_script("""
            const again = document.getElementById('again');
            return [getComputedStyle(again).display, again.textContent, again.className];""")
        normal = frames[0]['attrs'][2][:2]  # the margin's cell of the first body row
        self.assertNotEqual(line[0], 'none')
        self.assertIn('any key', line[1])
        self.assertEqual(line[2], f'f{normal[1].upper()} b{int(normal[0], 16) & 7:X}')
        # After the end, the next key shows the first page again.
        self.browser.press('c:x')
        again = self.browser.wait(lambda s: s['state'] == 'key', 'the first page again')
        self.assertSameScreen(frames[0], again, 'again')

    def test_larger_text(self):
        """A text past the block's 20000 characters: End, a search for its last line, a menu pick."""
        body = ''.join(f'Line {n} of the larger page\n' for n in range(2, 12001))
        text = '1{@last} to the end\n' + body + '{#last}the closing line\n'
        page = make_page(self.folder, 'larger.txt', '--title', 'Larger', text=text)
        with open(page, encoding='utf-8') as f:
            self.assertGreater(len(f.read()), 300000, 'the page carries the text')
        self.run_script(page, ['end'] + typed('f') + typed('closing') + ['enter', 'home', 'alt-1', 'pgup', 'esc'])

    def test_a_markdown_readme(self):
        """A README in Markdown made into a page: its menu, a digit pick, an Alt pick and back, a search."""
        source = os.path.join(os.path.dirname(FIXTURES), 'generator', 'fixtures', 'guide.md')
        page = os.path.join(self.folder, 'readme.html')
        subprocess.run([TAVRIN, 'make', '--target', 'web', source, '-o', page], check=True, capture_output=True,
                       timeout=60)
        frames, _ = self.run_script(page, typed('1') + ['alt-3', 'alt-0', 'pgdn'] + typed('f') + typed('counted') +
                                    ['enter', 'esc'])
        self.assertEqual(frames[0]['rows'][0].rstrip(), 'Tally Guide')
        self.assertEqual(frames[0]['rows'][3].rstrip(), '  1 Install')
        self.assertEqual(frames[1]['rows'][1].rstrip(), 'Install')

    def test_print_dialog(self):
        self.run_script(self.guide, DIALOG_FLOW)

    def test_an_empty_export_name_is_not_found(self):
        self.run_script(self.guide, typed('pfwn') + ['bksp'] * 7 + ['enter', 'end'])

    def test_manual_help_and_menu(self):
        self.run_script(MANUAL, ['f1', 'c: '] + typed('3') + ['pgdn', 'alt-0', 'alt-9', 'end', 'up', 'esc'])

    def test_colour_parameter(self):
        # Parameters split at &, each decoded on its own; the last address has no query, so that
        # the hash changes below are the parameter.
        for param, tail in (('7', '?7'), ('7', '#7'), ('18', '?18'), ('19', '?19'), (['7', '8'], '?7&8'),
                            ('7 8', '?7%208'), (['12', 'x y'], '#12&x%20y'), ('x', '#x')):
            with self.subTest(tail):
                frames, end = self.run_script(self.guide, ['pgdn'] if param in ('7', '18') else [], param, tail)
                if param in ('19', 'x', '7 8'):
                    self.assertNotEqual(end['exit'], 0)
                    self.assertIn('Valid colours 0..18', ''.join(frames[-1]['rows']))
        # A new parameter in the address starts the reader again with it, in its wait or at the end.
        for param, keys in (('3', []), ('5', ['esc']), ('12', ['f1'])):
            with self.subTest(f'hash {param} after {keys}'):
                frames, _ = page_driver.reference(REFERENCE, self.guide, [], param, cwd=self.folder)
                for key in keys:
                    waits = self.browser.status()['waits']
                    self.browser.press(key)
                    self.browser.wait(lambda s, w=waits: s['waits'] > w or s['state'] == 'ended', f'after {key}')
                waits = self.browser.status()['waits']
                self.browser.driver.execute_script(f'location.hash = "{param}";')
                shown = self.browser.wait(lambda s, w=waits: s['state'] == 'key' and s['waits'] > w, 'the new start')
                self.assertSameScreen(frames[0], shown, f'#{param}')

    def test_a_click_on_a_menu_entry_is_its_digit(self):
        frames, _ = page_driver.reference(REFERENCE, self.guide, typed('2'), cwd=self.folder)
        b = self.browser
        first = b.open(self.guide)
        self.assertEqual(first['rows'][3][2], '2')
        self.assertEqual(first['rows'][7][5], '7')
        b.click_cell(6, 8)  # the 7 of "Line 7 of the guide": a digit, no menu entry
        b.click_cell(1, 4)  # the blank before the entry
        b.click_cell(3, 4)  # the entry "2" of the menu
        shown = b.wait(lambda s: s['waits'] > first['waits'], 'the screen after the click')
        self.assertSameScreen(frames[1], shown, 'click')
        self.assertEqual(shown['waits'], first['waits'] + 1, 'only the menu entry typed a key')

    def test_the_wheel_scrolls_by_rows(self):
        frames, _ = page_driver.reference(REFERENCE, self.guide, ['down'] * 3, cwd=self.folder)
        b = self.browser
        first = b.open(self.guide)
        row = b.driver.execute_script("return document.querySelector('#screen .row').getBoundingClientRect().height")
        screen = b.driver.find_element('id', 'screen')
        # The wheel: three rows' height down, in two moves that each leave a part of a row over.
        ActionChains(b.driver).scroll_from_origin(ScrollOrigin.from_element(screen), 0, int(row * 1.6)).perform()
        ActionChains(b.driver).scroll_from_origin(ScrollOrigin.from_element(screen), 0, int(row * 1.6)).perform()
        # Keys typed in one event are taken together, without a screen between: wait for the rows.
        shown = b.wait(lambda s: s['state'] == 'key' and s['rows'] == frames[3]['rows'], 'three Downs from the wheel')
        self.assertSameScreen(frames[3], shown, 'wheel')
    def test_a_swipe_scrolls_by_rows(self):
        """A finger moved up the screen moves the text on, a line per row's height."""
        frames, _ = page_driver.reference(REFERENCE, self.guide, ['down', 'down', 'up'], cwd=self.folder)
        b = self.browser
        b.open(self.guide)
        swipe = """
            const screen = document.getElementById('screen');
            const row = screen.querySelector('.row').getBoundingClientRect().height;
            const touch = (y) => new Touch({identifier: 1, target: screen, clientX: 400, clientY: y});
            const fire = (type, ys) => screen.dispatchEvent(new TouchEvent(type,
                {touches: ys.map(touch), changedTouches: [touch(ys[0] || 0)], bubbles: true, cancelable: true}));
            const from = 300, to = from - arguments[0] * row, step = Math.sign(to - from) * 3;
            fire('touchstart', [from]);
            for (let y = from + step; Math.abs(y - from) <= Math.abs(to - from); y += step) fire('touchmove', [y]);
            fire('touchend', []);"""
        b.driver.execute_script(swipe, 2.5)   # up two and a half rows: two Downs
        b.driver.execute_script(swipe, -1.2)  # down a row and a fifth: one Up
        shown = b.wait(lambda s: s['state'] == 'key' and s['rows'] == frames[3]['rows'], 'the text after the swipes')
        self.assertSameScreen(frames[3], shown, 'swipe')

    def test_an_export_name_a_download_cannot_carry_is_not_found(self):
        """As on a disk without that folder: the dialog says so, and nothing is downloaded."""
        self.run_script(self.guide, typed('pfwn') + typed('NODIR/X.TXT') + ['enter', 'end'])
        b = self.browser
        self.assertIsNone(b.driver.execute_script('return window.tavrin.download'))
        # Names that a terminal writes as typed but a browser would change.
        for name in ('A\\B.TXT', 'WHAT?.TXT', 'A:B', 'TRAILING.', ' LEADING'):
            with self.subTest(name):
                b.open(self.guide)
                for key in typed('pfwn') + typed(name) + ['enter']:
                    b.press(key)
                shown = b.wait(lambda s: s['state'] == 'pause', 'the message')
                self.assertIn('File not found', shown['rows'][24])
                self.assertIsNone(b.driver.execute_script('return window.tavrin.download'))

    def test_a_name_already_downloaded_asks_before_it_is_used_again(self):
        """N keeps what was downloaded, Y downloads it again, as the terminal asks for a file."""
        for leftover in ('AGAIN.TXT',):
            if os.path.exists(os.path.join(self.folder, leftover)):
                os.remove(os.path.join(self.folder, leftover))
        export = typed('pfwn') + typed('AGAIN.TXT') + ['enter']
        frames, _ = self.run_script(self.guide, export + ['pgdn'] + export + typed('n') + export + typed('y') + ['home'])
        self.assertTrue(any('File already exists.  Overwrite' in f['rows'][24] for f in frames))
        self.assertEqual(self.browser.driver.execute_script('return window.tavrin.download.name'), 'AGAIN.TXT')

    def test_real_key_events_in_a_burst_end_on_the_screen_of_every_key(self):
        """Real key events sent without waiting (as a fast typist or a held key gives them) are
        all taken, in order, however few frames the page draws meanwhile."""
        keys = ['down'] * 150 + ['pgdn', 'up', 'up', 'end', 'pgup'] + ['down'] * 40
        frames, _ = page_driver.reference(REFERENCE, self.guide, keys, cwd=self.folder)
        b = self.browser
        b.open(self.guide)
        tools = page_driver.DevTools(b.driver)
        try:
            last = None
            for key in keys:
                for event in page_driver.key_events(key):
                    last = tools.send('Input.dispatchKeyEvent', event)
            tools.wait(last)
        finally:
            tools.close()
        shown = b.wait(lambda s: s['state'] == 'key' and s['rows'] == frames[-1]['rows'], 'the screen after the burst')
        self.assertSameScreen(frames[-1], shown, 'burst')
        self.assertLess(b.driver.execute_script('return window.tavrin.frames'), len(keys), 'a frame for every key')

    def test_a_copy_of_the_screen_drops_trailing_blanks(self):
        frames, _ = page_driver.reference(REFERENCE, self.guide, [], cwd=self.folder)
        self.browser.open(self.guide)
        copied = self.browser.driver.execute_script("""
            const rows = document.querySelectorAll('#screen > .row');
            const range = document.createRange();
            range.setStartBefore(rows[1]);
            range.setEndAfter(rows[7]);
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            const data = new DataTransfer();
            rows[3].firstChild.dispatchEvent(new ClipboardEvent('copy', {clipboardData: data, bubbles: true, cancelable: true}));
            return data.getData('text/plain');""")
        lines = [row.rstrip(' ') for row in frames[0]['rows'][1:8]]
        self.assertEqual(copied.rstrip('\n').split('\n'), lines)

    def test_keys_give_the_terminal_decoders_codes(self):
        tokens = (['up', 'down', 'left', 'right', 'home', 'end', 'pgup', 'pgdn', 'ins', 'del', 'esc', 'enter',
                   'bksp', 'tab', 'shift-tab'] +
                  [f'{m}f{n}' for m in ('', 'shift-', 'ctrl-', 'alt-') for n in range(1, 11)] +
                  ['ctrl-home', 'ctrl-end', 'ctrl-pgup', 'ctrl-pgdn', 'ctrl-left', 'ctrl-right', 'alt-up'] +
                  [f'alt-{c}' for c in '0123456789adz-=]'] + typed('aZ 7}~') + ['c:é', 'c:£', 'c:░'])
        expected = json.loads(subprocess.run([REFERENCE, '--codes', *tokens], capture_output=True, text=True,
                                             timeout=60, check=True).stdout)
        b = self.browser
        b.open(self.guide)
        b.press('f1')  # the help box takes any key and stays in its wait
        for token, code in zip(tokens, expected):
            b.driver.execute_script('window.tavrin.lastKey = null;')
            b.press(token)
            got = b.wait(lambda s: b.driver.execute_script('return window.tavrin.lastKey') is not None
                         or s['state'] == 'ended', f'the code of {token}')
            last = b.driver.execute_script('return window.tavrin.lastKey')
            self.assertEqual(last, code, f'{token}: {last:#06x} instead of {code:#06x}')
            if got['state'] == 'ended' or token == 'esc':
                b.open(self.guide)
                b.press('f1')

    def test_a_desktop_has_no_key_bar_and_its_sizes(self):
        self.browser.open(self.guide)
        shown = self.browser.driver.execute_script("""
            const screen = document.getElementById('screen').getBoundingClientRect();
            return [getComputedStyle(document.getElementById('keys')).display, screen.width, screen.height,
                    document.activeElement.id, document.documentElement.clientWidth,
                    document.documentElement.clientHeight];""")
        self.assertEqual(shown[0], 'none')
        # Whole-pixel cells of the VGA cell's shape, as large as the window takes.
        width, height = shown[4], shown[5]
        cell_w = int(min(width / 80, height / 25 * 9 / 16))
        cell_h = int(min(cell_w * 16 / 9, height / 25))
        self.assertEqual(shown[1:3], [80 * cell_w, 25 * cell_h])
        self.assertEqual(shown[3], 'screen')

    def test_palette(self):
        """The attribute classes show the VGA palette's colours."""
        self.browser.open(self.guide)
        shown = self.browser.driver.execute_script("""
            const span = document.querySelector('#screen > .row:nth-child(3) > span');
            const style = getComputedStyle(span);
            return [span.className, style.color, style.backgroundColor];""")
        classes, colour, background = shown
        fg = int(classes.split()[0][1:], 16)
        bg = int(classes.split()[1][1:], 16)
        self.assertEqual(colour, rgb(VGA[fg]))
        self.assertEqual(background, rgb(VGA[bg]))


class TouchTest(unittest.TestCase):
    """A phone held upright (390 by 844, touch its only pointer), with the DevTools protocol's
    real touch and key events: swipes, the key bar, the text input for the phone's keyboard."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tavrin-web-touch-')
        cls.guide = make_page(cls.folder, 'guide.txt', '--allow', 'file', '--title', 'The guide')
        cls.browser = page_driver.Browser(390, 844, phone=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    assertSameScreen = ScreensTest.assertSameScreen
    run_script = ScreensTest.run_script

    def geometry(self):
        return self.browser.driver.execute_script("""
            const screen = document.getElementById('screen').getBoundingClientRect();
            const row = document.querySelector('#screen .row').getBoundingClientRect().height;
            const span = document.querySelector('#screen > .row:nth-child(8) > span').getBoundingClientRect();
            const keys = document.getElementById('keys').getBoundingClientRect();
            return {top: screen.top, left: screen.left, row, spanX: span.left + 20, spanY: span.top + span.height / 2,
                    keysBottom: keys.bottom};""")

    def test_a_swipe_scrolls_the_same_wherever_it_starts(self):
        """Started on a span of text, which the frames change under the finger, or on the black."""
        frames, _ = page_driver.reference(REFERENCE, self.guide, ['down', 'down', 'down'], cwd=self.folder)
        b = self.browser
        for where in ('text', 'black'):
            with self.subTest(where):
                first = b.open(self.guide)
                g = self.geometry()
                x, y = (g['spanX'], g['spanY']) if where == 'text' else (200, g['keysBottom'] + 30)
                self.assertGreater(y, 0)
                self.assertEqual(b.driver.execute_script(
                    'const e = document.elementFromPoint(arguments[0], arguments[1]); return e.tagName;', x, y),
                    'SPAN' if where == 'text' else 'BODY')
                # Up three and a half rows, slowly, held still before the finger is lifted: three Downs.
                b.swipe(x, y, -3.5 * g['row'], step=3, hold_s=0.3)
                shown = b.wait(lambda s, w=first['waits']: s['state'] == 'key' and s['waits'] >= w + 1 and
                               s['rows'] == frames[3]['rows'], f'three Downs from a swipe on the {where}')
                self.assertSameScreen(frames[3], shown, where)

    def test_a_swipe_let_go_while_moving_goes_on(self):
        frames, _ = page_driver.reference(REFERENCE, self.guide, ['down'] * 60, cwd=self.folder)
        b = self.browser
        b.open(self.guide)
        g = self.geometry()
        # Up eight rows at a row a frame, let go while moving.
        b.swipe(200, g['spanY'] + 200, -8 * g['row'], step=g['row'])
        # The fling slows to a stop: the rows stay as they are for half a second.
        shown, since = b.status(), time.monotonic()
        while time.monotonic() - since < 0.5:
            time.sleep(0.05)
            now = b.status()
            if now['rows'] != shown['rows']:
                shown, since = now, time.monotonic()
        moved = [i for i, f in enumerate(frames) if f['rows'] == shown['rows']]
        self.assertTrue(moved, 'the text stopped on a line of its own')
        self.assertGreater(moved[0], 8, 'eight rows of swipe went on past eight lines')

    def test_the_page_is_read_by_touch_alone(self):
        """The key bar and the text input take the manual from its first page to a search hit,
        the menu, help and the print dialog, to the end and the start again."""
        b = self.browser
        b.open(MANUAL)
        sizes = b.driver.execute_script("""
            const view = document.getElementById('view'), screen = document.getElementById('screen');
            return {font: parseFloat(getComputedStyle(screen).fontSize), pans: view.scrollWidth > view.clientWidth,
                    keys: [...document.querySelectorAll('#keys button')].filter((k) => k.offsetParent !== null)
                            .map((k) => k.textContent),
                    viewport: document.querySelector('meta[name=viewport]').content};""")
        self.assertGreaterEqual(sizes['font'], 12, 'text readable on a phone')
        self.assertTrue(sizes['pans'], 'the screen pans sideways')
        self.assertEqual(sizes['keys'], ['Find', 'Repeat', 'Print', 'Help', 'Home', 'PgUp', 'PgDn', 'End', 'Menu',
                                         'Esc'])
        self.assertNotIn('user-scalable', sizes['viewport'], 'pinch zoom is the browser\'s')
        self.assertNotIn('maximum-scale', sizes['viewport'])
        bar = {'c:f': 'find', 'c:p': 'print', 'f1': 'help', 'pgdn': 'pgdn', 'pgup': 'pgup', 'end': 'end',
               'home': 'home', 'alt-0': 'menu', 'esc': 'esc', 'enter': 'enter', 'bksp': 'bksp', 'left': 'left',
               'c:r': 'repeat'}

        def press(step, key):
            editing = b.driver.execute_script("return document.getElementById('keys').classList.contains('editing')")
            if key.startswith('c:') and editing:  # a letter from the phone's keyboard, into the text input
                self.assertEqual(b.driver.execute_script('return document.activeElement.id'), 'typing')
                b.driver.execute_cdp_cmd('Input.insertText', {'text': key[2:]})
            else:
                b.tap(*b.center_of(f'#keys button[data-key="{bar[key]}"]'))

        keys = (['pgdn', 'end', 'home'] + ['c:f'] + typed('expoet') + ['bksp', 'bksp'] + typed('rt') + ['enter', 'c:r'] +
                ['alt-0', 'f1', 'esc', 'c:p', 'esc', 'esc'])
        frames, _ = self.run_script(MANUAL, keys, press=press)
        self.assertTrue(any('export' in ''.join(f['rows'][1:24]).lower() for f in frames))
        self.assertEqual(b.status()['state'], 'ended')
        again = b.driver.execute_script("""
            const again = document.getElementById('again'), box = again.getBoundingClientRect();
            return [getComputedStyle(again).display, box.left, box.right, again.scrollWidth <= again.clientWidth,
                    document.getElementById('keys').classList.contains('editing'), document.activeElement.id];""")
        self.assertNotEqual(again[0], 'none')
        self.assertGreaterEqual(again[1], 0, 'the line after the end lies in the window')
        self.assertLessEqual(again[2], 390)
        self.assertTrue(again[3], 'the whole line shows')
        self.assertFalse(again[4], 'the cursor the end leaves is no line to edit')
        self.assertNotEqual(again[5], 'typing')
        # A tap opens the document again.
        waits = b.status()['waits']
        g = self.geometry()
        b.tap(200, g['top'] + 5 * g['row'])
        shown = b.wait(lambda s: s['state'] == 'key' and s['waits'] > waits, 'the first page again')
        self.assertSameScreen(frames[0], shown, 'again')

    def test_the_print_dialog_is_answered_by_touch(self):
        """A tap on the command line brings up the phone's keyboard for the question asked
        there, with the line's start in view: the print dialog's letters are typed into it."""
        b = self.browser

        def press(step, key):
            if key == 'c:p':
                b.tap(*b.center_of('#keys button[data-key="print"]'))
                return
            if key == 'esc':
                b.tap(*b.center_of('#keys button[data-key="esc"]'))
                return
            b.driver.execute_script("document.getElementById('view').scrollLeft = 200; document.activeElement.blur();")
            g = self.geometry()
            b.tap(20, g['top'] + 24 * g['row'] + g['row'] // 2)
            state = b.driver.execute_script(
                "return [document.activeElement.id, document.getElementById('view').scrollLeft];")
            self.assertEqual(state, ['typing', 0], 'the keyboard is up and the question\'s start in view')
            b.driver.execute_cdp_cmd('Input.insertText', {'text': key[2:]})

        self.run_script(MANUAL, ['c:p', 'c:f', 'c:s', 'c:n', 'esc', 'esc'], press=press)

    def test_a_tap_on_a_menu_digit_follows_it(self):
        frames, _ = page_driver.reference(REFERENCE, self.guide, typed('2'), cwd=self.folder)
        b = self.browser
        first = b.open(self.guide)
        self.assertEqual(first['rows'][3][2], '2')
        cell = b.driver.execute_script("""
            const box = document.getElementById('screen').getBoundingClientRect();
            return [box.left + 2.5 * box.width / 80, box.top + 3.5 * box.height / 25];""")
        b.tap(*cell)
        shown = b.wait(lambda s: s['waits'] > first['waits'], 'the screen after the tap')
        self.assertSameScreen(frames[1], shown, 'tap')

    def test_letters_composed_on_the_phones_keyboard_arrive_once(self):
        """A word composed (as a phone's keyboard suggests it) and committed, then letters."""
        keys = ['c:f'] + typed('needle') + ['enter']
        frames, _ = page_driver.reference(REFERENCE, self.guide, keys, cwd=self.folder)
        b = self.browser
        first = b.open(self.guide)
        b.tap(*b.center_of('#keys button[data-key="find"]'))
        b.wait(lambda s: s['waits'] > first['waits'], 'the Find field')
        self.assertEqual(b.driver.execute_script('return document.activeElement.id'), 'typing')
        waits = b.status()['waits']
        for text in ('n', 'ne', 'nee'):
            b.driver.execute_cdp_cmd('Input.imeSetComposition', {'text': text, 'selectionStart': len(text),
                                                                  'selectionEnd': len(text)})
        time.sleep(0.2)
        self.assertEqual(b.status()['waits'], waits, 'nothing typed while composing')
        b.driver.execute_cdp_cmd('Input.insertText', {'text': 'need'})
        b.driver.execute_cdp_cmd('Input.insertText', {'text': 'le'})
        b.wait(lambda s: 'needle' in s['rows'][24], 'the word in the Find field')
        waits = b.status()['waits']
        b.tap(*b.center_of('#keys button[data-key="enter"]'))
        shown = b.wait(lambda s, w=waits: s['waits'] > w and s['state'] == 'key', 'the hit')
        self.assertSameScreen(frames[-1], shown, 'the hit')

    def test_the_screen_pans_to_a_search_hit_beyond_the_window(self):
        b = self.browser
        b.open(MANUAL)
        keys = ['c:f'] + typed('summary') + ['enter']
        frames, _ = page_driver.reference(REFERENCE, MANUAL, keys, cwd=self.folder)
        for key in keys:
            waits = b.status()['waits']
            if key == 'enter' or key == 'c:f':
                b.tap(*b.center_of(f'#keys button[data-key="{"find" if key == "c:f" else "enter"}"]'))
            else:
                b.driver.execute_cdp_cmd('Input.insertText', {'text': key[2:]})
            shown = b.wait(lambda s, w=waits: s['waits'] > w and s['state'] == 'key', f'the screen after {key}')
        self.assertSameScreen(frames[-1], shown, 'the hit')
        row = next(r for r in range(1, 24) if 'summary' in shown['rows'][r])
        column = shown['rows'][row].index('summary')
        view = b.driver.execute_script("""
            const view = document.getElementById('view');
            return [view.scrollLeft, view.clientWidth, document.getElementById('screen').getBoundingClientRect().width / 80];""")
        left, width, cell = view
        self.assertGreater(column * cell, width, 'the hit lies beyond the window unpanned')
        self.assertLessEqual(left, column * cell)
        self.assertLessEqual((column + 7) * cell, left + width, 'the whole word shows')

    def test_the_help_box_is_panned_into_view_and_back(self):
        """Help opens a box wider than the columns in the window: from wherever the screen was
        panned, it pans to the box, and back to where it was when the box closes. Upright at
        390 pixels the box's 50 columns are a little wider than the window: it is centred, its
        text whole; at 412 (a larger phone) the whole box shows."""
        keys = ['f1', 'pgdn']
        frames, _ = page_driver.reference(REFERENCE, MANUAL, keys, cwd=self.folder)
        help_screen = frames[1]
        # The box: the run of cells in its own colour across its middle row; its text: the
        # columns of the box that hold a character on any row.
        colour = [help_screen['attrs'][12][2 * c:2 * c + 2] for c in range(80)]
        box = [c for c in range(80) if colour[c] == colour[40]]
        left, right = box[0], box[-1]
        self.assertEqual(box, list(range(left, right + 1)), 'one run of cells')
        rows = [r for r in range(25) if all(help_screen['attrs'][r][2 * c:2 * c + 2] == colour[40] for c in (left, right))]
        written = [c for c in box if any(help_screen['rows'][r][c] != ' ' for r in rows)]
        b = self.browser
        try:
            for phone, start in [(390, 'left end'), (390, 'right end'), (390, 'between'), (412, 'left end'),
                                 (412, 'right end')]:
                with self.subTest(f'{phone} pixels wide, panned to the {start}'):
                    b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                        'width': phone, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})
                    b.open(MANUAL)
                    b.driver.execute_script(
                        "const view = document.getElementById('view');"
                        "view.scrollLeft = {'left end': 0, 'right end': view.scrollWidth, 'between': 150}[arguments[0]];",
                        start)
                    before, width, cell = b.driver.execute_script("""
                        const view = document.getElementById('view');
                        return [view.scrollLeft, view.clientWidth,
                                document.getElementById('screen').getBoundingClientRect().width / 80];""")
                    fits = (right + 1 - left) * cell <= width
                    self.assertEqual(fits, phone > 390, 'the box fits the window')
                    for step, key in enumerate(keys, 1):
                        waits = b.status()['waits']
                        b.tap(*b.center_of(f'#keys button[data-key="{"help" if key == "f1" else key}"]'))
                        shown = b.wait(lambda s, w=waits: s['waits'] > w and s['state'] == 'key',
                                       f'the screen after {key}')
                        self.assertSameScreen(frames[step], shown, step)
                        pan = b.driver.execute_script("return document.getElementById('view').scrollLeft")
                        if key != 'f1':
                            self.assertEqual(pan, before, 'the pan back where it was')
                            continue
                        seen = lambda c: min((c + 1) * cell, pan + width) - max(c * cell, pan)  # noqa: E731
                        for c in (written[0], written[-1]) + ((left, right) if fits else ()):
                            self.assertAlmostEqual(seen(c), cell, delta=0.01, msg=f'column {c + 1} whole in view')
                        if not fits:
                            self.assertGreaterEqual(seen(left), cell / 2, 'the box\'s left column in view')
                            self.assertGreaterEqual(seen(right), cell / 2, 'the box\'s right column in view')
                            self.assertAlmostEqual(seen(left), seen(right), delta=1.5, msg='the box centred')
        finally:
            b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})

    def test_a_landscape_phone_fills_the_width(self):
        b = self.browser
        try:
            b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 844, 'height': 390, 'deviceScaleFactor': 3, 'mobile': True})
            b.open(self.guide)
            box = b.driver.execute_script("""
                const screen = document.getElementById('screen').getBoundingClientRect();
                const keys = document.getElementById('keys').getBoundingClientRect();
                return [screen.width, screen.bottom, keys.top, keys.bottom];""")
            self.assertAlmostEqual(box[0], 844, delta=1)
            self.assertLessEqual(box[1], box[2] + 0.5, 'the key bar below the screen')
            self.assertLessEqual(box[3], 390.5, 'all of it in the window')
        finally:
            b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})


def printed_pages(stream):
    """The pages of a printer stream as runs of (styles, text): the oracle for the page's print view."""
    pages, runs = [], []
    bold = under = italic = False
    i = 0

    def add(text):
        styles = ' '.join(n for n, on in (('b', bold), ('u', under), ('i', italic)) if on)
        if runs and runs[-1][0] == styles:
            runs[-1] = (styles, runs[-1][1] + text)
        else:
            runs.append((styles, text))

    while i < len(stream):
        b = stream[i]
        if b == 27:
            c = chr(stream[i + 1])
            i += 2
            if c in 'EF':
                bold = c == 'E'
            elif c in '45':
                italic = c == '4'
            elif c == '-':
                under = stream[i] & 1 == 1
                i += 1
            elif c == 'C':
                i += 1
            continue
        if b == 12:
            pages.append(runs)
            runs = []
        elif b == 10:
            add('\n')
        elif b != 13:
            add(bytes([b]).decode('cp437'))  # the fixture's text bytes are all 20h and above
        i += 1
    if runs or not pages:
        pages.append(runs)
    return pages


class PrintTest(unittest.TestCase):
    """The printer's run becomes the print dialog's pages, as the run makes them."""

    def test_pages_styles_and_page_length(self):
        folder = tempfile.mkdtemp(prefix='tavrin-web-print-')
        self.addCleanup(shutil.rmtree, folder, True)
        page = make_page(folder, 'guide.txt', '--allow', 'printer')
        for length, whole, keys in ((66, True, typed('ppw') + ['enter'] + typed('ny')),
                                    (20, True, typed('ppw') + ['bksp', 'bksp'] + typed('20') + ['enter'] + typed('ny')),
                                    (66, False, ['pgdn'] + typed('pps') + ['enter'] + typed('ny'))):
            with self.subTest(keys=' '.join(keys)):
                _, end = page_driver.reference(REFERENCE, page, keys + ['esc'], cwd=folder)
                expected = printed_pages(bytes.fromhex(end['printer']))
                with page_driver.Browser() as b:
                    b.open(page)
                    b.driver.execute_script('window.print = () => { window.tavrin.dialogs = (window.tavrin.dialogs || 0) + 1; };')
                    for key in keys:
                        waits = b.status()['waits']
                        b.press(key)
                        b.wait(lambda s, w=waits: s['waits'] > w, f'screen after {key}')
                    b.wait(lambda s: b.driver.execute_script('return window.tavrin.dialogs === 1'), 'the print dialog')
                    shown = b.driver.execute_script("""
                        return [[...document.querySelectorAll('#print-pages > .page')].map(
                                   (p) => [...p.children].map((s) => [s.className, s.textContent])),
                                window.tavrin.printed.pageLength,
                                document.getElementById('print-pages').style.getPropertyValue('--print-line')];""")
                    pages, page_length, line = shown
                    self.assertEqual(len(pages), len(expected))
                    for n, (got, want) in enumerate(zip(pages, expected), 1):
                        self.assertEqual([tuple(r) for r in got], want, f'page {n}')
                        self.assertTrue(''.join(t for _, t in want).lstrip('\n').strip().startswith(f'{n}.'),
                                        f'page {n} is numbered')
                    self.assertEqual(page_length, length)
                    self.assertIn(f'/ {length})', line)
                    if whole:
                        self.assertIn(('b', 'Bold'), [tuple(r) for r in pages[0]])
                        self.assertIn(('u', 'underlined'), [tuple(r) for r in pages[0]])
                    # Printed on A4, each of the run's pages is a sheet of its own, its number first.
                    pdf = base64.b64decode(b.driver.execute_cdp_cmd(
                        'Page.printToPDF', {'paperWidth': 8.27, 'paperHeight': 11.69})['data'])
                    sheets = subprocess.run(['pdftotext', '-layout', '-', '-'], input=pdf, capture_output=True,
                                            timeout=60, check=True).stdout.decode('utf-8').split('\f')
                    for n in range(1, len(pages) + 1):
                        self.assertEqual(sheets[n - 1].split()[0], f'{n}.', f'sheet {n}')


class ExportTest(unittest.TestCase):
    """The export downloads the very bytes that the test host's export writes."""

    def test_export_download(self):
        folder = tempfile.mkdtemp(prefix='tavrin-web-export-')
        self.addCleanup(shutil.rmtree, folder, True)
        for name, keys in (('WHOLE.TXT', typed('pfwn') + typed('WHOLE.TXT') + ['enter']),
                           ('STYLES.TXT', typed('pfwy') + typed('STYLES.TXT') + ['enter']),
                           ('SCREEN.TXT', ['pgdn'] + typed('pfsn') + typed('SCREEN.TXT') + ['enter'])):
            with self.subTest(name):
                page = make_page(folder, 'guide.txt', '--allow', 'file')
                page_driver.reference(REFERENCE, page, keys + ['esc'], cwd=folder)
                with open(os.path.join(folder, name), 'rb') as f:
                    expected = f.read()
                self.assertGreater(len(expected), 100)
                with page_driver.Browser() as b:
                    b.open(page)
                    for key in keys:
                        waits = b.status()['waits']
                        b.press(key)
                        b.wait(lambda s, w=waits: s['waits'] > w, f'screen after {key}')
                    path = os.path.join(b.downloads, name)
                    deadline = time.monotonic() + page_driver.WAIT_S
                    while not os.path.exists(path) and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertTrue(os.path.exists(path), f'no download named {name}: {os.listdir(b.downloads)}')
                    time.sleep(0.2)  # the download is written whole before it is renamed into place
                    with open(path, 'rb') as f:
                        self.assertEqual(f.read(), expected)


class MadePageTest(unittest.TestCase):
    """Pages that tavrin makes: their document comes back, and shows only as text."""

    def test_extract_gives_the_document_back(self):
        folder = tempfile.mkdtemp(prefix='tavrin-web-made-')
        self.addCleanup(shutil.rmtree, folder, True)
        options = ['--allow', 'printer', '--margin', '2', '--title', 'A guide', '--colors', '1F,70,4E']
        page = make_page(folder, 'guide.txt', *options)
        reader = os.path.join(folder, 'guide-reader')
        subprocess.run([TAVRIN, 'make', os.path.join(FIXTURES, 'guide.txt'), '-o', reader, *options],
                       check=True, timeout=60)
        for flag in ([], ['--raw'], ['--options']):
            with self.subTest(flag):
                from_page = subprocess.run([TAVRIN, 'extract', page, *flag], capture_output=True, timeout=60)
                from_reader = subprocess.run([TAVRIN, 'extract', reader, *flag], capture_output=True, timeout=60)
                self.assertEqual(from_page.returncode, 0, from_page.stderr)
                self.assertEqual(from_page.stdout, from_reader.stdout)
        # The page made from the page: the same bytes as the page made from the viewer.
        again = os.path.join(folder, 'again.html')
        subprocess.run([TAVRIN, 'make', '--viewer', page, os.path.join(FIXTURES, 'guide.txt'), '-o', again,
                        *options], check=True, timeout=60)
        with open(page, 'rb') as a, open(again, 'rb') as b:
            self.assertEqual(a.read(), b.read())

    def test_the_page_opens_from_a_web_server(self):
        """Served over HTTP (here by a server of the test's own on the loopback) as from the disk."""
        folder = tempfile.mkdtemp(prefix='tavrin-web-served-')
        self.addCleanup(shutil.rmtree, folder, True)
        page = make_page(folder, 'guide.txt', '--title', 'Served')
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=folder)
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            with page_driver.Browser() as b:
                b.driver.get(f'http://127.0.0.1:{server.server_port}/{os.path.basename(page)}#7')
                shown = b.wait(lambda s: s['state'] == 'key', 'the first screen over HTTP')
                frames, _ = page_driver.reference(REFERENCE, page, [], '7', cwd=folder)
                self.assertEqual(shown['rows'], frames[0]['rows'])
                self.assertEqual(shown['attrs'], frames[0]['attrs'])
        finally:
            server.shutdown()
            server.server_close()
            thread.join(timeout=10)

    def test_a_page_cut_short_says_so(self):
        """A broken download or save: the screen says that the reader is incomplete, or that its
        script did not run (also with scripts off)."""
        folder = tempfile.mkdtemp(prefix='tavrin-web-cut-')
        self.addCleanup(shutil.rmtree, folder, True)
        page = make_page(folder, 'guide.txt', '--title', 'Cut')
        with open(page, 'rb') as f:
            whole = f.read()
        block_at = whole.index(b'id="tavrin-block">')
        cuts = {'half': whole[:len(whole) // 2], 'in the block element': whole[:block_at + 5000],
                'a twentieth': whole[:len(whole) // 20], 'the last bytes': whole[:-40]}
        with page_driver.Browser() as b:
            for name, cut in cuts.items():
                with self.subTest(name):
                    path = os.path.join(folder, 'cut.html')
                    with open(path, 'wb') as f:
                        f.write(cut)
                    b.driver.get('file://' + path)
                    time.sleep(0.3)
                    text = b.driver.execute_script("return document.getElementById('screen').textContent")
                    self.assertIn('incomplete, or its script did not run', text)
            b.driver.execute_cdp_cmd('Emulation.setScriptExecutionDisabled', {'value': True})
            b.driver.get('file://' + page)
            text = b.driver.execute_script("return document.getElementById('screen').textContent")
            self.assertIn('incomplete, or its script did not run', text)

    def test_the_page_and_extract_read_the_block_element_by_one_rule(self):
        """Text outside the element's encoding, or a trailer whose text takes a byte of the block:
        the page does not start its document, and tavrin extract refuses the page."""
        folder = tempfile.mkdtemp(prefix='tavrin-web-rule-')
        self.addCleanup(shutil.rmtree, folder, True)
        small = make_page(folder, 'guide.txt', '--title', 'Rule')
        body = ''.join(f'Line {n} of the larger page\n' for n in range(1, 3000))
        larger = make_page(folder, 'larger.txt', '--title', 'Larger', text=body)
        with open(small, encoding='ascii') as f:
            page = f.read()
        at = page.index('id="tavrin-block">') + len('id="tavrin-block">') + 200  # within the block's text
        broken = {'a letter that is no hex digit': page[:at] + '%G1' + page[at + 3:],
                  'a lower-case hex digit': page[:at] + '%0d' + page[at + 3:],
                  'a raw ampersand': page[:at] + '&' + page[at + 1:]}
        with open(larger, encoding='ascii') as f:
            page = f.read()
        start = page.index('id="tavrin-block">') + len('id="tavrin-block">')
        end = page.index('</script>', start)
        element = bytearray(re.sub(r'%([0-9A-F]{2})', lambda m: chr(int(m.group(1), 16)), page[start:end]), 'latin-1')
        length, offset = (int.from_bytes(element[i:i + 4], 'little') for i in (-16, -12))
        self.assertEqual((offset, len(element)), (20100, 20100 + length + 16))
        # The text said to start a byte early, on the block's last byte: one longer, to the same end.
        element[-16:-8] = (length + 1).to_bytes(4, 'little') + (offset - 1).to_bytes(4, 'little')
        safe = lambda c: 0x20 <= c <= 0x7E and chr(c) not in '%<>&'  # noqa: E731
        broken['a trailer offset inside the block'] = (
            page[:start] + ''.join(chr(c) if safe(c) else f'%{c:02X}' for c in element) + page[end:])
        with page_driver.Browser() as b:
            for name, text in broken.items():
                with self.subTest(name):
                    path = os.path.join(folder, 'broken.html')
                    with open(path, 'w', encoding='ascii') as f:
                        f.write(text)
                    extracted = subprocess.run([TAVRIN, 'extract', path], capture_output=True, timeout=60)
                    self.assertEqual(extracted.returncode, 1, extracted.stderr)
                    self.assertIn(b'document block', extracted.stderr)
                    b.driver.get('file://' + path)
                    deadline = time.monotonic() + page_driver.WAIT_S
                    while time.monotonic() < deadline:
                        state = b.driver.execute_script('return window.tavrin.state')
                        if state in ('failed', 'key', 'ended'):
                            break
                        time.sleep(0.02)
                    if name == 'a trailer offset inside the block':
                        # The reader starts with its notice of a missing document, not the text.
                        shown = b.status()
                        self.assertIn(shown['state'], ('key', 'ended'))
                        self.assertNotIn('Line 1 of the larger page', ''.join(shown['rows']))
                    else:
                        self.assertEqual(state, 'failed')
                        self.assertIn('outside its encoding', b.driver.execute_script('return window.tavrin.error'))

    def test_document_text_never_becomes_markup(self):
        folder = tempfile.mkdtemp(prefix='tavrin-web-hostile-')
        self.addCleanup(shutil.rmtree, folder, True)
        lines = ['<script>window.tavrinOwned = 1</script> & &amp; &lt;b&gt;',
                 '<img src=x onerror="window.tavrinOwned = 2"> "double" \'single\' `back`',
                 '</div></span><b>not bold</b> <!-- not a comment --> ]]> %05ZZZZZ %']
        page = make_page(folder, 'hostile.txt', '--title', '<img src=y onerror="window.tavrinOwned=3">&"\'',
                         '--literal', text='\n'.join(lines) + '\n')
        with page_driver.Browser() as b:
            shown = b.open(page)
            for i, line in enumerate(lines):
                self.assertEqual(shown['rows'][1 + i], line.ljust(80), f'row {2 + i}')
            self.assertIn('<img src=y onerror="window.tavrinOwned=3">&"\'', shown['rows'][0])
            result = b.driver.execute_script("""
                const made = '#screen img, #screen script, #screen b, #screen div div, #screen span span';
                return [window.tavrinOwned === undefined, document.querySelectorAll(made).length, document.title];""")
            self.assertEqual(result[0], True, 'a script of the document ran')
            self.assertEqual(result[1], 0, 'the document made elements')
            self.assertEqual(result[2], '<img src=y onerror="window.tavrinOwned=3">&"\'')
        extracted = subprocess.run([TAVRIN, 'extract', page], capture_output=True, timeout=60).stdout
        self.assertEqual(extracted.decode('utf-8'), '\n'.join(lines) + '\n')


def main():
    global TAVRIN, REFERENCE, MANUAL, FIXTURES
    TAVRIN, REFERENCE, MANUAL, FIXTURES = (os.path.abspath(a) for a in sys.argv[1:5])
    missing = page_driver.chromium_missing()
    if missing:
        print(f'SKIPPED: {missing}', file=sys.stderr)
        sys.exit(SKIP_CODE)
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)


if __name__ == '__main__':
    main()
