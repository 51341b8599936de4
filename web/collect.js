// collectNow(): has the garbage collector of this page or worker run there and then. Chromium
// gives back the memory of a Blob, and of an array let go (detached or not), only at a
// collection, and its collector counts neither a Blob's size nor the memory of a worker that
// waits for its next task: a converted AVB let go, or what a worker had read ahead, could stay
// for minutes or for good. It does count the size of an ArrayBuffer, even one never written (so
// that no memory stands behind it): a few of them made and dropped at once have it collect now
// (one alone only starts a collection that may end a second or more later). Called with nothing
// of what was let go in reach: a variable that still held it would keep it for this collection.
// Imported by both the page and the worker.
'use strict';

const COLLECT_NUDGES = 4;
const COLLECT_NUDGE = 128 << 20;
let collectNudge = null;

export function collectNow() {
  for (let i = 0; i < COLLECT_NUDGES; ++i) {
    try {
      collectNudge = new ArrayBuffer(COLLECT_NUDGE);
    } catch (error) {
      break;  // no room for even the hint: the collector runs when it will
    }
    collectNudge = null;
  }
}
