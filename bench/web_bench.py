"""Figures of the reader as a web page, in headless Chromium (`make bench-web`):

  web_bench.py PAGE.html [SHOTS_DIR]

- the page's weight in bytes (gzip not counted);
- load to the first screen: from the start of navigation to the first presentation (median
  of several fresh loads);
- a key to its frame: a Down (or Up) dispatched as a keydown, to the screen's rows changed in
  the page and to the animation frame that paints them (median and 90th percentile);
- 1000 Downs queued at once, to the animation frame after the final screen.
With SHOTS_DIR, screenshots of the first page at 1280x800 and 390x844 (a phone) go there, and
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

KEY_TO_FRAME = r"""
const done = arguments[arguments.length - 1];
const count = arguments[0], key = arguments[1];
const screen = document.getElementById('screen');
const shown = [], painted = [];
let t0 = 0, i = 0;
const observer = new MutationObserver(() => {
  if (t0 === 0) return;
  const start = t0;
  t0 = 0;
  shown.push(performance.now() - start);
  requestAnimationFrame(() => {
    painted.push(performance.now() - start);
    if (++i === count) { observer.disconnect(); done([shown, painted]); } else setTimeout(next, 0);
  });
});
observer.observe(screen, {childList: true, subtree: true, characterData: true});
function next() {
  t0 = performance.now();
  document.dispatchEvent(new KeyboardEvent('keydown', {key, code: key, bubbles: true, cancelable: true}));
}
next();
"""

FIREFOX = '/usr/bin/firefox-esr'

QUEUED = r"""
const done = arguments[arguments.length - 1];
const count = arguments[0];
const waits = window.tavrin.waits;
const t0 = performance.now();
for (let i = 0; i < count; ++i)
  document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowDown', code: 'ArrowDown', bubbles: true, cancelable: true}));
function check() {
  if (window.tavrin.waits > waits && window.tavrin.state === 'key') {
    requestAnimationFrame(() => done([performance.now() - t0, window.tavrin.frames]));
  } else {
    setTimeout(check, 0);
  }
}
check();
"""


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    page = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    missing = page_driver.chromium_missing()
    if missing:
        sys.exit(f'web_bench: {missing}')
    print(f'load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors')
    weight = os.path.getsize(page)
    print(f'page weight: {weight} bytes ({weight / 1024:.1f} KiB; goal at most 128 KiB)')
    with page_driver.Browser() as b:
        loads = []
        for _ in range(9):
            b.open(page)
            loads.append(b.driver.execute_script('return window.tavrin.firstScreenMs'))
        print(f'load to first screen: median {statistics.median(loads):.1f} ms, '
              f'worst {max(loads):.1f} ms of {len(loads)} loads (goal under 50 ms)')
        b.open(page)
        shown, painted = [], []
        for count, key in ((150, 'ArrowDown'), (150, 'ArrowUp'), (100, 'ArrowDown')):  # each one moves the text
            more = b.driver.execute_async_script(KEY_TO_FRAME, count, key)
            shown += more[0]
            painted += more[1]
        print(f'a key to its screen in the page (keydown to the rows changed): median '
              f'{statistics.median(shown):.2f} ms, 90th percentile {percentile(shown, 90):.2f} ms of {len(shown)} keys '
              f'(goal under 4 ms)')
        print(f'a key to the animation frame that paints it: median {statistics.median(painted):.2f} ms, '
              f'90th percentile {percentile(painted, 90):.2f} ms (the browser paints at its frame rate)')
        results = []
        for _ in range(5):
            b.open(page)
            results.append(b.driver.execute_async_script(QUEUED, 1000))
        queued = [r[0] for r in results]
        print(f'1000 Downs queued at once to the final frame: median {statistics.median(queued):.1f} ms, '
              f'worst {max(queued):.1f} ms of {len(queued)} runs, {results[0][1]} screens presented '
              f'(goal under 100 ms)')
        if shots:
            os.makedirs(shots, exist_ok=True)
            for width, height, scale, name in ((1280, 800, 1, 'web-1280x800.png'), (390, 844, 3, 'web-390x844.png')):
                b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                    'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': width < 600})
                b.open(page)
                b.driver.save_screenshot(os.path.join(shots, name))
                print(f'screenshot: {os.path.join(shots, name)}')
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
