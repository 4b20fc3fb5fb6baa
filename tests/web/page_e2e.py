#!/usr/bin/python3
"""The bench's page end to end in headless Chromium: a session started by its address, the three
setups measured through the controls found by their labels and compared with the tool, the journal
saved and checked by the tool's verify, the session found again after a reload, and a saved
journal opened and continued. Screenshots at a desktop's width and at 360 px are left in the
folder given for looking at.

Usage: page_e2e.py SITE_FOLDER SCREENSHOT_FOLDER TOOL...   (TOOL: the command of detector-measure)
"""
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SITE, SHOTS, TOOL = sys.argv[1], sys.argv[2], sys.argv[3:]
SESSION = {'seed': '42', 'student': 'Петров Пётр', 'group': 'Р-32', 'variant': '7'}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def tool(*args):
    return subprocess.run([*TOOL, *args], capture_output=True, text=True, check=True).stdout


def wait_for(condition, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError('timed out')


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(SITE)
        cls.downloads = tempfile.mkdtemp()
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                         '--no-first-run', '--disable-background-networking',
                         '--disable-component-update', '--disable-sync',
                         '--window-size=1280,900', f'--user-data-dir={tempfile.mkdtemp()}'):
            options.add_argument(argument)
        cls.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        cls.driver.execute_cdp_cmd('Page.setDownloadBehavior',
                                   {'behavior': 'allow', 'downloadPath': cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()

    def open(self, query):
        port = self.server.server_address[1]
        self.driver.get(f'http://127.0.0.1:{port}/index.html?{urllib.parse.urlencode(query)}')
        wait_for(lambda: self.driver.execute_script('return document.body.dataset.ready'))

    def control(self, name):
        """The control whose accessible name is the desktop's label."""
        for element in self.driver.find_elements(By.CSS_SELECTOR, 'button, input, select, output'):
            if element.accessible_name.strip() == name:
                return element
        raise AssertionError(f'no control named {name}')

    def displays(self):
        return [self.control(name).get_attribute('value')
                for name in ('Регистратор, мВ*мВ', 'Количество опытов', 'Счётчик')]

    def rows(self):
        # Read at once: the table is drawn anew with every row.
        return self.driver.execute_script(
            'return [...document.querySelectorAll("#rows tbody tr")]'
            '.map((row) => [...row.cells].map((cell) => cell.textContent));')

    def answer_question(self, button):
        dialog = wait_for(lambda: self.driver.find_element(By.ID, 'question').is_displayed()
                          and self.driver.find_element(By.ID, 'question'))
        dialog.find_element(By.XPATH, f'.//button[text()="{button}"]').click()

    def measure(self, setup, gain, threshold):
        """Chooses the setup, types K and H, and measures by Enter in the H field."""
        self.control('Лабораторная установка').send_keys(setup)
        for name, value in (('Коэффициент передачи усилителя , K', gain),
                            ('Порог принятия решения H, мВ', threshold)):
            field = self.control(name)
            field.send_keys(Keys.CONTROL, 'a')
            field.send_keys(Keys.BACKSPACE, value)
        before = len(self.rows())
        field.send_keys(Keys.ENTER)
        wait_for(lambda: len(self.rows()) == before + 1)
        return self.displays()

    def saved_journal(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.control('Сохранить журнал').click()
        names = wait_for(lambda: [n for n in os.listdir(self.downloads) if n.endswith('.csv')])
        return os.path.join(self.downloads, names[0])

    def test_a_session_measured_saved_reloaded_and_continued(self):
        driver = self.driver
        self.open(SESSION)
        self.assertEqual(driver.find_element(By.ID, 'seed').get_attribute('value'), '42')
        # The tool's readings for the same seed and settings.
        expected = [line.split(': ')[1] for line in
                    tool('--seed', '42', 'variance@2.5@40', 'false-alarm@1.5@30',
                         'detection@3@120', 'detection@3@120').splitlines()]
        setups = [('Измерение дисперсии', '2.5', '40'), ('Вероятность ложной тревоги', '1.5', '30'),
                  ('Вероятность правильного обнаружения', '3', '120')]
        for (setup, gain, threshold), line in zip(setups, expected):
            recorder, trials, counter = self.measure(setup, gain, threshold)
            self.assertIn(f'количество опытов {trials}; счётчик {counter}', line)
            if setup == 'Измерение дисперсии':
                self.assertIn(f'регистратор {recorder};', line)
        self.assertEqual(self.control('Коэффициент передачи усилителя , K').get_attribute('value'), '3')
        driver.save_screenshot(os.path.join(SHOTS, 'page-desktop.png'))
        driver.set_window_size(360, 800)
        driver.save_screenshot(os.path.join(SHOTS, 'page-360.png'))
        driver.set_window_size(1280, 900)

        # The journal saved is the tool's to check: every row replays.
        journal = self.saved_journal()
        self.assertTrue(os.path.basename(journal).startswith('Журнал — Петров П., Р-32, вариант 7'))
        with open(journal, 'rb') as saved:
            self.assertTrue(saved.read().startswith(b'\xef\xbb\xbf'))
        check = tool('verify', '--rows', journal)
        self.assertEqual(check.count('совпадает'), 3, check)

        # A reload finds the session as it was.
        rows = self.rows()
        driver.refresh()
        wait_for(lambda: driver.execute_script('return document.body.dataset.ready'))
        self.assertEqual(self.rows(), rows)
        self.assertEqual(self.control('Студент').get_attribute('value'), 'Петров Пётр')

        # Another session opens the saved journal and goes on with it.
        self.open({'seed': '5'})
        self.measure('Измерение дисперсии', '1', '25')
        self.control('Открыть журнал').click()
        self.answer_question('Да')
        driver.find_element(By.ID, 'openFile').send_keys(journal)
        wait_for(lambda: driver.find_element(By.ID, 'seed').get_attribute('value') == '42')
        self.assertEqual(self.rows(), rows)
        recorder, trials, counter = self.measure('Вероятность правильного обнаружения', '3', '120')
        self.assertIn(f'количество опытов {trials}; счётчик {counter}', expected[3])
        self.assertEqual(self.rows()[3][0], '4')

    def test_a_task_in_the_address_sets_the_bench_up(self):
        self.open({'seed': '11', 'variant': '7', 'task': 'task2'})
        setup = self.control('Лабораторная установка')
        self.assertEqual(setup.get_attribute('value'), 'Вероятность ложной тревоги')
        self.assertEqual(self.driver.switch_to.active_element, self.control('Выполнить измерение'))
        gain = self.control('Коэффициент передачи усилителя , K').get_attribute('value')
        threshold = self.control('Порог принятия решения H, мВ').get_attribute('value')
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        wait_for(lambda: len(self.rows()) == 1)
        expected = tool('--seed', '11', 'false-alarm@' + gain.replace(',', '.') + '@'
                        + threshold.replace(',', '.'))
        self.assertIn(f'счётчик {self.displays()[2]}', expected)
        self.assertEqual(self.rows()[0][3:5], [gain, threshold])

    def test_the_manuals_task_link_sets_the_bench_up(self):
        driver = self.driver
        self.open({'seed': '12', 'variant': '7', 'task': 'task3'})
        by_address = [self.control(name).get_attribute('value') for name in
                      ('Коэффициент передачи усилителя , K', 'Порог принятия решения H, мВ')]
        self.open({'seed': '12', 'variant': '7'})
        self.control('Методические указания').click()
        driver.switch_to.frame(driver.find_element(By.ID, 'manualFrame'))
        wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, 'a[href="action:task3"]'))
        driver.find_element(By.CSS_SELECTOR, 'a[href="action:task3"]').send_keys(Keys.ENTER)
        driver.switch_to.default_content()
        wait_for(lambda: not driver.find_element(By.ID, 'manual').is_displayed())
        self.assertEqual(self.control('Лабораторная установка').get_attribute('value'),
                         'Вероятность правильного обнаружения')
        self.assertEqual([self.control(name).get_attribute('value') for name in
                          ('Коэффициент передачи усилителя , K', 'Порог принятия решения H, мВ')],
                         by_address)

    def test_a_kept_session_that_no_longer_reopens_is_handed_out_as_a_file(self):
        driver = self.driver
        self.open({'seed': '77'})
        self.measure('Вероятность ложной тревоги', '1', '25')
        # The kept journal's count no longer replays, as after a change of the journal's rules.
        kept = driver.execute_script("""
            const kept = JSON.parse(localStorage.getItem('detector-lab.session.77'));
            kept.csv = kept.csv.replace(/;1000;(\\d+);/, (all, count) => `;1000;${Number(count) + 1};`);
            localStorage.setItem('detector-lab.session.77', JSON.stringify(kept));
            return kept.csv;""")
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        driver.refresh()
        message = wait_for(lambda: driver.find_element(By.ID, 'message').is_displayed()
                           and driver.find_element(By.ID, 'messageText').text)
        self.assertTrue(message.startswith('Сеанс не восстановлен: '), message)
        driver.switch_to.active_element.send_keys(Keys.ENTER)
        names = wait_for(lambda: [n for n in os.listdir(self.downloads) if n.endswith('.csv')])
        with open(os.path.join(self.downloads, names[0]), 'rb') as handed_out:
            self.assertEqual(handed_out.read(), kept.encode())
        wait_for(lambda: driver.execute_script('return document.body.dataset.ready'))
        self.assertEqual(self.rows(), [])

    def test_a_field_corrects_what_it_cannot_hold(self):
        self.open({'seed': '7'})
        field = self.control('Порог принятия решения H, мВ')
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(Keys.BACKSPACE, '1x2-,5,6')  # no letter, sign or second mark; four characters
        self.assertEqual(field.get_attribute('value'), '12,5')
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(Keys.BACKSPACE, '6000', Keys.TAB)
        message = wait_for(lambda: self.driver.find_element(By.ID, 'message').is_displayed()
                           and self.driver.find_element(By.ID, 'messageText').text)
        self.assertIn('больше максимально-допустимого', message)
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(field.get_attribute('value'), '5000')
        # Enter in the field commits it once, says so once, and measures with what it kept.
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(Keys.BACKSPACE, '7000', Keys.ENTER)
        wait_for(lambda: self.driver.find_element(By.ID, 'message').is_displayed())
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        wait_for(lambda: len(self.rows()) == 1)
        time.sleep(0.3)
        self.assertFalse(self.driver.find_element(By.ID, 'message').is_displayed())
        self.assertEqual(self.rows()[0][4], '5000')


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0], '-v'])
