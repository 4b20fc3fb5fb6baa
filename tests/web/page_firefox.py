#!/usr/bin/python3
"""The bench's page in headless Firefox (Debian's firefox-esr), driven through its own Marionette
protocol, which needs no driver program: a session started by its address measures the three
setups as the tool does, and a reload finds its rows.

Usage: page_firefox.py SITE_FOLDER SCREENSHOT_FOLDER TOOL...   (TOOL: the command of detector-measure)
"""
import base64
import functools
import http.server
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SITE, SHOTS, TOOL = sys.argv[1], sys.argv[2], sys.argv[3:]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Marionette:
    """Commands as [0, id, name, parameters], each message prefixed by its length and a colon."""

    def __init__(self, port):
        deadline = time.monotonic() + 60
        while True:
            try:
                self.socket = socket.create_connection(('127.0.0.1', port))
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self.pending = b''
        self.last_id = 0
        self.receive()  # the greeting

    def receive(self):
        while b':' not in self.pending:
            self.pending += self.socket.recv(65536)
        length, rest = self.pending.split(b':', 1)
        while len(rest) < int(length):
            rest += self.socket.recv(1 << 20)
        self.pending = rest[int(length):]
        return json.loads(rest[:int(length)])

    def command(self, name, parameters=None):
        self.last_id += 1
        message = json.dumps([0, self.last_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(message)).encode() + b':' + message)
        _, _, error, result = self.receive()
        if error:
            raise AssertionError(f'{name}: {error}')
        return result

    def run(self, script, *args):
        return self.command('WebDriver:ExecuteScript', {'script': script, 'args': list(args)})['value']


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class FirefoxPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(QuietHandler, directory=SITE))
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        profile = tempfile.mkdtemp()
        port = free_port()
        with open(os.path.join(profile, 'user.js'), 'w') as prefs:
            prefs.write(f'user_pref("marionette.port", {port});\n')
        cls.firefox = subprocess.Popen(
            ['firefox-esr', '--headless', '--marionette', '--no-remote', '--profile', profile],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.browser = Marionette(port)
        cls.browser.command('WebDriver:NewSession', {'capabilities': {}})

    @classmethod
    def tearDownClass(cls):
        cls.browser.command('WebDriver:DeleteSession')
        cls.firefox.kill()
        cls.firefox.wait()
        cls.server.shutdown()

    def wait_for(self, script, *args):
        deadline = time.monotonic() + 60
        while not self.browser.run(script, *args):
            self.assertLess(time.monotonic(), deadline, script)
            time.sleep(0.05)

    def open(self, query):
        self.browser.command('WebDriver:Navigate', {
            'url': f'http://127.0.0.1:{self.server.server_address[1]}/index.html?{query}'})
        self.wait_for('return document.body.dataset.ready === "true"')

    def rows(self):
        return self.browser.run('return [...document.querySelectorAll("#rows tbody tr")]'
                                '.map((row) => [...row.cells].map((cell) => cell.textContent));')

    def test_measures_as_the_tool_and_keeps_the_session(self):
        self.open('seed=42')
        expected = subprocess.run([*TOOL, '--seed', '42', 'variance', 'false-alarm', 'detection'],
                                  capture_output=True, text=True, check=True).stdout.splitlines()
        for setup, line in enumerate(expected):
            self.browser.run('''
                const list = document.getElementById('setup');
                list.selectedIndex = arguments[0];
                list.dispatchEvent(new Event('change'));
                document.getElementById('measure').click();''', setup)
            self.wait_for('return document.querySelectorAll("#rows tbody tr").length === arguments[0]',
                          setup + 1)
            recorder, trials, counter = self.browser.run(
                'return ["recorder", "trials", "counter"]'
                '.map((id) => document.getElementById(id).value);')
            self.assertIn(f'количество опытов {trials}; счётчик {counter}', line)
            if setup == 0:
                self.assertIn(f'регистратор {recorder};', line)
        shot = self.browser.command('WebDriver:TakeScreenshot', {'full': False})['value']
        with open(os.path.join(SHOTS, 'page-firefox.png'), 'wb') as picture:
            picture.write(base64.b64decode(shot))
        rows = self.rows()
        self.browser.command('WebDriver:Refresh')
        self.wait_for('return document.body.dataset.ready === "true"')
        self.assertEqual(self.rows(), rows)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0], '-v'])
