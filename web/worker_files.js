// The worker's in-memory file system, made fit for river: files kept in pieces (storeInChunks),
// copies that share their bytes (copyFileRange), bare names looked up directly (quickLookups),
// the user's files read where they lie (placeReadThrough, prefetch), a written file handed over
// as a Blob (fileBlob, with the checksum of its bytes if asked), and a task's directory removed
// (removeTree).
'use strict';

import { CHUNK, SMALL, keepSpare, newPiece, release } from './worker_memory.js';

const READ_WINDOW = 8 << 20;
const FIRST_READ = 64 << 10;
// How far river's reads go on past a stretch before it is let go: the split copies each image
// of a head twice over (as the image and as its first mask), so it comes back by an image's size.
const BEHIND = 2 << 20;
export const PREFETCH = 256 << 20;
export const KEPT = 4096;  // of a side file read to its end (see recycleOnClose)

const EIO = 29, EPERM = 63, EINVAL = 28, ENODEV = 43;

// A view of bytes of the runtime's memory (an Int8Array) as unsigned bytes, so that copies
// between it and the pieces are plain copies.
const bytesOf = (array, offset, length) =>
  new Uint8Array(array.buffer, array.byteOffset + offset, length);

// ---- Files in pieces
//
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

// The pieces of `node`, made from the file system's own array the first time.
function piecesOf(FS, memory, node) {
  if (!node.chunks) {
    const old = node.contents && node.usedBytes > 0 ? node.contents : null;
    node.chunks = [];
    node.contents = null;
    const size = node.usedBytes;
    node.usedBytes = 0;
    if (old) putBytes(FS, memory, node, new Uint8Array(old.subarray(0, size)), 0, size, 0);
  }
  return node.chunks;
}

// Piece `index` of a file grown to hold `end` bytes from its start (`end` within the piece),
// in the same memory where it has room, else in new memory with its bytes copied over. Memory
// from newPiece may hold anything past the piece's length: bytes skipped over read as zeros.
function grownPiece(memory, chunk, index, end, from) {
  const was = chunk ? chunk.length : 0;
  let room = chunk && memory.roomOf.get(chunk);
  let grown;
  if (room) {
    grown = room.subarray(0, end);  // the same memory, further
  } else {
    const size = index > 0 ? CHUNK : Math.max(end, 2 * was);
    if (size >= SMALL) room = newPiece(memory);
    grown = room ? room.subarray(0, end) : new Uint8Array(size);
    if (chunk) {
      grown.set(chunk);
      release(memory, chunk);
    }
  }
  if (room) {
    memory.roomOf.set(grown, room);
    grown.fill(0, was, from);
  }
  return grown;
}

function putBytes(FS, memory, node, buffer, offset, length, position) {
  if (node.readPast) throw new FS.ErrnoError(EIO);  // its pieces are reused
  const chunks = piecesOf(FS, memory, node);
  if (node.shared) cutShared(node, position, position + length);
  for (let at = position, done = 0; done < length;) {
    const index = Math.floor(at / CHUNK);
    const from = at - index * CHUNK;
    const n = Math.min(length - done, CHUNK - from);
    let chunk = chunks[index];
    if (!chunk || chunk.length < from + n) {
      chunks[index] = chunk = grownPiece(memory, chunk, index, from + n, from);
    }
    chunk.set(bytesOf(buffer, offset + done, n), from);
    at += n;
    done += n;
  }
  node.usedBytes = Math.max(node.usedBytes, position + length);
  node.timestamp = Date.now();
  return length;
}

function readBytes(FS, memory, stream, buffer, offset, length, position) {
  const node = stream.node;
  const chunks = piecesOf(FS, memory, node);
  const end = Math.min(node.usedBytes, position + length);
  // A file read to its end keeps only its first piece (see recycleOnClose): a read of the rest
  // is an error, never other bytes.
  if (node.readPast && end > KEPT) throw new FS.ErrnoError(EIO);
  if (memory.recycling && position <= (stream.readTo || 0)) {
    stream.readTo = Math.max(stream.readTo || 0, end);
  }
  if (end <= position) return 0;
  const target = bytesOf(buffer, offset, end - position);
  if (!node.shared) {
    copyOut(chunks, position, end, target);
  } else {
    for (const part of sharedParts(node, position, end)) {
      const into = target.subarray(part.at - position, part.at - position + part.n);
      if (part.ref) readShared(FS, memory, part.ref.blob, fromOf(part), part.n, into);
      else copyOut(chunks, part.at, part.at + part.n, into);
    }
  }
  return end - position;
}

