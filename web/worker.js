// The worker of river.html. It follows the WebAssembly build of river (RiverModule) in the same
// script and does every task in the in-memory file system, so the page stays responsive however
// large the files are. The user's files are not copied in: each lies in the task's directory
// as a file that reads its bytes from the File itself when river reads them. Only what river
// writes (the side files of easy mode and the converted AVB) takes memory here, and the page
// gives all of it back by ending the worker: it starts a fresh one for every conversion, which
// converts a small pair of its own a few times while it waits (see warmUp).
//
// A task is a message {id, kind: 'convert', head, body, progress, inspect, held} or {id, kind:
// 'inspect', file}, each file a File. A conversion first inspects the files that `inspect` names
// ('head', 'body'), from the stretches it has fetched for river, and answers each at once with
// {id, kind: 'inspected', which, ...} as an inspect task answers; the page can end the worker
// then, before river has run, should the pair not be one to convert. `held` names the file of
// the pair that the worker holds ready (see hold()), if any. While a conversion runs, and when
// its task asked for it with `progress`, the worker tells how far it is with messages {id,
// kind: 'progress', done, total}: the bytes river has written so far, of about twice the pair's
// size that easy mode writes in all (its side files, then the converted AVB). The answer is
// {id, kind, lines, status, output, report, summary, inspected, ms}: river's own lines and exit
// status, the converted AVB as a Blob (or null), the report of the AVB previewed (or null),
// avbinfo's text summary of it, which AVB that is ('output', 'file' or null), and how long
// river took. A task {kind: 'edit'} rebuilds an AVB with pictures replaced (edit_worker.js).
'use strict';

let runtime = null;
let printed = [];
let input = [];

const READ_WINDOW = 8 << 20;
const FIRST_READ = 64 << 10;
// How far river's reads go on past a stretch before it is let go: the split copies each image
// of a head twice over (as the image and as its first mask), so it comes back by an image's size.
const BEHIND = 2 << 20;
const PREFETCH = 256 << 20;
// What the current conversion has written, of about how much in all, and where its progress goes.
let expected = { written: 0, total: 0, report: null };

// The compiled WebAssembly module, which the page gives to each worker with its first message
// {kind: 'module', module}: the first worker of the page, given null, compiles it and hands it
// to the page, and every later one shares its compiled code instead of compiling its own (a
// fresh worker's conversion and inspection took a tenth longer).
let compiled = null;

function loadRuntime() {
  if (!runtime) {
    const options = {
      print: (line) => printed.push(line),
      printErr: (line) => printed.push(line),
      // Standard input: the bytes of the current task, then its end.
      stdin: () => (input.length > 0 ? input.shift() : null),
    };
    let refused = null;
    const failing = new Promise((resolve, reject) => {
      refused = reject;
    });
    if (compiled) {
      const module = compiled;
      options.instantiateWasm = (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
                                                      refused);
        return {};
      };
    } else {
      // The runtime compiles its module from the bytes it carries, with this call.
      const plain = WebAssembly.instantiate;
      WebAssembly.instantiate = (bytes, imports) => {
        WebAssembly.instantiate = plain;
        return plain(bytes, imports).then((made) => {
          compiled = made.module;
          self.postMessage({ kind: 'module', module: made.module });
          return made;
        });
      };
    }
    runtime = Promise.race([RiverModule(options), failing]).then((module) => {
      // The runtime starts with a umask that leaves nothing to a new file's owner; a process
      // normally inherits 022, under which river's output is readable, as it is on disk.
      module._umask(0o022);
      storeInChunks(module.FS);
      quickLookups(module.FS);
      return module;
    });
  }
  return runtime;
}

// Lets go of `bytes` (ArrayBuffer.prototype.transfer, where the browser has it); nothing may use
// them afterwards. Chromium gives the memory back only at the next garbage collection all the
// same (see collectNow). A piece cut from a stretch (see newPiece) gives its stretch's memory
// back with the last of its pieces.
function release(bytes) {
  bytes = roomOf.get(bytes) || bytes;
  const stretch = cutFrom.get(bytes);
  if (stretch) {
    cutFrom.delete(bytes);
    if (--stretch.live === 0 && stretch.used === stretch.bytes.length) release(stretch.bytes);
    return;
  }
  if (bytes.byteLength !== bytes.buffer.byteLength) return;  // the rest of its buffer is in use
  // A small file's piece goes with the next collection: letting go of each took as long as
  // that of a large one, 1 ms in all for the small files of a 10 MiB pair.
  if (bytes.byteLength < SMALL) return;
  if (bytes.buffer.transfer && !bytes.buffer.detached) bytes.buffer.transfer(0);
}

