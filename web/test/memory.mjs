// The memory of the browser for the page's benchmarks (not a test): the sum of the proportional
// set sizes of anonymous and shared memory (Pss_Anon and Pss_Shmem in /proc/PID/smaps_rollup)
// of the browser's process and all its descendants, so that memory shared between them counts
// once; the mapped program and library files, the same for any page, are left out.
import fs from 'node:fs';

const KiB = 1024, MiB = 1024 * 1024;

// The browser's process and its descendants, and the sum of their memory in bytes.
export function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (error) {
      // gone meanwhile
    }
  }
  const tree = [];
  for (const todo = [root]; todo.length > 0;) {
    const pid = todo.pop();
    tree.push(pid);
    todo.push(...(children.get(pid) || []));
  }
  return tree;
}
export function pss(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      for (const kind of ['Pss_Anon', 'Pss_Shmem']) {
        const found = rollup.match(new RegExp(`^${kind}:\\s+(\\d+) kB`, 'm'));
        if (found) total += Number(found[1]) * KiB;
      }
    } catch (error) {
      // gone meanwhile
    }
  }
  return total;
}

// Samples the browser's memory every 10 ms (the process list every 200 ms) until stopped;
// returns the highest and the last sample.
export function sampler(root) {
  let pids = processTree(root);
  let peak = 0, last = 0, ticks = 0;
  const timer = setInterval(() => {
    if (++ticks % 20 === 0) pids = processTree(root);
    last = pss(pids);
    peak = Math.max(peak, last);
  }, 10);
  return { stop: () => { clearInterval(timer); return { peak, last }; },
           now: () => pss(processTree(root)) };
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The browser's memory once it no longer falls: the lowest of the samples taken every 250 ms
// over `seconds`, stopping early once four in a row lie within 2 MiB of one another.
export async function settledMemory(root, seconds) {
  const seen = [];
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    seen.push(pss(processTree(root)));
    const recent = seen.slice(-4);
    if (recent.length === 4 && Math.max(...recent) - Math.min(...recent) < 2 * MiB) break;
    await pause(250);
  }
  return Math.min(...seen);
}

// The memory of a page at rest: once its worker has started (the page starts one as it opens,
// for river's runtime and a few conversions of its own, see worker.js) and the samples taken
// every 250 ms no longer change, four in a row within 2 MiB, for `seconds` at most: the
// lowest of those four. The lowest sample before it (settledMemory's) is the page in its first
// moments, before its worker had taken any memory.
export async function restingMemory(page, root, seconds) {
  const end = Date.now() + seconds * 1000;
  while (page.workers().length === 0 && Date.now() < end) await pause(50);
  const seen = [];
  while (Date.now() < end) {
    seen.push(pss(processTree(root)));
    const recent = seen.slice(-4);
    if (recent.length === 4 && Math.max(...recent) - Math.min(...recent) < 2 * MiB) break;
    await pause(250);
  }
  return Math.min(...seen.slice(-4));
}

// The browser's process: this one's child (playwright starts it directly).
export function browserRoot() {
  const ours = processTree(process.pid).filter((pid) => pid !== process.pid);
  const browsers = ours.filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'chromium';
    } catch (error) {
      return false;
    }
  });
  return browsers.find((pid) => {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === process.pid;
  });
}
