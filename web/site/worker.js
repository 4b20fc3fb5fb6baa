// The session's own thread: it holds the bench (the core compiled to WebAssembly) and runs every
// measurement and every reopening of a journal, so that the page never waits on them. Each
// request is answered with its result and the session's state as it then stands.
import createDetectorCore from './detector-core.js';

const core = await createDetectorCore();
let bench = null;

// The session's state after a request: the journal's rows whole, or only the row a measurement
// added.
function state(appended) {
  return {
    seed: bench.seed(),
    who: bench.who(),
    ...(appended ? { newRow: bench.lastRow() } : { rows: bench.rows() }),
    csv: bench.journalCsv(),
    fileName: bench.journalFileName(),
  };
}

function newBench(seed, who) {
  const made = new core.Bench(seed);
  const problem = made.setWho(who.student, who.group, who.variant);
  if (problem) {
    made.delete();
    return { error: problem };
  }
  if (bench) bench.delete();
  bench = made;
  return {};
}

const operations = {
  // A new session, or one kept from before with its journal replayed.
  start({ seed, who, csv }) {
    const made = newBench(seed, who);
    if (made.error || !csv) return made;
    const problem = bench.reopen(new TextEncoder().encode(csv));
    return problem ? { error: problem } : {};
  },
  setWho({ who }) {
    const problem = bench.setWho(who.student, who.group, who.variant);
    return problem ? { error: problem } : {};
  },
  measure({ setup, gain, threshold, time }) {
    return { displays: bench.measure(setup, gain, threshold, time) };
  },
  reopen({ bytes }) {
    const problem = bench.reopen(new Uint8Array(bytes));
    return problem ? { error: problem } : {};
  },
};

self.onmessage = ({ data: { id, operation, request } }) => {
  let answer;
  try {
    answer = operations[operation](request);
  } catch (failure) {
    answer = { error: `внутренняя ошибка: ${failure}` };
  }
  const appended = operation === 'measure' && !answer.error;
  self.postMessage({ id, answer, state: bench ? state(appended) : null });
};
self.postMessage({ ready: true });