// Memory written for the first time costs the system a fault for every page, and that was most
// of the time of river's writes. So the stretches of the inputs that river has read past are
// not let go but kept in `spare`, and the pieces of the files written are cut from them: the
// side files of easy mode take the memory of the inputs they were copied from.
const spare = [];  // [{ bytes, used, live }]: a stretch, its bytes before `used` cut into pieces
const cutFrom = new WeakMap();  // a piece cut from a stretch: that stretch

function keepSpare(bytes) {
  if (bytes.length < CHUNK || bytes.buffer.detached) {
    release(bytes);
  } else {
    spare.push({ bytes, used: 0, live: 0 });
  }
}

// The pieces of side files that a conversion has read to their end (see storeInChunks): whole
// pieces, which the pieces written next reuse. `recycling` while river's conversion runs.
const readPast = [];
let recycling = false;

// The memory of a new piece, CHUNK bytes that may hold anything (see roomOf): one read past if
// there is one, else one cut from the spare, else new memory.
function newPiece() {
  const reused = readPast.pop();
  if (reused) return reused;
  while (spare.length > 0) {
    const stretch = spare[0];
    if (stretch.used + CHUNK <= stretch.bytes.length) {
      const piece = stretch.bytes.subarray(stretch.used, stretch.used + CHUNK);
      stretch.used += CHUNK;
      stretch.live++;
      cutFrom.set(piece, stretch);
      return piece;
    }
    // The rest of a stretch, less than a piece, is not used.
    retire(spare.shift());
  }
  return new Uint8Array(CHUNK);
}

// A stretch from which no more pieces are cut: let go now if none of its pieces is in use,
// else with the last of them (see release).
function retire(stretch) {
  stretch.used = stretch.bytes.length;
  if (stretch.live === 0) release(stretch.bytes);
}

// At the end of a task: the stretches not cut up are let go, and the others with their last
// piece, with `fetched` (the task's stretches of its inputs), once the task's answer is on its
// way: in a task of their own after this one, since the page waits for nothing of them (and
// ends a conversion's worker with its answer). Letting them go took 2 ms of a 10 MiB pair's.
function letSpareGo(fetched) {
  const pieces = readPast.splice(0), stretches = spare.splice(0);
  setTimeout(() => {
    for (const ranges of fetched) for (const range of ranges) release(range.bytes);
    for (const piece of pieces) release(piece);
    for (const stretch of stretches) retire(stretch);
  }, 0);
}

// A piece of a file made from the memory of newPiece is a view of its first bytes, as far as the
// file has been written there, and grows within that memory as the file does; the rest of the
// memory holds what it held before (bytes of an input or of a side file) until it is written,
// and reads as zeros: zeroing a whole piece when it was taken wrote most of it twice, as it was
// written over at once. The memory of such a view.
const roomOf = new WeakMap();

// The in-memory file system keeps a file in one array, which it replaces by a larger copy as
// the file grows: the side files and the converted AVB, written in blocks, were copied again
// and again, and the last copy held up to twice the file's size. Here a file is kept in pieces
// of CHUNK bytes instead, each piece made once: a file's first piece grows as a small file
// does up to SMALL bytes, and is then made whole, as every later piece is (a side file's first
// piece grown by doubling was made four times over, a third of the time of river's writes).
// A piece, whatever its memory, holds the file's bytes up to its length; past it they are 0.
// The converted AVB goes to the page as its pieces. A file's last piece takes its memory whole,
// and pieces of 512 KiB had the side files of a 10 MiB pair (masks of 64 to 96 KiB among them)
// take twice their size, memory written for the first time, each page of it a fault, when the
// converted AVB reused it: river's writes took 16 to 17 ms in a profile of the worker, 11 to 12
// with pieces of 128 KiB.
const CHUNK = 128 << 10;
const SMALL = 64 << 10;
const KEPT = 4096;  // of a side file read to its end (see FS.close in storeInChunks)

