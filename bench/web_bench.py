"""Figures of the reader as a web page, in headless Chromium (`make bench-web`):

  web_bench.py PAGE.html [SHOTS_DIR [TAVRIN]]

- the page's weight in bytes (gzip not counted);
- load to the first screen: from the start of navigation to the first screen drawn (median
  of several fresh loads);
- a key to its frame: a Down (or Up) sent as a real key event (the DevTools protocol's
  Input.dispatchKeyEvent, as a keyboard gives it), from its keydown to the screen's rows
  changed in the page and to the animation frame that paints them (median and 90th percentile);
- 1000 real Downs in a burst (keydown and keyup each, sent without waiting for one another, so
  that they arrive as fast as the browser takes them, one task per event), from the first
  keydown to the animation frame after the final screen; on PAGE.html and, with TAVRIN, on a
  page of a 1 MiB text that it makes; the final screen is checked against the queued case's;
- 1000 Downs queued at once in one script task, to the animation frame after the final screen.
With SHOTS_DIR, screenshots go there: 1280x800 (a desktop), 390x844 (a phone held upright,
with touch: the key bar) and 844x390 (held across), the phone's also in the find dialog; and
one from Firefox's own headless screenshot at 1280x800.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import page_driver  # noqa: E402

FIREFOX = '/usr/bin/firefox-esr'
RUNS = 5

# Times each real keydown to the rows changed and to the frame after, for the key the driver
# sends next; the driver waits for the frame before sending another.
WATCH_KEY = r"""
const screen = document.getElementById('screen');
const watch = window.tavrinWatch = {t0: 0, shown: [], painted: []};
new MutationObserver(() => {
  if (watch.t0 === 0 || watch.shown.length > watch.painted.length) return;
  const start = watch.t0;
  watch.shown.push(performance.now() - start);
  requestAnimationFrame(() => { watch.painted.push(performance.now() - start); watch.t0 = 0; });
}).observe(screen, {childList: true, subtree: true, characterData: true, attributes: true});
window.addEventListener('keydown', () => { watch.t0 = performance.now(); }, true);
"""

# Counts the real keydowns of a burst: from the first, to the frame after the screen of the
# last one is drawn (the program has waited again since the last keydown).
WATCH_BURST = r"""
const count = arguments[0];
const burst = window.tavrinBurst = {keys: 0, t0: 0, waits: 0, ms: null, frames: 0, rows: null};
window.addEventListener('keydown', () => {
  if (++burst.keys === 1) { burst.t0 = performance.now(); burst.frames = window.tavrin.frames; }
  if (burst.keys === count) {
    burst.waits = window.tavrin.waits;
    const check = () => {
      if (window.tavrin.waits > burst.waits && window.tavrin.state === 'key') {
        requestAnimationFrame(() => {
          burst.ms = performance.now() - burst.t0;
          burst.frames = window.tavrin.frames - burst.frames;
          burst.rows = [...document.querySelectorAll('#screen > .row')].map((r) => r.textContent);
        });
      } else {
        requestAnimationFrame(check);
      }
    };
    requestAnimationFrame(check);
  }
}, true);
"""

QUEUED = r"""
const done = arguments[arguments.length - 1];
const count = arguments[0];
const waits = window.tavrin.waits;
const t0 = performance.now();
for (let i = 0; i < count; ++i)
  document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowDown', code: 'ArrowDown', bubbles: true, cancelable: true}));