// Bytes `start` to `end` of the pieces `chunks`, into `target`.
function copyOut(chunks, start, end, target) {
  for (let at = start; at < end;) {
    const index = Math.floor(at / CHUNK);
    const from = at - index * CHUNK;
    const n = Math.min(end - at, CHUNK - from);
    const into = target.subarray(at - start, at - start + n);
    const chunk = chunks[index];
    const have = chunk ? Math.max(0, Math.min(n, chunk.length - from)) : 0;
    if (have > 0) into.set(chunk.subarray(from, from + have));
    if (have < n) into.fill(0, have);  // a hole, or a piece not yet grown so far
    at += n;
  }
}

function resize(FS, memory, node, size) {
  if (node.readPast) throw new FS.ErrnoError(EIO);  // its pieces are reused
  const chunks = piecesOf(FS, memory, node);
  if (node.shared) cutShared(node, size, Infinity);
  if (size < node.usedBytes) {
    const count = Math.ceil(size / CHUNK);
    for (const gone of chunks.splice(count)) if (gone) release(memory, gone);
    const last = chunks[count - 1];
    const keep = size - (count - 1) * CHUNK;
    if (last && memory.roomOf.has(last)) {
      if (last.length > keep) {
        chunks[count - 1] = last.subarray(0, keep);
        memory.roomOf.set(chunks[count - 1], memory.roomOf.get(last));
      }
    } else if (last) {
      last.fill(0, keep);
    }
  }
  node.usedBytes = size;
}

const openIn = (FS, node) => FS.streams.some((stream) => stream && stream.node === node);

// A file unlinked while no stream has it open, as easy mode's side files are once the
// converted AVB is in place, gives its pieces back at once.
function releaseOnUnlink(FS, memory) {
  const dirOps = FS.filesystems.MEMFS.ops_table.dir.node;
  const unlink = dirOps.unlink;
  dirOps.unlink = (parent, name) => {
    const node = parent.contents[name];
    unlink(parent, name);
    if (node && node.chunks && !openIn(FS, node)) {
      for (const chunk of node.chunks) if (chunk) release(memory, chunk);
      node.chunks = [];
      node.shared = null;
      node.usedBytes = 0;
    }
  };
}

// In a conversion, a side file that river has read from its start to its end and closed, and
// that no stream has open, is not read again but for the size of an image, in its first bytes
// (the build copies each side file into the converted AVB once): its other pieces are reused
// for the pieces written next, memory already in use instead of new memory, each page of which
// costs a fault. That was most of the time of river's writes.
function recycleOnClose(FS, memory) {
  const close = FS.close;
  FS.close = (stream) => {
    const node = stream.node;
    close(stream);
    const reading = (stream.flags & 3) === 0;  // O_RDONLY
    if (!memory.recycling || !reading || !node.chunks ||
        (stream.readTo || 0) < node.usedBytes || openIn(FS, node)) {
      return;
    }
    const [first, ...rest] = node.chunks;
    if (!first || !memory.roomOf.has(first)) return;  // a small file's one piece
    for (const piece of [first, ...rest]) {
      const room = piece && memory.roomOf.get(piece);
      if (room) memory.readPast.push(room);
    }
    node.chunks = [first.slice(0, KEPT)];
    node.readPast = true;
  };
}

// Has the file system keep its files in pieces of `memory`; `progress.written` counts the
// bytes written, and `progress.report`, when set, is told of each write.
export function storeInChunks(FS, memory, progress) {
  const MEMFS = FS.filesystems.MEMFS;
  const ops = MEMFS.ops_table.file.stream;
  ops.write = (stream, buffer, offset, length, position) => {
    const done = putBytes(FS, memory, stream.node, buffer, offset, length, position);
    progress.written += done;
    if (progress.report) progress.report();
    return done;
  };
  ops.read = (stream, buffer, offset, length, position) =>
    readBytes(FS, memory, stream, buffer, offset, length, position);
  ops.allocate = (stream, offset, length) => {
    piecesOf(FS, memory, stream.node);
    stream.node.usedBytes = Math.max(stream.node.usedBytes, offset + length);
  };
  ops.mmap = () => {
    throw new FS.ErrnoError(ENODEV);  // river maps no file
  };
  MEMFS.resizeFileStorage = (node, size) => resize(FS, memory, node, size);
  MEMFS.getFileDataAsTypedArray = (node) => {
    const all = new Uint8Array(node.usedBytes);
    readBytes(FS, memory, { node }, all, 0, node.usedBytes, 0);
    return all;
  };
  releaseOnUnlink(FS, memory);
  recycleOnClose(FS, memory);
}