function storeInChunks(FS) {
  const MEMFS = FS.filesystems.MEMFS;
  const ops = MEMFS.ops_table.file.stream;
  // A view of bytes of the runtime's memory (an Int8Array) as unsigned bytes, so that copies
  // between it and the pieces are plain copies.
  const bytes = (array, offset, length) =>
    new Uint8Array(array.buffer, array.byteOffset + offset, length);
  const pieces = (node) => {
    if (!node.chunks) {
      const old = node.contents && node.usedBytes > 0 ? node.contents : null;
      node.chunks = [];
      node.contents = null;
      const size = node.usedBytes;
      node.usedBytes = 0;
      if (old) put(node, new Uint8Array(old.subarray(0, size)), 0, size, 0);
    }
    return node.chunks;
  };
  const put = (node, buffer, offset, length, position) => {
    if (node.readPast) throw new FS.ErrnoError(29);  // EIO: its pieces are reused
    const chunks = pieces(node);
    for (let at = position, done = 0; done < length;) {
      const index = Math.floor(at / CHUNK);
      const from = at - index * CHUNK;
      const n = Math.min(length - done, CHUNK - from);
      let chunk = chunks[index];
      if (!chunk || chunk.length < from + n) {
        const was = chunk ? chunk.length : 0;
        let room = chunk && roomOf.get(chunk);
        let grown;
        if (room) {
          grown = room.subarray(0, from + n);  // the same memory, further
        } else {
          const size = index > 0 ? CHUNK : Math.max(from + n, 2 * was);
          if (size >= SMALL) room = newPiece();
          grown = room ? room.subarray(0, from + n) : new Uint8Array(size);
          if (chunk) {
            grown.set(chunk);
            release(chunk);
          }
        }
        if (room) {
          roomOf.set(grown, room);
          grown.fill(0, was, from);  // bytes skipped over read as zeros
        }
        chunks[index] = chunk = grown;
      }
      chunk.set(bytes(buffer, offset + done, n), from);
      at += n;
      done += n;
    }
    node.usedBytes = Math.max(node.usedBytes, position + length);
    node.timestamp = Date.now();
    return length;
  };
  ops.write = (stream, buffer, offset, length, position) => {
    const done = put(stream.node, buffer, offset, length, position);
    expected.written += done;
    if (expected.report) expected.report();
    return done;
  };
  ops.read = (stream, buffer, offset, length, position) => {
    const node = stream.node;
    const chunks = pieces(node);
    const end = Math.min(node.usedBytes, position + length);
    // A file read to its end keeps only its first piece (see FS.close below): a read of the
    // rest is an error, never other bytes.
    if (node.readPast && end > KEPT) throw new FS.ErrnoError(29);  // EIO
    if (recycling && position <= (stream.readTo || 0)) {
      stream.readTo = Math.max(stream.readTo || 0, end);
    }
    for (let at = position; at < end;) {
      const index = Math.floor(at / CHUNK);
      const from = at - index * CHUNK;
      const n = Math.min(end - at, CHUNK - from);
      const target = bytes(buffer, offset + at - position, n);
      const chunk = chunks[index];
      const have = chunk ? Math.max(0, Math.min(n, chunk.length - from)) : 0;
      if (have > 0) target.set(chunk.subarray(from, from + have));
      if (have < n) target.fill(0, have);  // a hole, or a piece not yet grown so far
      at += n;
    }
    return Math.max(0, end - position);
  };
  ops.allocate = (stream, offset, length) => {
    pieces(stream.node);
    stream.node.usedBytes = Math.max(stream.node.usedBytes, offset + length);
  };
  // A file unlinked while no stream has it open, as easy mode's side files are once the
  // converted AVB is in place, gives its pieces back at once.
  const dirOps = MEMFS.ops_table.dir.node;
  const unlink = dirOps.unlink;
  dirOps.unlink = (parent, name) => {
    const node = parent.contents[name];
    unlink(parent, name);
    if (node && node.chunks && !FS.streams.some((stream) => stream && stream.node === node)) {
      for (const chunk of node.chunks) if (chunk) release(chunk);
      node.chunks = [];
      node.usedBytes = 0;
    }
  };
  // In a conversion, a side file that river has read from its start to its end and closed, and
  // that no stream has open, is not read again but for the size of an image, in its first bytes
  // (the build copies each side file into the converted AVB once): its other pieces are reused
  // for the pieces written next, memory already in use instead of new memory, each page of which
  // costs a fault. That was most of the time of river's writes.
  const close = FS.close;
  FS.close = (stream) => {
    const node = stream.node;
    close(stream);
    const reading = (stream.flags & 3) === 0;  // O_RDONLY
    if (!recycling || !reading || !node.chunks || (stream.readTo || 0) < node.usedBytes ||
        FS.streams.some((other) => other && other.node === node)) {
      return;
    }
    const [first, ...rest] = node.chunks;
    if (!first || !roomOf.has(first)) return;  // a small file's one piece
    for (const piece of [first, ...rest]) {
      const room = piece && roomOf.get(piece);
      if (room) readPast.push(room);
    }
    node.chunks = [first.slice(0, KEPT)];
    node.readPast = true;
  };
  ops.mmap = () => {
    throw new FS.ErrnoError(43);  // ENODEV: river maps no file
  };
  MEMFS.resizeFileStorage = (node, size) => {
    if (node.readPast) throw new FS.ErrnoError(29);  // EIO: its pieces are reused
    const chunks = pieces(node);
    if (size < node.usedBytes) {
      const count = Math.ceil(size / CHUNK);
      for (const gone of chunks.splice(count)) if (gone) release(gone);
      const last = chunks[count - 1];
      const keep = size - (count - 1) * CHUNK;
      if (last && roomOf.has(last)) {
        if (last.length > keep) {
          chunks[count - 1] = last.subarray(0, keep);
          roomOf.set(chunks[count - 1], roomOf.get(last));
        }
      } else if (last) {
        last.fill(0, keep);
      }
    }
    node.usedBytes = size;
  };
  MEMFS.getFileDataAsTypedArray = (node) => {
    const all = new Uint8Array(node.usedBytes);
    ops.read({ node }, all, 0, node.usedBytes, 0);
    return all;
  };
}

