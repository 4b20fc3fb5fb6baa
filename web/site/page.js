// The page of the bench: it shows what the core gives and forwards what the student does. The
// fields' rules and messages come from the core loaded here; the session lives in the worker.
import createDetectorCore from './detector-core.js';

const core = await createDetectorCore();
const $ = (id) => document.getElementById(id);

// ---- Messages and questions, one at a time, as the desktop's boxes ----

let dialogQueue = Promise.resolve();

function showDialog(dialog, text, answerButtons) {
  const shown = dialogQueue.then(() => new Promise((resolve) => {
    dialog.querySelector('p').textContent = text;
    const returnFocus = document.activeElement;
    const finish = (answer) => {
      for (const [button] of answerButtons) button.onclick = null;
      dialog.oncancel = null;
      dialog.close();
      if (returnFocus && returnFocus.focus) returnFocus.focus();
      resolve(answer);
    };
    for (const [button, answer] of answerButtons) button.onclick = () => finish(answer);
    dialog.oncancel = (event) => { event.preventDefault(); finish(answerButtons.at(-1)[1]); };
    dialog.showModal();
    answerButtons[0][0].focus();
  }));
  dialogQueue = shown;
  return shown;
}

const showMessage = (text) => showDialog($('message'), text, [[$('messageOk'), true]]);
const askYesNo = (text) =>
  showDialog($('question'), text, [[$('questionYes'), true], [$('questionNo'), false]]);

// ---- The session's worker ----

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
const workerReady = new Promise((resolve) => {
  worker.addEventListener('message', function ready({ data }) {
    if (data.ready) {
      worker.removeEventListener('message', ready);
      resolve();
    }
  });
});
let nextRequest = 1;
const waiting = new Map();
worker.addEventListener('message', ({ data }) => {
  if (!data.id) return;
  waiting.get(data.id)(data);
  waiting.delete(data.id);
});

async function ask(operation, request) {
  await workerReady;
  const id = nextRequest++;
  const reply = new Promise((resolve) => waiting.set(id, resolve));
  worker.postMessage({ id, operation, request });
  const { answer, state } = await reply;
  if (state) showState(state);
  return answer;
}

// ---- The session as the page shows and keeps it ----

const storagePrefix = 'detector-lab.session.';
let current = null;  // the last state the worker gave
let unsavedRows = false;

function keep() {
  try {
    const csv = current.rows.length
      ? new TextDecoder('utf-8', { ignoreBOM: true }).decode(current.csv) : '';
    localStorage.setItem(storagePrefix + current.seed, JSON.stringify({ who: current.who, csv }));
    localStorage.setItem('detector-lab.last', String(current.seed));
  } catch {
    // Storage full or switched off: the session goes on, only a reload would lose it.
  }
}

function tableRow(cells) {
  const row = document.createElement('tr');
  for (const cell of cells) row.insertCell().textContent = cell;
  return row;
}

// A measurement's state brings its row alone; any other, the rows whole.
function showState(state) {
  const body = $('rows').tBodies[0];
  if (state.newRow) {
    state.rows = [...current.rows, state.newRow];
    body.append(tableRow(state.newRow));
  } else {
    body.replaceChildren(...state.rows.map(tableRow));
  }
  current = state;
  $('seed').value = String(state.seed);
  for (const name of ['student', 'group', 'variant'])
    if (document.activeElement !== $(name)) $(name).value = state.who[name];
  const address = new URL(location.href);
  address.searchParams.set('seed', String(state.seed));
  history.replaceState(null, '', address);
  keep();
}

function stored(seed) {
  try {
    return JSON.parse(localStorage.getItem(storagePrefix + seed) ?? 'null');
  } catch {
    return null;
  }
}