// ---- Copies that share their bytes
//
// river copies every bitmap with the platform's fast copy, which asks the file system first
// (copyFileRange, given to the runtime as Module.copyFileRange; on Linux the kernel's
// copy_file_range). While `memory.sharing` is set, this file system shares the bytes as a file
// system with shared extents does: the file copied into keeps, for the stretch copied, a
// reference { at, length, blob, from } in `node.shared` (sorted, none overlapping): its bytes
// from `at` on are those of `blob` from `from` on, and its pieces are not read there. A stretch
// of a file read where it lies refers to that file's Blob; one of a file that refers on refers to
// the same place; other bytes are copied. So avbinfo's extraction writes the side files of an
// AVB without reading its bitmaps, river's build makes the new AVB of references to the same
// bytes, and the Blob handed to the page is made of slices of the AVB given and the bytes
// written anew (fileBlob). Change a picture of a 100 MiB AVB read it back from its Blob and
// wrote it twice: 0.9 s in the worker, and the page's pictures waited half a second more for
// the browser to take in the new Blob.

const isPieces = (FS, node) => FS.isFile(node.mode) &&
  node.stream_ops === FS.filesystems.MEMFS.ops_table.file.stream;

// Where in its Blob the part `part` of sharedParts begins.
const fromOf = (part) => part.ref.from + part.at - part.ref.at;

// The parts of bytes `start` to `end` of `node`, in order: { at, n, ref } where a reference
// gives them, else { at, n, ref: null } (the pieces').
function sharedParts(node, start, end) {
  const parts = [];
  let at = start;
  for (const ref of node.shared || []) {
    if (ref.at + ref.length <= at) continue;
    if (ref.at >= end) break;
    if (ref.at > at) parts.push({ at, n: ref.at - at, ref: null });
    const to = Math.min(end, ref.at + ref.length);
    const from = Math.max(at, ref.at);
    parts.push({ at: from, n: to - from, ref });
    at = to;
  }
  if (at < end) parts.push({ at, n: end - at, ref: null });
  return parts;
}

// The references of `node` no longer give bytes `start` to `end`.
function cutShared(node, start, end) {
  const kept = [];
  for (const ref of node.shared) {
    const refEnd = ref.at + ref.length;
    if (refEnd <= start || ref.at >= end) {
      kept.push(ref);
      continue;
    }
    if (ref.at < start) {
      kept.push({ at: ref.at, length: start - ref.at, blob: ref.blob, from: ref.from });
    }
    if (refEnd > end) {
      kept.push({ at: end, length: refEnd - end, blob: ref.blob, from: ref.from + end - ref.at });
    }
  }
  node.shared = kept.length > 0 ? kept : null;
}

// Bytes `at` to `at + length` of `node` are those of `blob` from `from` on.
function addShared(node, at, length, blob, from) {
  if (node.shared) cutShared(node, at, at + length);
  const list = node.shared || [];
  let i = 0;
  while (i < list.length && list[i].at < at) ++i;
  const before = list[i - 1];
  if (before && before.blob === blob && before.at + before.length === at &&
      before.from + before.length === from) {
    before.length += length;
  } else {
    list.splice(i, 0, { at, length, blob, from });
  }
  node.shared = list;
  node.usedBytes = Math.max(node.usedBytes, at + length);
  node.timestamp = Date.now();
}

// Bytes of `blob` from `from` on into `target`: a large read at once, a small one (a bitmap's
// header) from the window of WINDOW bytes it lies in, kept for the next (memory.windows).
const WINDOW = 64 << 10;
const WINDOWS_KEPT = 256;