// river names its files by bare names in the current directory, and looks each up again and
// again: before it opens, replaces or removes one, and at each of these it checks the
// directory's own entry ("."), to know whether the listing it keeps of it is still current.
// That is about 1,200 lookups in a conversion of a 10 MiB pair, and the file system resolved,
// split and joined the whole path anew for each. Here "." and a bare name are found in the
// current directory directly, with the same checks; anything else (a path with a slash, "..",
// a link, a mount point, a lookup of a parent) goes the file system's own way.
function quickLookups(FS) {
  const lookupPath = FS.lookupPath;
  let here = null, herePath = null;  // the current directory, and the path it was found at
  const current = () => {
    const linked = here && (here === FS.root || here.parent.contents[here.name] === here);
    if (!linked || herePath !== FS.cwd()) {
      herePath = FS.cwd();
      here = lookupPath(herePath, { follow: true }).node;
    }
    return here;
  };
  FS.lookupPath = (path, opts = {}) => {
    if (typeof path !== 'string' || path === '' || path === '..' || path.includes('/') ||
        opts.parent) {
      return lookupPath(path, opts);
    }
    const dir = current();
    if (!dir || FS.isMountpoint(dir)) return lookupPath(path, opts);
    if (path === '.') return { path: herePath, node: dir };
    const node = FS.lookupNode(dir, path);  // throws as the file system's own lookup does
    if (FS.isMountpoint(node) || FS.isLink(node.mode)) return lookupPath(path, opts);
    return { path: (herePath === '/' ? '/' : herePath + '/') + path, node };
  };
}

// The file's bytes as one Blob, made here so that the page gets it without a copy. Its items
// end where each bitmap that `report` (avbinfo's report of the file, or null) names begins and
// ends: a picture the page cuts from it is then made of whole items, which the browser shares
// instead of copying. The items are views of the pieces, and go into a Blob some GROUP bytes at
// a time, each piece let go once a Blob holds its bytes: a Blob for each bitmap took two to three
// times as long (each Blob is a request to the browser), and one for the whole file held the
// file twice while it was made. Blobs of 16 MiB had the 100 MiB pair's save button come 354 to
// 365 ms after the choice, Blobs of 64 MiB 285 to 306, with the same peak of memory.
const GROUP = 64 << 20;