// Hands bytes to the browser as a file to save.
function download(bytes, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/csv;charset=utf-8' }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

async function startSession() {
  const params = new URLSearchParams(location.search);
  const lastSeed = localStorage.getItem('detector-lab.last');
  const clockSeed = Math.floor(Date.now() / 1000) % 4294967296;
  const seedText = params.get('seed') ?? lastSeed ?? '';
  const read = core.seedOf(seedText, clockSeed);
  if (read.error) await showMessage(read.error);
  const seed = read.error ? clockSeed : read.seed;
  const kept = stored(seed);
  const none = { student: '', group: '', variant: '' };
  if (kept?.csv) {
    const answer = await ask('start', { seed, who: kept.who, csv: kept.csv });
    if (answer.error) {
      // A kept journal that no longer reopens is handed to the student as a file before the
      // session starts afresh, so that none of its rows is lost.
      await showMessage(`Сеанс не восстановлен: ${answer.error}\nЕго журнал сохраняется в файл.`);
      download(new TextEncoder().encode(kept.csv),
               `Журнал — не восстановлен, начальное значение ${seed}.csv`);
      await ask('start', { seed, who: none, csv: '' });
    }
  } else if ((await ask('start', { seed, who: kept?.who ?? none, csv: '' })).error) {
    await ask('start', { seed, who: none, csv: '' });
  }
  // The address's names and variant, as if typed into the journal's fields.
  if (['student', 'group', 'variant'].some((name) => params.has(name))) {
    const who = { ...current.who };
    for (const name of ['student', 'group', 'variant'])
      if (params.has(name)) who[name] = params.get(name);
    const answer = await ask('setWho', { who });
    if (answer.error) await showMessage(answer.error);
  }
}

// ---- The K and H fields ----

class EntryField {
  constructor(input, index) {
    this.input = input;
    this.index = index;
    const info = core.fieldInfo(index);
    this.typingLimit = info.typingLimit;
    this.value = info.value;
    input.value = info.text;
    input.addEventListener('beforeinput', (event) => this.filter(event));
    input.addEventListener('change', () => this.commit());
  }

  // Typing passes the keystroke filter and the typing limit; a paste or a drop is cut to the
  // room left, and the commit judges it.
  filter(event) {
    const { input } = this;
    const selected = input.selectionEnd - input.selectionStart;
    const room = Math.max(this.typingLimit - (input.value.length - selected), 0);
    if (event.inputType === 'insertText' && event.data) {
      for (const key of event.data) {
        if (!core.admitsKey(this.index, key.charCodeAt(0), input.value, input.selectionStart,
                            selected > 0) || room === 0) {
          event.preventDefault();
          return;
        }
      }
    } else if (event.inputType === 'insertFromPaste' || event.inputType === 'insertFromDrop') {
      const text = event.dataTransfer?.getData('text/plain') ?? event.data ?? '';
      if (text.length > room) {
        event.preventDefault();
        input.setRangeText(text.slice(0, room), input.selectionStart, input.selectionEnd, 'end');
      }
    } else if (event.inputType.startsWith('insert') && event.inputType !== 'insertText') {
      event.preventDefault();
    }
  }

  // Commits the text as leaving the field does, messages and all; false when the text was no
  // number, so that a measurement asked for with it does not run. A commit asked for while one
  // is under way (the field loses the focus to its message) is that one.
  commit() {
    if (!this.committing)
      this.committing = this.commitText().finally(() => { this.committing = null; });
    return this.committing;
  }

  async commitText() {
    const result = core.commitField(this.index, this.input.value, this.value);
    this.input.value = result.normalised;
    for (const message of result.messages) await showMessage(message);
    this.value = result.value;
    this.input.value = result.shown;
    return result.wasNumber;
  }

  // Sets a value from outside, a task's K or H, as the desktop's field takes it.
  async set(value) {
    const result = core.setFieldValue(this.index, value, this.value);
    for (const message of result.messages) await showMessage(message);
    this.value = result.value;
    this.input.value = result.shown;
  }
}

const gain = new EntryField($('gain'), 0);
const threshold = new EntryField($('threshold'), 1);

// ---- The setups and the measurement ----

const setupList = $('setup');
for (const title of core.setupTitles()) setupList.add(new Option(title));
function showSchematic() {
  const image = $('schematicImage');
  image.src = `Image${setupList.selectedIndex + 1}.jpg`;
  image.alt = `Схема установки: ${setupList.value}`;
}
setupList.addEventListener('change', showSchematic);
showSchematic();

function localTime() {
  const now = new Date();
  return [now.getHours(), now.getMinutes(), now.getSeconds()]
    .map((part) => String(part).padStart(2, '0')).join(':');
}

let measuring = false;
async function measure() {
  if (measuring) return;
  // The field being edited is committed first, as leaving it would.
  const editing = [gain, threshold].find((field) => field.input === document.activeElement);
  if (editing && !(await editing.commit())) return;
  measuring = true;
  const button = $('measure');
  button.setAttribute('aria-busy', 'true');
  for (const display of ['recorder', 'trials', 'counter']) $(display).value = '';
  const slow = setTimeout(() => { $('progress').textContent = 'Идёт измерение…'; }, 200);
  const answer = await ask('measure', {
    setup: setupList.selectedIndex, gain: gain.value, threshold: threshold.value, time: localTime(),
  });
  clearTimeout(slow);
  $('progress').textContent = '';
  button.removeAttribute('aria-busy');
  measuring = false;
  if (answer.error) {
    await showMessage(answer.error);
    return;
  }
  unsavedRows = true;
  for (const display of ['recorder', 'trials', 'counter']) $(display).value = answer.displays[display];
}

$('measure').addEventListener('click', measure);
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || event.defaultPrevented || document.querySelector('dialog[open]')) return;
  const onBench = $('bench').contains(event.target) && event.target.tagName !== 'BUTTON';
  if (event.ctrlKey || onBench) {
    event.preventDefault();
    measure();
  }
});