function readBlob(FS, blob, from, n) {
  try {
    return new Uint8Array(new FileReaderSync().readAsArrayBuffer(blob.slice(from, from + n)));
  } catch (error) {
    throw new FS.ErrnoError(EIO);  // the file is gone or changed since it was chosen
  }
}

function readShared(FS, memory, blob, from, n, target) {
  if (n > 4 * WINDOW) {
    const bytes = readBlob(FS, blob, from, n);
    if (bytes.length < n) throw new FS.ErrnoError(EIO);
    target.set(bytes);
    return;
  }
  let windows = memory.windows.get(blob);
  if (!windows) memory.windows.set(blob, windows = new Map());
  for (let at = from; at < from + n;) {
    const index = Math.floor(at / WINDOW);
    let window = windows.get(index);
    if (!window) {
      if (++memory.windowCount > WINDOWS_KEPT) {
        memory.windows = new Map([[blob, windows = new Map()]]);
        memory.windowCount = 1;
      }
      window = readBlob(FS, blob, index * WINDOW, WINDOW);
      windows.set(index, window);
    }
    const inWindow = at - index * WINDOW;
    const take = Math.min(from + n - at, window.length - inWindow);
    if (take <= 0) throw new FS.ErrnoError(EIO);  // the file is shorter than it was
    target.set(window.subarray(inWindow, inWindow + take), at - from);
    at += take;
  }
}

// The copy of `length` bytes from byte `inPosition` of the file open as `inFd` to byte
// `outPosition` of the one open as `outFd`, sharing what it can (see above): the bytes copied,
// or 0 when this file system does not copy between these two (river then copies through its
// buffer).
export function copyFileRange(FS, memory, inFd, inPosition, outFd, outPosition, length) {
  if (!memory.sharing) return 0;
  const input = FS.getStream(inFd), output = FS.getStream(outFd);
  if (!input || !output || input.node === output.node || !isPieces(FS, output.node) ||
      output.node.readPast) {
    return 0;
  }
  const source = input.node, target = output.node;
  let parts;
  if (source.readThrough) {
    const n = Math.max(0, Math.min(length, source.readThrough.size - inPosition));
    const ref = { at: inPosition, blob: source.readThrough, from: inPosition };
    parts = n > 0 ? [{ at: inPosition, n, ref }] : [];
  } else if (isPieces(FS, source) && !source.readPast) {
    piecesOf(FS, memory, source);
    parts = sharedParts(source, inPosition,
                        inPosition + Math.max(0, Math.min(length, source.usedBytes - inPosition)));
  } else {
    return 0;
  }
  piecesOf(FS, memory, target);
  let copied = 0;
  for (const part of parts) {
    const to = outPosition + part.at - inPosition;
    if (part.ref) {
      addShared(target, to, part.n, part.ref.blob, fromOf(part));
    } else {
      const bytes = new Uint8Array(part.n);
      copyOut(source.chunks, part.at, part.at + part.n, bytes);
      putBytes(FS, memory, target, bytes, 0, part.n, to);
    }
    copied += part.n;
  }
  return copied;
}

// ---- Lookups