function fileBlob(FS, path, report) {
  const node = FS.lookupPath(path).node;
  if (node.readPast) throw new FS.ErrnoError(29);  // EIO: its pieces are reused
  const chunks = node.chunks || [];
  const size = node.usedBytes;
  const cuts = new Set([0, size]);
  if (report) {
    const bitmaps = [report.icon];
    for (const table of report.tables) {
      for (const group of table.groups) bitmaps.push(...group.bitmaps);
    }
    for (const b of bitmaps) {
      if (!b.picture) continue;
      for (const at of [b.start, b.end]) if (at > 0 && at < size) cuts.add(at);
    }
  }
  const ends = [...cuts].sort((x, y) => x - y);
  const parts = [];
  let items = [], grouped = 0;  // the items of the next Blob, and their bytes
  let released = 0;  // the pieces before this one are let go
  for (let i = 1; i < ends.length; ++i) {
    for (let at = ends[i - 1]; at < ends[i];) {
      const index = Math.floor(at / CHUNK);
      const from = at - index * CHUNK;
      const n = Math.min(ends[i] - at, CHUNK - from);
      const piece = chunks[index];
      const have = piece ? Math.max(0, Math.min(n, piece.length - from)) : 0;
      if (have > 0) items.push(piece.subarray(from, from + have));
      if (have < n) items.push(new Uint8Array(n - have));  // a hole, or a piece not grown so far
      at += n;
      grouped += n;
    }
    if (grouped < GROUP && ends[i] !== size) continue;
    parts.push(new Blob(items, { type: 'application/octet-stream' }));
    items = [];
    grouped = 0;
    const end = ends[i];
    for (; released < Math.floor(end / CHUNK) || (end === size && released < chunks.length);
         ++released) {
      if (chunks[released]) release(chunks[released]);
      chunks[released] = null;
    }
  }
  node.chunks = [];
  node.usedBytes = 0;
  // One Blob of the others costs a few milliseconds more, even of one.
  return parts.length === 1 ? parts[0] : new Blob(parts, { type: 'application/octet-stream' });
}

// A file of the task's directory that reads from `blob` (a File) whenever river reads it, so
// that its bytes are never copied whole into the file system. Each read of a File is a request
// to the browser, so the bytes come a stretch at a time and are kept in `ranges`
// ([{start, bytes}], some fetched beforehand): 64 KiB where a read lands somewhere new, as
// avbinfo's reads of each bitmap's header do, twice as much as last time up to 8 MiB while the
// reads go on where the last one ended, as river's copies do. The programs read forward, so a
// stretch is let go once a read lies past it, and read again should one come back to it; unless
// the stretches are `lent` (the conversion's own, read by an inspection before it): those are
// only passed over, and stay for river.
function placeReadThrough(FS, name, blob, ranges = [], lent = false) {
  const parent = FS.lookupPath('.').node;
  const node = FS.createNode(parent, name, 0o100644, 0);
  node.timestamp = blob.lastModified || Date.now();
  node.node_ops = {
    getattr: (n) => ({
      dev: 1, ino: n.id, mode: n.mode, nlink: 1, uid: 0, gid: 0, rdev: 0, size: blob.size,
      atime: new Date(n.timestamp), mtime: new Date(n.timestamp), ctime: new Date(n.timestamp),
      blksize: 4096, blocks: Math.ceil(blob.size / 4096),
    }),
    setattr: (n, attr) => {
      if (attr.size !== undefined) throw new FS.ErrnoError(63);  // EPERM: it cannot change
      if (attr.mode !== undefined) n.mode = attr.mode;
      if (attr.timestamp !== undefined) n.timestamp = attr.timestamp;
    },
  };
  let lastEnd = -1, fetchedEnd = -1, lastSize = 0;
  // The stretch that holds byte `at`, fetched when no kept one does.
  const stretch = (at) => {
    while (ranges.length > 0 && ranges[0].start + ranges[0].bytes.length + BEHIND <= at) {
      const passed = ranges.shift();
      if (!lent) keepSpare(passed.bytes);
    }
    const kept = ranges.find((r) => r.start <= at && at < r.start + r.bytes.length);
    if (kept) return kept;
    const onward = at === lastEnd || at === fetchedEnd;
    lastSize = onward ? Math.min(READ_WINDOW, Math.max(FIRST_READ, 2 * lastSize)) : FIRST_READ;
    let bytes;
    try {
      bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(
                blob.slice(at, at + lastSize)));
    } catch (error) {
      throw new FS.ErrnoError(29);  // EIO: the file is gone or changed since it was chosen
    }
    const fetched = { start: at, bytes };
    fetchedEnd = at + bytes.length;
    ranges.push(fetched);
    ranges.sort((x, y) => x.start - y.start);
    return fetched;
  };
  node.stream_ops = {
    read: (stream, buffer, offset, length, position) => {
      const end = Math.min(blob.size, position + length);
      let at = position;
      while (at < end) {
        const range = stretch(at);
        const from = at - range.start;
        const part = range.bytes.subarray(from, Math.min(range.bytes.length, from + end - at));
        if (part.length === 0) break;  // the file is shorter than it was
        buffer.set(part, offset + at - position);
        at += part.length;
      }
      lastEnd = at;
      return at - position;
    },
    llseek: (stream, offset, whence) => {
      const position = offset + (whence === 1 ? stream.position : whence === 2 ? blob.size : 0);
      if (position < 0) throw new FS.ErrnoError(28);  // EINVAL
      return position;
    },
  };
  parent.contents[name] = node;
}

