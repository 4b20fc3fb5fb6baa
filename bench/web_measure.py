#!/usr/bin/python3
"""One measurement in the browser against the desktop tool. In headless Chromium, the page of
build-wasm/web measures each setup N times, from the click on «Выполнить измерение» to its row in
the journal (the worker's round trip and the page's drawing counted: "page"), and the page's
module in a worker of its own measures them alone ("core"). detector-measure measures the same N
on one thread in one process on each of its paths. Prints milliseconds per measurement and the
ratios of the core's time in the browser to the tool's.

Usage: bench/web_measure.py [N]   (after building the ci and wasm presets; N defaults to 30)
"""
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SITE = os.path.join(ROOT, 'build-wasm', 'web')
TOOL = os.path.join(ROOT, 'build-ci', 'cli', 'detector-measure')
COUNT = int(sys.argv[1]) if len(sys.argv) > 1 else 30
SETUPS = ['variance', 'false-alarm', 'detection']

# Each measurement starts when the one before has its row; the clock is the page's.
PAGE_RUN = """
const [setupIndex, count, done] = arguments;
const list = document.getElementById('setup');
list.selectedIndex = setupIndex;
list.dispatchEvent(new Event('change'));
const body = document.querySelector('#rows tbody');
const start = performance.now();
let made = 0;
const observer = new MutationObserver(() => {
    if (body.rows.length !== made + 1) return;
    made += 1;
    if (made === count) {
        observer.disconnect();
        done((performance.now() - start) / count);
    } else {
        // The page takes the next click once this one has settled.
        setTimeout(() => document.getElementById('measure').click());
    }
});
observer.observe(body, { childList: true });
document.getElementById('measure').click();
"""

# The module alone in a worker: each setup once to warm up, then N measurements.
CORE_RUN = """
const [count, done] = arguments;
const code = `import createDetectorCore from '${location.origin}/detector-core.js';
    const core = await createDetectorCore();
    const times = [];
    for (let setup = 0; setup < 3; ++setup) {
        const bench = new core.Bench(setup + 1);
        bench.measure(setup, 1, 25, '00:00:00');
        const start = performance.now();
        for (let i = 0; i < ${count}; ++i) bench.measure(setup, 1, 25, '00:00:00');
        times.push((performance.now() - start) / ${count});
        bench.delete();
    }
    self.postMessage(times);`;
const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })),
                          { type: 'module' });
worker.onmessage = ({ data }) => done(data);
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def browser_times():
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(QuietHandler, directory=SITE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ('--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', f'--user-data-dir={tempfile.mkdtemp()}'):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.set_script_timeout(600)
    page = {}
    try:
        for index, setup in enumerate(SETUPS):
            driver.get(f'http://127.0.0.1:{server.server_address[1]}/index.html?seed={index + 1}')
            while not driver.execute_script('return document.body.dataset.ready'):
                time.sleep(0.05)
            page[setup] = driver.execute_async_script(PAGE_RUN, index, COUNT)
        core = dict(zip(SETUPS, driver.execute_async_script(CORE_RUN, COUNT)))
    finally:
        driver.quit()
        server.shutdown()
    return page, core


def tool_time(setup, path):
    environment = dict(os.environ, DETECTOR_MODEL_PATH=path)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run([TOOL, '--threads', '1', '--seed', '1', '--runs', str(COUNT), setup],
                       env=environment, stdout=subprocess.DEVNULL, check=True)
        elapsed = (time.perf_counter() - start) * 1000 / COUNT
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    page, core = browser_times()
    paths = ['avx512', 'avx2', 'portable']
    print(f'{COUNT} measurements of each setup; ms per measurement (the tool: best of 3 runs)')
    print(f'{"setup":<12} {"page":>7} {"core":>7} '
          + ' '.join(f'{"tool " + p:>14}' for p in paths) + '   core / tool')
    for setup in SETUPS:
        tool = {path: tool_time(setup, path) for path in paths}
        ratios = ', '.join(f'{core[setup] / tool[p]:.1f}× {p}' for p in paths)
        print(f'{setup:<12} {page[setup]:7.2f} {core[setup]:7.2f} '
              + ' '.join(f'{tool[p]:14.2f}' for p in paths) + f'   {ratios}')


if __name__ == '__main__':
    main()
