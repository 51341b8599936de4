// The zip of a collection's converted AVBs, written entry by entry as each conversion ends, by
// fflate's streamed zip writer. Each AVB is stored as it is (its bitmaps would take longer to
// deflate than river takes to convert them). The zip is one Blob made of the writer's headers
// and of the AVBs' own Blobs: the bytes of an AVB are read once, a stretch at a time, for the
// writer's checksum, and the stretch that the writer passes on is replaced by the same bytes as
// a slice of the AVB's Blob, so that the zip does not hold the AVBs a second time.
//
//   const zip = zipOfBlobs();
//   await zip.add(name, blob)   -> the name the entry was given
//   await zip.finish()          -> { blob, entries: [{ name, blob }] }
//
// Given `write` (an async function of the zip's next bytes, such as a file's writable stream's),
// the zip is written out instead, each AVB's bytes as they are read, and nothing of it is kept:
// finish() then gives { blob: null, entries } once the last bytes are written. An AVB is added
// only once its bytes before it are written, so that no more than one is held at a time.
//
// Entries are written one after the other in the order added. A name that the zip holds
// already (letter case aside) gets " (2)", " (3)"... before its ending.
import { Zip, ZipPassThrough } from 'fflate';

const STEP = 4 << 20;

export function zipOfBlobs({ step = STEP, mtime = Date.now(), write: out = null } = {}) {
  const parts = [];
  const standIns = new WeakMap();  // a stretch read: the slice of the Blob it came from
  const entries = [];
  const taken = new Set();
  let failure = null;
  let finished = false;
  let written = Promise.resolve();  // the bytes given to `out` so far, written
  const zip = new Zip((error, chunk) => {
    if (error) {
      failure = error;
    } else if (out) {
      written = written.then(() => out(chunk)).catch((problem) => {
        failure = failure || problem;
      });
    } else {
      parts.push(standIns.get(chunk) || chunk);
    }
  });
  let writing = Promise.resolve();

  function freeName(name) {
    const dot = /\.[^./]*$/.exec(name);
    const stem = dot ? name.slice(0, dot.index) : name, ending = dot ? dot[0] : '';
    let chosen = name;
    for (let n = 2; taken.has(chosen.toLowerCase()); ++n) chosen = `${stem} (${n})${ending}`;
    taken.add(chosen.toLowerCase());
    return chosen;
  }

  async function write(name, blob) {
    if (failure) throw failure;  // the zip is broken from there on
    try {
      await stream(name, blob);
    } catch (error) {
      taken.delete(name.toLowerCase());  // the name is free again
      throw error;
    }
    entries.push({ name, blob: out ? null : blob });
  }

  async function stream(name, blob) {
    const entry = new ZipPassThrough(name);
    entry.mtime = mtime;
    // Made on Unix, as a plain file readable by all: unzip then takes the name as UTF-8, as
    // its flag says (for a zip "made on MS-DOS" Info-ZIP converts it from a DOS code page).
    entry.os = 3;
    entry.attrs = 0o100644 << 16;
    // Every stretch is read before the entry begins: an AVB that cannot be read (a browser
    // that has no room left for Blobs gives NotReadableError) is left out, the zip staying
    // whole. One AVB is then held twice, for a moment.
    const stretches = [];
    for (let at = 0; at === 0 || at < blob.size; at += step) {
      const slice = blob.slice(at, Math.min(blob.size, at + step));
      const bytes = new Uint8Array(await slice.arrayBuffer());
      standIns.set(bytes, slice);
      stretches.push(bytes);
    }
    // A stretch's checksum at a time, each in a task of its own, so that the page keeps
    // answering (the checksum of 4 MiB took about 10 ms).
    try {
      zip.add(entry);
      for (let i = 0; i < stretches.length; ++i) {
        if (i > 0) await new Promise((resolve) => setTimeout(resolve, 0));
        entry.push(stretches[i], i === stretches.length - 1);
        stretches[i] = null;
      }
    } catch (error) {
      failure = failure || error;
    }
    await written;
    if (failure) throw failure;  // the zip is broken from there on
  }

  return {
    add(name, blob) {
      if (finished) return Promise.reject(new Error('the zip is finished'));
      const chosen = freeName(name);
      const done = writing.then(() => write(chosen, blob));
      writing = done.catch(() => {});
      return done.then(() => chosen);
    },
    async finish() {
      finished = true;
      await writing;
      zip.end();
      await written;
      if (failure) throw failure;
      const blob = out ? null : new Blob(parts, { type: 'application/zip' });
      return { blob, entries: entries.slice() };
    },
  };
}