// Fetches the first stretches of `files` (up to PREFETCH bytes in all), all at once: the browser
// reads them in parallel, several times faster than one after the other. A stretch is 8 MiB, or
// a quarter of a smaller file in whole pieces (at least two): a file of 4 MiB read in one
// stretch took half as long again as in four.
async function prefetch(files, budget = PREFETCH) {
  const fetched = files.map(() => []);
  const reads = [];
  for (let f = 0; f < files.length; ++f) {
    const step = Math.min(READ_WINDOW, Math.max(2 * CHUNK,
                                                Math.ceil(files[f].size / 4 / CHUNK) * CHUNK));
    for (let start = 0; start < files[f].size && budget > 0; start += step) {
      budget -= step;
      reads.push(files[f].slice(start, start + step).arrayBuffer().then(
        (bytes) => fetched[f].push({ start, bytes: new Uint8Array(bytes) }), () => {}));
    }
  }
  await Promise.all(reads);
  for (const ranges of fetched) ranges.sort((x, y) => x.start - y.start);
  return fetched;
}

// The one file given of a pair, which the page asks to be held ready with a message {kind:
// 'hold', file} (file null: nothing held) while the other is being chosen: its first stretches
// (up to half of PREFETCH) are fetched at once, and the conversion that follows takes them
// instead of waiting for them. Anything else held is let go.
let held = null;  // { fetching: a promise of the stretches, taken, ready }

// While a file is held, memory for the conversion that follows is made ready too, as much as
// the file's size (up to READY), a step a task until it is done or the hold ends: memory
// written for the first time costs a fault for each page, and the side files that river writes
// took most of theirs so (the inputs' stretches that they reuse come free only as river reads
// past them). The conversion cuts its first pieces from it (see newPiece).
const READY = 64 << 20;
const READY_STEP = 2 << 20;

function makeReady(mine, left) {
  if (held !== mine || left <= 0) return;
  const slab = new Uint8Array(Math.min(left, READY_STEP));
  slab.fill(0);  // each page written once, now
  mine.ready.push(slab);
  setTimeout(() => makeReady(mine, left - slab.length), 0);
}

function hold(file) {
  letGoHeld();
  if (!file) return;
  const mine = { fetching: prefetch([file], PREFETCH / 2).then((fetched) => fetched[0]),
                 ready: [] };
  held = mine;
  setTimeout(() => makeReady(mine, Math.min(READY, file.size)), 0);
  // The code of a fresh worker runs slowly at first, until the browser has compiled it for
  // speed: the file held is inspected once, from what was fetched of it, and the answer dropped,
  // so that the conversion's first steps are ready when the other file comes (its inspection
  // there then took 3 to 4 ms instead of 8).
  Promise.all([mine.fetching, loadRuntime()]).then(([ranges, module]) => {
    if (held === mine) doTask(module, { id: 0, kind: 'inspect', file, lent: ranges });
  }).catch(() => {});
}

function letGoHeld() {
  const was = held;
  held = null;
  if (was) {
    was.fetching.then((ranges) => {
      if (was.taken) return;
      for (const slab of was.ready.splice(0)) release(slab);
      for (const range of ranges) release(range.bytes);
      ranges.length = 0;
      // A worker waiting for its next task makes no collection of its own: without this, what
      // it read ahead stayed (50 MiB after clearing a page that held a 100 MiB pair's body).
      collectNow();
    });
  }
}