// ---- A task link of the manual, or the address's task ----

let pendingTask = null;

// Sets the bench up for the task of the session's variant, as the student would: the setup, K
// and H, and the focus on «Выполнить измерение». Without a variant, asks for it first.
async function applyTask(link) {
  if (!current.who.variant) {
    pendingTask = link;
    await showMessage(core.variantQuestion());
    $('variant').focus();
    return;
  }
  pendingTask = null;
  const task = core.taskBench(link, Number(current.who.variant));
  if (task.error) {
    await showMessage(task.error);
    return;
  }
  setupList.selectedIndex = task.setup;
  showSchematic();
  await gain.set(task.gain);
  if (task.threshold !== null) await threshold.set(task.threshold);
  $('measure').focus();
}

// ---- The lab manual: its task links set the bench up ----

const manual = $('manual');
const manualFrame = $('manualFrame');

function openManual() {
  if (!manualFrame.getAttribute('src')) manualFrame.src = 'manual.html';
  manual.showModal();
  $('manualClose').focus();
}

manualFrame.addEventListener('load', () => {
  manualFrame.contentDocument.addEventListener('click', (event) => {
    const link = event.target.closest('a[href^="action:"]');
    if (!link) return;
    event.preventDefault();
    manual.close();
    applyTask(link.getAttribute('href').slice('action:'.length));
  });
});
$('manualButton').addEventListener('click', openManual);
$('manualClose').addEventListener('click', () => manual.close());
document.addEventListener('keydown', (event) => {
  if (event.key === 'F1') {
    event.preventDefault();
    openManual();
  }
});

// ---- Who made the session ----

for (const name of ['student', 'group', 'variant']) {
  $(name).addEventListener('change', async () => {
    const who = { student: $('student').value, group: $('group').value, variant: $('variant').value };
    const answer = await ask('setWho', { who });
    if (answer.error) {
      await showMessage(answer.error);
      $(name).value = current.who[name];
    } else if (name === 'variant' && pendingTask && current.who.variant) {
      await applyTask(pendingTask);
    }
  });
}

// ---- Saving and opening the journal ----

$('save').addEventListener('click', () => {
  download(current.csv, current.fileName);
  unsavedRows = false;
});

$('open').addEventListener('click', async () => {
  if (current.rows.length > 0 &&
      !(await askYesNo(unsavedRows
        ? 'Открыть журнал из файла? Строки этого сеанса, не сохранённые в файл, пропадут.'
        : 'Открыть журнал из файла вместо этого?')))
    return;
  $('openFile').value = '';
  $('openFile').click();
});

$('openFile').addEventListener('change', async () => {
  const file = $('openFile').files[0];
  if (!file) return;
  $('progress').textContent = 'Журнал открывается…';
  const answer = await ask('reopen', { bytes: await file.arrayBuffer() });
  $('progress').textContent = '';
  if (answer.error) {
    await showMessage(`Журнал «${file.name}» не открыт: ${answer.error}`);
    return;
  }
  unsavedRows = false;
});

// ---- The journal's table ----

const header = $('rows').tHead.insertRow();
for (const title of core.columnTitles()) {
  const cell = document.createElement('th');
  cell.scope = 'col';
  cell.textContent = title;
  header.append(cell);
}

await startSession();
$('gain').focus();
const addressTask = new URLSearchParams(location.search).get('task');
if (addressTask) await applyTask(addressTask);
document.body.dataset.ready = 'true';
