// The page's module under node: the bench's readings for the golden commands of the tool are
// the tool's, bit for bit, with the theory the tool prints beside them; the fields' rules and a
// journal that goes on after reopening. Run by ctest with DETECTOR_SITE (the built site) and
// DETECTOR_GOLDEN (the tool's golden outputs).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

const site = process.env.DETECTOR_SITE;
// The module is built for the browser and for node alike; under node as an ES module it looks
// for CommonJS's require and __dirname, and reads its .wasm given here.
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = site;
const { default: createDetectorCore } = await import(`${site}/detector-core.js`);
const core = await createDetectorCore({ wasmBinary: readFileSync(`${site}/detector-core.wasm`) });

const setupIndex = { variance: 0, 'false-alarm': 1, detection: 2 };

// The golden commands that a session at the bench can make: measurements from the start of a
// seed's generator, each SETUP[@K[@H]] with the defaults of --gain and --threshold.
function benchCommands() {
  const blocks = readFileSync(process.env.DETECTOR_GOLDEN, 'utf8').split(/^\$ /m).slice(1);
  return blocks.map((block) => {
    const [command, ...lines] = block.split('\n');
    return { words: command.split(' '), lines: lines.filter((line) => line && !line.startsWith('exit')) };
  }).filter(({ words }) => words[0] === '--seed' && !words.includes('--position'));
}

function measurements(words) {
  const options = { gain: 1, threshold: 25, runs: 1 };
  const items = [];
  for (let i = 0; i < words.length; ++i) {
    const word = words[i];
    if (['--seed', '--gain', '--threshold', '--runs', '--threads'].includes(word)) {
      options[word.slice(2)] = Number(words[++i]);
    } else if (!word.startsWith('--')) {
      items.push(word.split('@'));
    }
  }
  const list = [];
  for (let run = 0; run < options.runs; ++run)
    for (const [setup, gain, threshold] of items)
      list.push({ setup, gain: gain === undefined ? options.gain : Number(gain),
                  threshold: threshold === undefined ? options.threshold : Number(threshold) });
  return { seed: options.seed, list };
}

test('the bench reads what the tool reads for each golden command', () => {
  const commands = benchCommands();
  assert.ok(commands.length >= 6, `${commands.length} bench commands in the golden file`);
  const columns = core.columnTitles();
  const cell = (row, title) => row[columns.indexOf(title)];
  for (const { words, lines } of commands) {
    const { seed, list } = measurements(words);
    const bench = new core.Bench(seed);
    list.forEach((item, index) => {
      const shown = bench.measure(setupIndex[item.setup], item.gain, item.threshold, '12:00:00');
      const row = bench.rows()[index];
      const line = lines[index];
      const context = `${words.join(' ')}, row ${index + 1}`;
      if (line.startsWith('{')) {
        const tool = JSON.parse(line.replace(/"recorder":([-0-9.e+]+)/, '"recorder":"$1"'));
        assert.equal(shown.reading, Number(tool.recorder), context);
        assert.equal(shown.trials, String(tool.trials), context);
        assert.equal(shown.counter, String(tool.counter), context);
      } else {
        assert.match(line, new RegExp(`количество опытов ${shown.trials}; счётчик ${shown.counter}(;|$)`), context);
        if (item.setup === 'variance') assert.ok(line.includes(`регистратор ${shown.recorder};`), context);
        // The theory the tool prints beside a reading is the journal's.
        for (const title of ['Оценка P', 'P от (95 %)', 'P до (95 %)', 'P по теории', 'Теория, мВ²', 'От (95 %), мВ²', 'До (95 %), мВ²']) {
          const text = cell(row, title);
          if (words.includes('--theory') && text) assert.ok(line.includes(text), `${context}: ${title} ${text} in ${line}`);
        }
      }
    });
    bench.delete();
  }
});

test('a reopened journal goes on where its session stopped', () => {
  const first = new core.Bench(2024);
  assert.equal(first.setWho('Иванова Анна', 'Р-31', '7'), '');
  first.measure(0, 2.5, 40, '09:00:00');
  first.measure(1, 1.5, 30, '09:00:01');
  const saved = first.journalCsv();
  assert.deepEqual([...saved.slice(0, 3)], [0xef, 0xbb, 0xbf], 'a byte-order mark first');
  const reopened = new core.Bench(1);
  assert.equal(reopened.reopen(saved), '');
  assert.equal(reopened.seed(), 2024);
  assert.equal(reopened.measure(2, 3, 120, '09:00:02').counter, first.measure(2, 3, 120, '09:00:02').counter);
  assert.deepEqual(reopened.journalCsv(), first.journalCsv());
  assert.match(reopened.reopen('не журнал'), /./);
  assert.equal(reopened.journalFileName(), 'Журнал — Иванова А., Р-31, вариант 7.csv');
  first.delete();
  reopened.delete();
});

test('the fields follow the window field\'s rules and messages', () => {
  assert.deepEqual(core.fieldInfo(0), { min: 0, max: 1000, typingLimit: 4, value: 1, text: '1' });
  assert.equal(core.fieldInfo(1).max, 5000);
  const above = core.commitField(1, '6000', 25);
  assert.equal(above.value, 5000);
  assert.equal(above.shown, '5000');
  assert.deepEqual(above.messages, ['Введённое значение параметра больше максимально-допустимого.\n Произведена коррекция.']);
  const bad = core.commitField(0, 'abc', 2);
  assert.equal(bad.wasNumber, false);
  assert.equal(bad.value, 500);
  assert.equal(core.commitField(0, '2.5', 1).shown, '2,5');
  assert.deepEqual(core.setFieldValue(0, 1.23456789, 1),
                   { value: 1.23457, modified: true, normalised: '1,23457', shown: '1,23457', messages: [] });
  const task = core.taskBench('task2', 7);
  assert.equal(task.setup, 1);
  assert.ok(task.gain > 0 && task.threshold > 0);
  assert.equal(core.taskBench('task1', 7).threshold, null);
  assert.equal(core.taskBench('task9', 7).error, 'В программе нет задания «task9».');
  assert.equal(core.admitsKey(0, '7'.charCodeAt(0), '1', 1, false), true);
  assert.equal(core.admitsKey(0, '-'.charCodeAt(0), '1', 0, false), false);
  assert.equal(core.admitsKey(0, ','.charCodeAt(0), '1.5', 3, false), false);
  assert.deepEqual(core.seedOf('', 77), { seed: 77 });
  assert.match(core.seedOf('4294967296', 77).error, /^seed: /);
});