// The stretches of a conversion's pair fetched before river runs: those of the file held, if
// the task names it (`held`: 'head' or 'body'), and as many more of the other as PREFETCH
// allows.
async function prefetchPair(task) {
  const mine = task.held ? held : null;
  if (!mine) {
    letGoHeld();
    return prefetch([task.head, task.body]);
  }
  held = null;
  mine.taken = true;
  task.ready = mine.ready;
  const kept = await mine.fetching;
  const size = kept.reduce((sum, range) => sum + range.bytes.length, 0);
  const other = (await prefetch([task.held === 'head' ? task.body : task.head],
                                PREFETCH - size))[0];
  return task.held === 'head' ? [kept, other] : [other, kept];
}

// Runs the program on `args` with `stdin` as standard input; returns its lines and status.
function run(module, args, stdin) {
  printed = [];
  input = Array.from(stdin, (c) => c.charCodeAt(0));
  const status = module.callMain(args);
  return { lines: printed, status: status };
}

function removeTree(FS, dir) {
  for (const name of FS.readdir(dir)) {
    if (name === '.' || name === '..') continue;
    const path = dir + '/' + name;
    if (FS.isDir(FS.lstat(path).mode)) {
      removeTree(FS, path);
    } else {
      FS.unlink(path);
    }
  }
  FS.rmdir(dir);
}

// The file's name in the task's directory and river's base name for it: the file's own name
// with its ".avb" extension, or that name with ".avb" added. A backslash, which river takes
// for a separator, becomes an underscore.
function copyName(name) {
  const plain = name.replace(/[\\/]/g, '_') || 'avatar';
  if (/\.avb$/i.test(plain) && plain.length > 4) return { file: plain, base: plain.slice(0, -4) };
  return { file: plain + '.avb', base: plain };
}

let taskNumber = 0;

// The answer to `task` before anything is done: no lines, status 0, nothing converted or shown.
function emptyAnswer(task) {
  return { id: task.id, kind: task.kind, lines: [], status: 0, output: null, report: null,
           summary: '', inspected: null, ms: 0 };
}

function inspect(module, file) {
  const FS = module.FS;
  const result = run(module, ['inspect', file, '.report.json', '.summary.txt'], '');
  if (result.status === 2) return { report: null, summary: '', lines: result.lines };
  return {
    report: JSON.parse(FS.readFile('.report.json', { encoding: 'utf8' })),
    summary: FS.readFile('.summary.txt', { encoding: 'utf8' }),
    lines: [],
  };
}

// Tells the page of the conversion's progress, at most every 50 ms.
function progressReporter(task) {
  let last = 0;
  return () => {
    const now = performance.now();
    if (now - last < 50) return;
    last = now;
    self.postMessage({ id: task.id, kind: 'progress', done: Math.min(expected.written,
                                                                    expected.total),
                       total: expected.total });
  };
}

function doTask(module, task) {
  const FS = module.FS;
  const dir = '/task' + ++taskNumber;
  FS.mkdir(dir);
  FS.chdir(dir);
  try {
    const answer = emptyAnswer(task);
    if (task.kind === 'edit') return doEdit(module, task, answer);  // edit_worker.js
    if (task.kind === 'inspect') {
      const copy = copyName(task.file.name);
      placeReadThrough(FS, copy.file, task.file, task.lent ? task.lent.slice() : [],
                       Boolean(task.lent));
      const seen = inspect(module, copy.file);
      Object.assign(answer, seen, { status: seen.report ? 0 : 2, inspected: 'file' });
      return answer;
    }
    const head = copyName(task.head.name);
    let body = copyName(task.body.name);
    // Both files lie in one directory, as easy mode wants them: a body of the head's name
    // gets another.
    if (body.file.toLowerCase() === head.file.toLowerCase()) body = copyName('body-' + body.file);
    for (const slab of task.ready || []) spare.push({ bytes: slab, used: 0, live: 0 });
    placeReadThrough(FS, head.file, task.head, task.fetched[0]);
    placeReadThrough(FS, body.file, task.body, task.fetched[1]);
    const pair = task.head.size + task.body.size;
    expected = { written: 0, total: 2 * pair,
                 report: task.progress ? progressReporter(task) : null };
    const start = performance.now();
    recycling = true;
    let river;
    try {
      river = run(module, ['river', '5', head.base, body.base], 'y');
    } finally {
      recycling = false;
    }
    answer.ms = performance.now() - start;
    expected.report = null;
    answer.lines = river.lines;
    answer.status = river.status;
    if (river.status !== 0) return answer;
    // The build replaced the head's file under its own name: its bytes go into the answer as
    // they lie, in the Blob that the page saves and previews.
    const seen = inspect(module, head.file);
    answer.output = fileBlob(FS, head.file, seen.report);
    Object.assign(answer, { report: seen.report, summary: seen.summary, inspected: 'output' });
    answer.lines = answer.lines.concat(seen.lines);
    return answer;
  } finally {
    expected = { written: 0, total: 0, report: null };
    FS.chdir('/');
    removeTree(FS, dir);
    // What was fetched of the inputs and not read goes too.
    letSpareGo(task.fetched || []);
  }
}

