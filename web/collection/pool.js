// The workers that convert a collection: up to `size` of them at once, each given one task at a
// time (the worker's protocol: worker.js), as many running together as the memory they take
// allows.
//
//   const pool = workerPool({ start, size, budget, retire, other });
//   pool.run(task, { cost, progress, taken }) -> a promise of the worker's answer, or of what
//                   taken(answer) gives for it (a promise too)
//   pool.cancel()   ends every worker at once, but those whose answer is being taken, which end
//                   once it is; each task not answered gives { cancelled: true }
//   pool.close()    ends the workers that wait for a task (their memory goes back)
//
// `start()` makes a worker, `other(message)` is given the messages that answer no task (the
// compiled module a first worker hands over). A task's `cost` is about the memory its run
// takes: a task starts only while the costs of those running add up to `budget` at most (one
// alone always starts). Tasks start in the order given. A worker that fails gives its task an
// answer of status -1 with the reason, and is ended; so is one whose task `retire(cost)` names
// (a large conversion, whose memory is given back at once by ending the worker, not at its
// next garbage collection). `pool.budget = n` changes the budget for the tasks to come.
export function workerPool({ start, size, budget = Infinity, retire = () => false,
                             other = () => {} }) {
  const queue = [];  // tasks not started: { task, cost, progress, resolve }
  const idle = [];  // workers that wait for a task
  const busy = new Map();  // worker -> the job it runs
  let made = 0;  // workers alive
  let lastId = 0;
  let used = 0;  // the costs of the jobs running

  function end(worker) {
    worker.terminate();
    --made;
  }

  // The job's answer, once `taken(answer)` has taken it where the task has one: until then the
  // worker waits, given nothing more and not ended, Cancel or not, and its cost stays counted
  // (so that the answers of large tasks do not pile up in memory faster than they are taken).
  async function finish(worker, job, answer, ended) {
    let taken = answer;
    if (job.taken && !ended) {
      job.taking = true;
      try {
        taken = await job.taken(answer);
      } catch (error) {
        taken = { ...answer, takenError: error };
      }
    }
    busy.delete(worker);
    used -= job.cost;
    if (ended || job.ending) {
      end(worker);
    } else if (retire(job.cost)) {
      end(worker);
    } else {
      idle.push(worker);
    }
    job.resolve(taken);
    pump();
  }

  function spawn() {
    const worker = start();
    ++made;
    worker.onmessage = (event) => {
      const message = event.data;
      const job = busy.get(worker);
      if (!job || message.id !== job.task.id) return other(message);
      if (message.kind === 'progress') {
        if (job.progress) job.progress(message.done, message.total);
        return;
      }
      if (message.kind === 'inspected') return;
      finish(worker, job, message, false);
    };
    worker.onerror = (event) => {
      if (event.preventDefault) event.preventDefault();
      const job = busy.get(worker);
      if (job && job.taking) {
        job.ending = true;  // its answer came; the worker ends once it is taken
        return;
      }
      if (!job) {
        const at = idle.indexOf(worker);
        if (at >= 0) idle.splice(at, 1);
        return end(worker);
      }
      finish(worker, job, {
        id: job.task.id, kind: job.task.kind, status: -1, output: null, report: null,
        summary: '', lines: ['The page failed: ' + (event.message || 'the worker stopped')],
      }, true);
    };
    return worker;
  }

  function pump() {
    while (queue.length > 0) {
      if (busy.size > 0 && used + queue[0].cost > budget) return;
      const worker = idle.pop() || (made < size ? spawn() : null);
      if (!worker) return;
      const job = queue.shift();
      busy.set(worker, job);
      used += job.cost;
      worker.postMessage(job.task);
    }
  }

  return {
    run(task, { cost = 0, progress = null, taken = null } = {}) {
      task.id = ++lastId;
      return new Promise((resolve) => {
        queue.push({ task, cost, progress, taken, resolve });
        pump();
      });
    },
    cancel() {
      const jobs = queue.splice(0);
      for (const [worker, job] of [...busy]) {
        if (job.taking) {
          job.ending = true;  // its answer is being taken: ended once it is
          continue;
        }
        busy.delete(worker);
        used -= job.cost;
        end(worker);
        jobs.push(job);
      }
      for (const job of jobs) job.resolve({ id: job.task.id, cancelled: true });
    },
    close() {
      for (const worker of idle.splice(0)) end(worker);
    },
    // The budget, which may change between tasks.
    set budget(value) {
      budget = value;
      pump();
    },
    // How many workers are alive, and how many run a task.
    get workers() {
      return made;
    },
    get running() {
      return busy.size;
    },
  };
}