// river names its files by bare names in the current directory, and looks each up again and
// again: before it opens, replaces or removes one, and at each of these it checks the
// directory's own entry ("."), to know whether the listing it keeps of it is still current.
// That is about 1,200 lookups in a conversion of a 10 MiB pair, and the file system resolved,
// split and joined the whole path anew for each. Here "." and a bare name are found in the
// current directory directly, with the same checks; anything else (a path with a slash, "..",
// a link, a mount point, a lookup of a parent) goes the file system's own way.
export function quickLookups(FS) {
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

// ---- A written file as a Blob

// The file's bytes as one Blob, made here so that the page gets it without a copy. A picture
// that the page cuts from it (a slice from a bitmap's start to its end) is shared with it only
// where the slice is made of whole items of the Blob; a slice that cuts into an item is a copy
// of those bytes, counted with the page's other Blobs against what the browser keeps of them
// (Chromium: 2 GiB in a private window, 500 MiB in its first seconds), and the browser does not
// keep the pieces given to one Blob apart. So each bitmap of OWN bytes or more is a Blob of its
// own, and the Blob of the file is made of those and of the bytes between them: the 500 MiB
// pair's pictures took 400 MiB of copies, 900 MiB with Change a picture open, and a replacement
// then went past 2 GiB, which broke the Blobs made after. A Blob of its own costs about 1 ms
// (the 100 MiB pair's 45 images of 1.5 and 2 MiB: 72 -> 120 ms, its 90 bitmaps from 512 KiB up:
// 145 ms), and a copy of a smaller bitmap is of no weight (an AVB has at most 151 pictures).
// The bytes go into a Blob some GROUP bytes at a time, each piece let go once a Blob holds its
// bytes: one for the whole file held the file twice while it was made. Blobs of 16 MiB had the
// 100 MiB pair's save button come 354 to 365 ms after the choice, Blobs of 64 MiB 285 to 306,
// with the same peak of memory.
const GROUP = 64 << 20;
const OWN = 1 << 20;

// The offsets where the Blob's items end: the file's ends and those of every bitmap.
function itemEnds(report, size) {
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
  return [...cuts].sort((x, y) => x - y);
}

// Views of the pieces for the bytes from `start` to `end`, pushed to `items`.
function itemsOf(chunks, start, end, items, sum = null) {
  const first = items.length;
  for (let at = start; at < end;) {
    const index = Math.floor(at / CHUNK);
    const from = at - index * CHUNK;
    const n = Math.min(end - at, CHUNK - from);
    const piece = chunks[index];
    const have = piece ? Math.max(0, Math.min(n, piece.length - from)) : 0;
    if (have > 0) items.push(piece.subarray(from, from + have));
    if (have < n) items.push(new Uint8Array(n - have));  // a hole, or a piece not grown so far
    at += n;
  }
  if (sum) for (let i = first; i < items.length; ++i) sum.push(items[i]);
}

// Given `sum` (the zip's checksum, zip.js), its bytes go through it too, in order, as they go
// into the Blob; sum.unknown is set where some are only a slice of another Blob.
export function fileBlob(FS, memory, path, report, sum = null) {
  const node = FS.lookupPath(path).node;
  if (node.readPast) throw new FS.ErrnoError(EIO);  // its pieces are reused
  if (node.shared) return sharedBlob(FS, memory, node, report, sum);
  const chunks = node.chunks || [];
  const size = node.usedBytes;
  const ends = itemEnds(report, size);
  const parts = [];
  let items = [], grouped = 0;  // the items of the next Blob, and their bytes
  let released = 0;  // the pieces before this one are let go
  for (let i = 1; i < ends.length; ++i) {
    const length = ends[i] - ends[i - 1];
    if (length < OWN) {
      itemsOf(chunks, ends[i - 1], ends[i], items, sum);
    } else {
      const own = [];
      itemsOf(chunks, ends[i - 1], ends[i], own, sum);
      items.push(new Blob(own));
    }
    grouped += length;
    if (grouped < GROUP && ends[i] !== size) continue;
    parts.push(new Blob(items, { type: 'application/octet-stream' }));
    items = [];
    grouped = 0;
    const end = ends[i];
    for (; released < Math.floor(end / CHUNK) || (end === size && released < chunks.length);
         ++released) {
      if (chunks[released]) release(memory, chunks[released]);
      chunks[released] = null;
    }
  }
  node.chunks = [];
  node.usedBytes = 0;
  // One Blob of the others costs a few milliseconds more, even of one.
  return parts.length === 1 ? parts[0] : new Blob(parts, { type: 'application/octet-stream' });
}

// The Blob of a file that shares bytes (see copyFileRange): slices of the Blobs it refers to,
// and views of its pieces for the rest, its items ending where each bitmap does as above. Not a
// slice of a File, whose bytes on disk could change (a save over it, say) while the page still
// holds this Blob: those bytes are read here, a stretch at a time.
function sharedBlob(FS, memory, node, report, sum) {
  const chunks = node.chunks || [];
  const ends = itemEnds(report, node.usedBytes);
  const items = [];
  for (let i = 1; i < ends.length; ++i) {
    // The bytes of a bitmap of OWN bytes or more are a Blob of their own, as above.
    const length = ends[i] - ends[i - 1];
    const bitmap = length < OWN ? items : [];
    for (const part of sharedParts(node, ends[i - 1], ends[i])) {
      if (!part.ref) {
        itemsOf(chunks, part.at, part.at + part.n, bitmap, sum);
      } else if (part.ref.blob instanceof File) {
        for (let at = 0; at < part.n; at += READ_WINDOW) {
          const n = Math.min(READ_WINDOW, part.n - at);
          const bytes = new Uint8Array(n);
          readShared(FS, memory, part.ref.blob, fromOf(part) + at, n, bytes);
          bitmap.push(bytes);
          if (sum) sum.push(bytes);
        }
      } else {
        bitmap.push(part.ref.blob.slice(fromOf(part), fromOf(part) + part.n));
        if (sum) sum.unknown = true;
      }
    }
    if (bitmap !== items) items.push(bitmap.length === 1 ? bitmap[0] : new Blob(bitmap));
  }
  const blob = new Blob(items, { type: 'application/octet-stream' });
  for (const chunk of chunks) if (chunk) release(memory, chunk);
  node.chunks = [];
  node.shared = null;
  node.usedBytes = 0;
  return blob;
}

// ---- The user's files, read where they lie

// A file of the task's directory that reads from `blob` (a File) whenever river reads it, so
// that its bytes are never copied whole into the file system. Each read of a File is a request
// to the browser, so the bytes come a stretch at a time and are kept in `ranges`
// ([{start, bytes}], some fetched beforehand): 64 KiB where a read lands somewhere new, as
// avbinfo's reads of each bitmap's header do, twice as much as last time up to 8 MiB while the
// reads go on where the last one ended, as river's copies do. The programs read forward, so a
// stretch is let go once a read lies past it, and read again should one come back to it; unless
// the stretches are `lent` (the conversion's own, read by an inspection before it): those are
// only passed over, and stay for river.
export function placeReadThrough(FS, memory, name, blob, ranges = [], lent = false) {
  const parent = FS.lookupPath('.').node;
  const node = FS.createNode(parent, name, 0o100644, 0);
  node.timestamp = blob.lastModified || Date.now();
  node.readThrough = blob;  // what a copy from it shares (copyFileRange)
  node.node_ops = {
    getattr: (n) => ({
      dev: 1, ino: n.id, mode: n.mode, nlink: 1, uid: 0, gid: 0, rdev: 0, size: blob.size,
      atime: new Date(n.timestamp), mtime: new Date(n.timestamp), ctime: new Date(n.timestamp),
      blksize: 4096, blocks: Math.ceil(blob.size / 4096),
    }),
    setattr: (n, attr) => {
      if (attr.size !== undefined) throw new FS.ErrnoError(EPERM);  // it cannot change
      if (attr.mode !== undefined) n.mode = attr.mode;
      if (attr.timestamp !== undefined) n.timestamp = attr.timestamp;
    },
  };
  const stretch = stretchFinder(FS, memory, blob, ranges, lent);
  let lastEnd = -1;
  node.stream_ops = {
    read: (stream, buffer, offset, length, position) => {
      const end = Math.min(blob.size, position + length);
      let at = position;
      while (at < end) {
        const range = stretch(at, lastEnd);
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
      if (position < 0) throw new FS.ErrnoError(EINVAL);
      return position;
    },
  };
  parent.contents[name] = node;
}

// For placeReadThrough: the function that gives the stretch of `blob` holding byte `at` (a read
// that goes on from `lastEnd` fetches more), fetched when no kept one does.
function stretchFinder(FS, memory, blob, ranges, lent) {
  let fetchedEnd = -1, lastSize = 0;
  return (at, lastEnd) => {
    while (ranges.length > 0 && ranges[0].start + ranges[0].bytes.length + BEHIND <= at) {
      const passed = ranges.shift();
      if (!lent) keepSpare(memory, passed.bytes);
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
      throw new FS.ErrnoError(EIO);  // the file is gone or changed since it was chosen
    }
    const fetched = { start: at, bytes };
    fetchedEnd = at + bytes.length;
    ranges.push(fetched);
    ranges.sort((x, y) => x.start - y.start);
    return fetched;
  };
}

// Fetches the first stretches of `files` (up to PREFETCH bytes in all), all at once: the browser
// reads them in parallel, several times faster than one after the other. A stretch is 8 MiB, or
// a quarter of a smaller file in whole pieces (at least two): a file of 4 MiB read in one
// stretch took half as long again as in four.
export async function prefetch(files, budget = PREFETCH) {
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

export function removeTree(FS, dir) {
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