// The inspections that a conversion makes before river runs, each answered at once: they read
// the stretches fetched for river, and so take a few milliseconds instead of a request to the
// browser for every bitmap's header.
function inspectFirst(module, task) {
  for (const which of task.inspect || []) {
    const index = which === 'head' ? 0 : 1;
    const seen = doTask(module, { id: task.id, kind: 'inspect', file: task[which],
                                  lent: task.fetched[index] });
    self.postMessage(Object.assign(seen, { kind: 'inspected', which }));
  }
}

// The code of a fresh worker runs slowly at first, until the browser has compiled it for speed:
// river's run in a fresh worker's first conversion of a 10 MiB pair took 47 to 55 ms, after a
// warm-up 28 to 39. So a fresh worker converts a small pair of its own making (`warm` in
// river_web.cc) WARM_UPS times before anything else comes, one conversion at a time so that a
// task that comes meanwhile waits for one at most, and none once a task (or a file to hold)
// has come. (With a pair of 30 groups a table, the samples' choice to save button took up to
// 72 ms instead of about 30 when the choice came during a warm-up; with 10 groups, 30 to 35.)
const WARM_UPS = 6;
let tasked = false;

function warmUp(module, left, pair = null) {
  if (left === 0 || tasked) return;
  if (!pair) {
    const FS = module.FS;
    run(module, ['warm', '/warm-head.avb', '/warm-body.avb'], '');
    pair = ['/warm-head.avb', '/warm-body.avb'].map((path) => {
      const bytes = FS.readFile(path);
      FS.unlink(path);
      return bytes;
    });
  }
  // A conversion lets go of what it was given.
  const [head, body] = pair.map((bytes) => bytes.slice());
  doTask(module, { id: 0, kind: 'convert', head: new File([head], 'warm.avb'),
                   body: new File([body], 'warm-body.avb'), progress: false,
                   fetched: [[{ start: 0, bytes: head }], [{ start: 0, bytes: body }]] });
  setTimeout(() => warmUp(module, left - 1, pair), 0);
}

// The latest task given: one that a later one has replaced by the time it starts is dropped,
// and so is its answer on the page.
let latest = 0;

function failed(task, line) {
  return Object.assign(emptyAnswer(task), { lines: [line], status: -1 });
}

self.onmessage = async (event) => {
  const task = event.data;
  if (task.kind !== 'module') tasked = true;
  if (task.kind === 'hold') return hold(task.file);
  if (task.kind === 'module') {
    // The runtime starts with the worker, before the first task arrives.
    compiled = task.module;
    return loadRuntime().then((module) => warmUp(module, WARM_UPS)).catch(() => {});
  }
  latest = task.id;
  let answer;
  try {
    const module = await loadRuntime();
    if (task.kind === 'convert') task.fetched = await prefetchPair(task);
    if (task.id !== latest) return;
    try {
      if (task.kind === 'convert') inspectFirst(module, task);
      answer = doTask(module, task);
    } catch (error) {
      // The runtime may be left in no state to run again: the next task starts a new one.
      runtime = null;
      answer = failed(task, 'The page failed: ' + error);
    }
  } catch (error) {
    runtime = null;
    answer = failed(task, 'The page could not start river: ' + error);
  }
  self.postMessage(answer);
};
