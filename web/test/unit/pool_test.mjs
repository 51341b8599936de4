// Unit test of the collection's worker pool (web/collection/pool.js) with stand-in workers that
// answer when the test says so.
//   node --test web/test/unit/
import assert from 'node:assert/strict';
import test from 'node:test';

import { workerPool } from '../../collection/pool.js';

// Stand-in workers: each records the tasks it is given; answer(worker, fields) answers its
// latest, fail(worker) reports an error as a Worker does.
function stage(options = {}) {
  const workers = [];
  const pool = workerPool({
    size: 3,
    start: () => {
      const worker = { tasks: [], ended: false, postMessage: (task) => worker.tasks.push(task),
                       terminate: () => { worker.ended = true; } };
      workers.push(worker);
      return worker;
    },
    ...options,
  });
  const answer = (worker, fields = {}) => {
    const task = worker.tasks.at(-1);
    worker.onmessage({ data: { id: task.id, kind: task.kind, status: 0, ...fields } });
  };
  const fail = (worker) => worker.onerror({ message: 'out of memory', preventDefault() {} });
  return { pool, workers, answer, fail };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test('at most `size` workers run at once; the next task goes to the first one free', async () => {
  const { pool, workers, answer } = stage();
  const answers = [];
  for (let i = 0; i < 5; ++i) pool.run({ kind: 'convert', n: i }).then((a) => answers.push(a));
  assert.equal(workers.length, 3);
  assert.deepEqual(workers.map((w) => w.tasks.map((t) => t.n)), [[0], [1], [2]]);
  answer(workers[1], { lines: ['one'] });
  await settle();
  assert.deepEqual(workers[1].tasks.map((t) => t.n), [1, 3]);
  assert.deepEqual(answers.map((a) => a.lines), [['one']]);
  answer(workers[0]);
  answer(workers[2]);
  answer(workers[1]);
  await settle();
  assert.deepEqual(workers[0].tasks.map((t) => t.n), [0, 4]);
  answer(workers[0]);
  await settle();
  assert.equal(answers.length, 5);
  assert.equal(workers.length, 3, 'a free worker is used again');
  pool.close();
  assert.ok(workers.every((w) => w.ended), 'close ends the waiting workers');
  assert.equal(pool.workers, 0);
});

test('the costs of the tasks running stay within the budget, one alone always runs', async () => {
  const { pool, workers, answer } = stage({ budget: 100 });
  pool.run({ n: 0 }, { cost: 60 });
  pool.run({ n: 1 }, { cost: 50 });  // 110 would pass the budget: it waits
  pool.run({ n: 2 }, { cost: 10 });  // and so does the task after it, in order
  assert.equal(pool.running, 1);
  answer(workers[0]);
  await settle();
  assert.equal(pool.running, 2, 'the two that fit run together');
  const big = pool.run({ n: 3 }, { cost: 500 });
  answer(workers[0]);
  answer(workers[1]);
  await settle();
  assert.equal(pool.running, 1, 'a task over the budget runs alone');
  answer(workers.find((w) => w.tasks.at(-1).n === 3));
  assert.equal((await big).status, 0);
});

test('progress goes to its task; messages of no task go to `other`', async () => {
  const others = [];
  const { pool, workers, answer } = stage({ other: (m) => others.push(m.kind) });
  const seen = [];
  const done = pool.run({ kind: 'convert' }, { progress: (d, t) => seen.push([d, t]) });
  const worker = workers[0];
  worker.onmessage({ data: { kind: 'module', module: null } });
  worker.onmessage({ data: { id: worker.tasks[0].id, kind: 'progress', done: 5, total: 10 } });
  worker.onmessage({ data: { id: worker.tasks[0].id, kind: 'inspected', which: 'head' } });
  worker.onmessage({ data: { id: 999, kind: 'convert' } });  // another task's, long gone
  answer(worker, { lines: ['done'] });
  assert.deepEqual((await done).lines, ['done']);
  assert.deepEqual(seen, [[5, 10]]);
  assert.deepEqual(others, ['module', 'convert']);
});

test('a worker that fails answers its task with the reason and is ended; the rest go on',
     async () => {
  const { pool, workers, answer, fail } = stage({ size: 1 });
  const first = pool.run({ kind: 'convert', n: 0 });
  const second = pool.run({ kind: 'convert', n: 1 });
  fail(workers[0]);
  const failed = await first;
  assert.equal(failed.status, -1);
  assert.deepEqual(failed.lines, ['The page failed: out of memory']);
  assert.ok(workers[0].ended);
  assert.equal(workers.length, 2, 'a fresh worker takes the next task');
  assert.equal(workers[1].tasks[0].n, 1);
  answer(workers[1]);
  assert.equal((await second).status, 0);
});

test('cancel ends every worker at once and answers every task not done', async () => {
  const { pool, workers, answer } = stage({ size: 2 });
  const all = [0, 1, 2, 3].map((n) => pool.run({ n }));
  answer(workers[0]);
  await settle();
  pool.cancel();
  const answers = await Promise.all(all);
  assert.equal(answers[0].status, 0);
  assert.deepEqual(answers.slice(1).map((a) => a.cancelled), [true, true, true]);
  assert.ok(workers.every((w) => w.ended));
  assert.equal(pool.workers, 0);
  // The pool takes tasks again, in fresh workers.
  const later = pool.run({ n: 4 });
  answer(workers.at(-1));
  assert.equal((await later).status, 0);
  assert.equal(workers.length, 3);
});

test('a worker whose task `retire` names is ended with its answer', async () => {
  const { pool, workers, answer } = stage({ size: 1, retire: (cost) => cost > 10 });
  const small = pool.run({ n: 0 }, { cost: 5 });
  answer(workers[0]);
  await small;
  assert.equal(workers[0].ended, false);
  const large = pool.run({ n: 1 }, { cost: 50 });
  answer(workers[0]);
  await large;
  assert.ok(workers[0].ended);
  assert.equal(pool.workers, 0);
});

test('a budget raised lets the tasks that wait start', async () => {
  const { pool } = stage({ budget: 10 });
  pool.run({ n: 0 }, { cost: 10 });
  pool.run({ n: 1 }, { cost: 10 });
  assert.equal(pool.running, 1);
  pool.budget = 20;
  assert.equal(pool.running, 2);
});
