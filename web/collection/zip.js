// The zip of a collection's converted AVBs, written entry by entry as each conversion ends, by
// fflate's streamed zip writer. Each AVB is stored as it is (its bitmaps would take longer to
// deflate than river takes to convert them). The zip is one Blob made of the writer's headers
// and of the AVBs' own Blobs, whole: an AVB's checksum is the one the worker gave with it, or
// else its bytes are read once, as the Blob's stream gives them, for it; the entry is then
// given the AVB's Blob itself. No slice is cut from an AVB: the browser copies the bytes of a
// slice that cuts into one of the Blob's items (a stretch of 4 MiB read at a time took a copy
// of most of every AVB), and counts the copies against the Blobs it keeps.
//
//   const zip = zipOfBlobs();
//   await zip.add(name, blob, crc)  -> the name the entry was given
//   await zip.finish()              -> { blob, entries: [{ name, blob }] }
//
// `crc`, where known (the worker that made the AVB gives it: checksum() below, over the bytes it
// held), spares reading the AVB back: only its last byte is read then, to be sure the browser
// kept it.
//
// Given `write` (an async function of the zip's next bytes, such as a file's writable stream's),
// the zip is written out instead, each AVB's bytes as they were read, and nothing of it is kept:
// finish() then gives { blob: null, entries } once the last bytes are written. An AVB is added
// only once its bytes before it are written, so that no more than one is held at a time.
//
// Entries are written one after the other in the order added. A name that the zip holds
// already (letter case aside) gets " (2)", " (3)"... before its ending.
import { Zip, ZipPassThrough } from 'fflate';

const STEP = 4 << 20;

// The zip's checksum of bytes given in order: push(bytes) each, then value(). fflate's own.
export function checksum() {
  const sum = new ZipPassThrough('');
  sum.ondata = () => {};
  return {
    push: (bytes) => sum.push(bytes, false),
    value() {
      sum.push(new Uint8Array(0), true);
      return sum.crc;
    },
  };
}

export function zipOfBlobs({ mtime = Date.now(), write: out = null } = {}) {
  const parts = [];
  const standIns = new WeakMap();  // what the writer is given for an AVB: its Blob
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

  async function write(name, blob, crc) {
    if (failure) throw failure;  // the zip is broken from there on
    try {
      await stream(name, blob, crc);
    } catch (error) {
      taken.delete(name.toLowerCase());  // the name is free again
      throw error;
    }
    entries.push({ name, blob: out ? null : blob });
  }

  async function stream(name, blob, crc) {
    // The AVB is read before its entry begins: one that cannot be read (a browser that has no
    // room left for Blobs gives NotReadableError) is left out, the zip staying whole. Its last
    // byte only, where its checksum is known and the zip kept (a slice of one byte: a copy of
    // no weight); else the whole AVB. Written out, its bytes are held until they are, one AVB
    // at a time.
    const read = out ? [] : null;
    if (crc === null || read) {
      const sum = checksum();
      const reader = blob.stream().getReader();
      // The stream's chunks can come many in one task: 4 MiB of checksum a task at most (4 MiB
      // took about 10 ms), so that the page keeps answering.
      for (let since = 0; ;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (since >= STEP) {
          await new Promise((resolve) => setTimeout(resolve, 0));
          since = 0;
        }
        sum.push(value);
        since += value.length;
        if (read) read.push(value);
      }
      crc = sum.value();
    } else if (blob.size > 0) {
      await blob.slice(blob.size - 1).arrayBuffer();
    }
    // Stored, its checksum and size known: the entry fflate is given is the AVB's Blob, or the
    // bytes read, as they are.
    const entry = {
      filename: name, size: blob.size, crc, compression: 0, mtime,
      // Made on Unix, as a plain file readable by all: unzip then takes the name as UTF-8, as
      // its flag says (for a zip "made on MS-DOS" Info-ZIP converts it from a DOS code page).
      os: 3, attrs: 0o100644 << 16,
    };
    try {
      zip.add(entry);
      if (read) {
        if (read.length === 0) read.push(new Uint8Array(0));
        read.forEach((bytes, i) => entry.ondata(null, bytes, i === read.length - 1));
      } else {
        const standIn = { length: blob.size };
        standIns.set(standIn, blob);
        entry.ondata(null, standIn, true);
      }
    } catch (error) {
      failure = failure || error;
    }
    await written;
    if (failure) throw failure;  // the zip is broken from there on
  }

  return {
    add(name, blob, crc = null) {
      if (finished) return Promise.reject(new Error('the zip is finished'));
      const chosen = freeName(name);
      const done = writing.then(() => write(chosen, blob, crc));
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