function check() {
  if (window.tavrin.waits > waits && window.tavrin.state === 'key') {
    requestAnimationFrame(() => done([performance.now() - t0, window.tavrin.frames,
      [...document.querySelectorAll('#screen > .row')].map((r) => r.textContent)]));
  } else {
    setTimeout(check, 0);
  }
}
check();
"""


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def key_to_frame(b):
    b.driver.execute_script(WATCH_KEY)
    for count, key in ((100, 'down'), (100, 'up'), (50, 'down')):  # each one moves the text
        for _ in range(count):
            before = b.driver.execute_script('return window.tavrinWatch.painted.length')
            for event in page_driver.key_events(key):
                b.driver.execute_cdp_cmd('Input.dispatchKeyEvent', event)
            b.wait(lambda s, n=before: b.driver.execute_script('return window.tavrinWatch.painted.length') > n,
                   'the frame of a key')
    return b.driver.execute_script('return [window.tavrinWatch.shown, window.tavrinWatch.painted]')


def send_downs(b, count):
    """`count` real Downs sent through the DevTools socket without waiting for each answer."""
    tools = page_driver.DevTools(b.driver)
    try:
        last = None
        for _ in range(count):
            for event in page_driver.key_events('down'):
                last = tools.send('Input.dispatchKeyEvent', event)
        tools.wait(last)
    finally:
        tools.close()


def burst(b, page, count):
    """1000 real Downs: the milliseconds to the final frame, the frames drawn, the final rows."""
    b.open(page)
    b.driver.execute_script(WATCH_BURST, count)
    send_downs(b, count)
    b.wait(lambda s: b.driver.execute_script('return window.tavrinBurst.ms !== null'), 'the burst')
    return b.driver.execute_script('const r = window.tavrinBurst; return [r.ms, r.frames, r.rows];')


def queued(b, page, count):
    b.open(page)
    return b.driver.execute_async_script(QUEUED, count)


# A page that only counts its keydowns: what the browser's own input path costs a burst.
BLANK = """<!DOCTYPE html><html><body><div id="screen"></div><script>
window.tavrin = {waits: 0, state: 'key', frames: 0};
document.addEventListener('keydown', (e) => { e.preventDefault(); ++window.tavrin.waits; });
</script></body></html>
"""


def blank_burst(b, folder, count):
    page = os.path.join(folder, 'blank.html')
    with open(page, 'w', encoding='ascii') as f:
        f.write(BLANK)
    b.driver.get('file://' + page)
    b.driver.execute_script(WATCH_BURST, count)
    send_downs(b, count)
    b.wait(lambda s: b.driver.execute_script('return window.tavrinBurst.ms !== null'), 'the blank burst')
    return b.driver.execute_script('return window.tavrinBurst.ms')


def large_page(tavrin, folder):
    """A page of a text of about 1 MiB (the larger form's limit), made by tavrin."""
    source = os.path.join(folder, 'large.txt')
    with open(source, 'w', encoding='ascii') as f:
        n = 0
        while f.tell() < 1000000:
            n += 1
            f.write(f'Line {n} of a text of a mebibyte, the most that a reader holds.\n')
    page = os.path.join(folder, 'large.html')
    subprocess.run([tavrin, 'make', '--target', 'web', source, '-o', page], check=True, capture_output=True,
                   timeout=120)
    return page


def report_bursts(b, name, page):
    real = [burst(b, page, 1000) for _ in range(RUNS)]
    ms = [r[0] for r in real]
    at_once = [queued(b, page, 1000) for _ in range(RUNS)]
    same = all(r[2] == at_once[0][2] for r in real)
    print(f'{name}: 1000 real Downs to the final frame: median {statistics.median(ms):.1f} ms, '
          f'worst {max(ms):.1f} ms of {RUNS} runs, {real[0][1]} screens drawn, final screen '
          f'{"as" if same else "NOT as"} with the Downs queued (goal under 100 ms)')
    q = [r[0] for r in at_once]
    print(f'{name}: 1000 Downs queued at once to the final frame: median {statistics.median(q):.1f} ms, '
          f'worst {max(q):.1f} ms of {RUNS} runs')


def screenshots(b, page, shots):
    os.makedirs(shots, exist_ok=True)
    for width, height, scale, touch, name, keys in (
            (1280, 800, 1, False, 'web-1280x800.png', []),
            (390, 844, 3, True, 'web-390x844.png', []),
            (390, 844, 3, True, 'web-390x844-find.png', ['c:f']),
            (844, 390, 3, True, 'web-844x390.png', [])):
        b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': touch})
        b.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': touch, 'maxTouchPoints': 5})
        b.open(page)
        for key in keys:
            waits = b.status()['waits']
            for event in page_driver.key_events(key):
                b.driver.execute_cdp_cmd('Input.dispatchKeyEvent', event)
            b.wait(lambda s, w=waits: s['waits'] > w, f'the screen after {key}')
        b.driver.save_screenshot(os.path.join(shots, name))
        print(f'screenshot: {os.path.join(shots, name)}')


def main():
    page = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    tavrin = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    missing = page_driver.chromium_missing()
    if missing:
        sys.exit(f'web_bench: {missing}')
    print(f'load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors')
    weight = os.path.getsize(page)
    print(f'page weight: {weight} bytes ({weight / 1024:.1f} KiB; goal at most 128 KiB)')
    folder = tempfile.mkdtemp(prefix='tavrin-bench-web-')
    try:
        with page_driver.Browser() as b:
            loads = []
            for _ in range(9):
                b.open(page)
                loads.append(b.driver.execute_script('return window.tavrin.firstScreenMs'))
            print(f'load to first screen: median {statistics.median(loads):.1f} ms, '
                  f'worst {max(loads):.1f} ms of {len(loads)} loads (goal under 50 ms)')
            b.open(page)
            shown, painted = key_to_frame(b)
            print(f'a real key to its screen in the page (keydown to the rows changed): median '
                  f'{statistics.median(shown):.2f} ms, 90th percentile {percentile(shown, 90):.2f} ms of {len(shown)} '
                  f'keys (goal under 4 ms)')
            print(f'a real key to the animation frame that paints it: median {statistics.median(painted):.2f} ms, '
                  f'90th percentile {percentile(painted, 90):.2f} ms (goal under 16.7 ms, one frame at 60 Hz)')
            floor = [blank_burst(b, folder, 1000) for _ in range(RUNS)]
            print(f'the browser alone: 1000 real Downs to a page that only counts them: median '
                  f'{statistics.median(floor):.1f} ms of {RUNS} runs (the floor of the figures below)')
            report_bursts(b, os.path.basename(page), page)
            if tavrin:
                large = large_page(tavrin, folder)
                print(f'{os.path.basename(large)}: {os.path.getsize(large)} bytes')
                report_bursts(b, os.path.basename(large), large)
            if shots:
                screenshots(b, page, shots)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if shots and os.path.exists(FIREFOX):
        # The page starts in Firefox too: its own headless screenshot, with a fresh profile.
        profile = tempfile.mkdtemp(prefix='tavrin-firefox-')
        name = os.path.join(shots, 'web-firefox-1280x800.png')
        try:
            subprocess.run([FIREFOX, '--headless', '--no-remote', '-profile', profile, '--window-size=1280,800',
                            '--screenshot', name, 'file://' + page], cwd=profile, timeout=120, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print(f'screenshot: {name}')
        finally:
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
