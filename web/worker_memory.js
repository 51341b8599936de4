// The memory of the files that river writes in the worker: pieces of CHUNK bytes, cut where it
// can be from memory already in use. Memory written for the first time costs the system a fault
// for every page, and that was most of the time of river's writes. So the stretches of the
// inputs that river has read past are not let go but kept as `spare`, and the pieces of the
// files written are cut from them: the side files of easy mode take the memory of the inputs
// they were copied from. The pieces of side files that a conversion has read to their end
// (`readPast`, see worker_files.js) are whole pieces, which the pieces written next reuse.
'use strict';

// A file's pieces are CHUNK bytes each; its first piece grows as a small file does up to SMALL
// bytes (see worker_files.js).
export const CHUNK = 128 << 10;
export const SMALL = 64 << 10;

// The memory of the worker's files: made once, and given to every part that writes or reads
// them. `recycling` while river's conversion runs.
export function createMemory() {
  return {
    spare: [],  // [{ bytes, used, live }]: a stretch, its bytes before `used` cut into pieces
    cutFrom: new WeakMap(),  // a piece cut from a stretch: that stretch
    // A piece of a file made from the memory of newPiece is a view of its first bytes, as far
    // as the file has been written there, and grows within that memory as the file does: the
    // memory of such a view.
    roomOf: new WeakMap(),
    readPast: [],
    recycling: false,
    // While set, a copy between files shares their bytes (copyFileRange, worker_files.js); the
    // windows of the Blobs referred to that were read, by Blob and index, and their count.
    sharing: false,
    windows: new Map(),
    windowCount: 0,
  };
}

// Lets go of `bytes` (ArrayBuffer.prototype.transfer, where the browser has it); nothing may use
// them afterwards. Chromium gives the memory back only at the next garbage collection all the
// same (see collectNow). A piece cut from a stretch (see newPiece) gives its stretch's memory
// back with the last of its pieces.
export function release(memory, bytes) {
  bytes = memory.roomOf.get(bytes) || bytes;
  const stretch = memory.cutFrom.get(bytes);
  if (stretch) {
    memory.cutFrom.delete(bytes);
    if (--stretch.live === 0 && stretch.used === stretch.bytes.length) {
      release(memory, stretch.bytes);
    }
    return;
  }
  if (bytes.byteLength !== bytes.buffer.byteLength) return;  // the rest of its buffer is in use
  // A small file's piece goes with the next collection: letting go of each took as long as
  // that of a large one, 1 ms in all for the small files of a 10 MiB pair.
  if (bytes.byteLength < SMALL) return;
  if (bytes.buffer.transfer && !bytes.buffer.detached) bytes.buffer.transfer(0);
}

// A stretch of an input that river has read past: kept for pieces, or let go when too small.
export function keepSpare(memory, bytes) {
  if (bytes.length < CHUNK || bytes.buffer.detached) {
    release(memory, bytes);
  } else {
    memory.spare.push({ bytes, used: 0, live: 0 });
  }
}

// The memory of a new piece, CHUNK bytes that may hold anything (see roomOf): one read past if
// there is one, else one cut from the spare, else new memory.
export function newPiece(memory) {
  const reused = memory.readPast.pop();
  if (reused) return reused;
  const spare = memory.spare;
  while (spare.length > 0) {
    const stretch = spare[0];
    if (stretch.used + CHUNK <= stretch.bytes.length) {
      const piece = stretch.bytes.subarray(stretch.used, stretch.used + CHUNK);
      stretch.used += CHUNK;
      stretch.live++;
      memory.cutFrom.set(piece, stretch);
      return piece;
    }
    // The rest of a stretch, less than a piece, is not used.
    retire(memory, spare.shift());
  }
  return new Uint8Array(CHUNK);
}

// A stretch from which no more pieces are cut: let go now if none of its pieces is in use,
// else with the last of them (see release).
function retire(memory, stretch) {
  stretch.used = stretch.bytes.length;
  if (stretch.live === 0) release(memory, stretch.bytes);
}

// At the end of a task: the stretches not cut up are let go, and the others with their last
// piece, with `fetched` (the task's stretches of its inputs), once the task's answer is on its
// way: in a task of their own after this one, since the page waits for nothing of them (and
// ends a conversion's worker with its answer). Letting them go took 2 ms of a 10 MiB pair's.
export function letSpareGo(memory, fetched) {
  const pieces = memory.readPast.splice(0), stretches = memory.spare.splice(0);
  setTimeout(() => {
    for (const ranges of fetched) for (const range of ranges) release(memory, range.bytes);
    for (const piece of pieces) release(memory, piece);
    for (const stretch of stretches) retire(memory, stretch);
  }, 0);
}
