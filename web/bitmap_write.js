// Pictures for the page's Replace and Download: a file the person gives turned into the bitmap
// that takes a side file's place, and a bitmap's pixels as a PNG. A BMP is taken byte for byte,
// as the console loop takes it. Any other picture (PNG, JPEG, GIF: whatever the browser's own
// decoder reads) is written in the form of the bitmap it replaces: its headers and palette, its
// bit depth, its row order and the rows padded to four bytes, each pixel the nearest colour of
// the palette where there is one. The picture keeps its own width and height. Colours are taken
// as the file holds them, and given so in the PNG, those of a pixel that is not opaque too where
// the browser's ImageDecoder gives them so.
'use strict';

// A build reads the width and height at bytes 18 and 22, so a bitmap holds 26 bytes at least.
const SIZE_FIELDS_END = 26;
// Offsets in an AVB are 32-bit and stay below 2 GiB.
const OFFSET_LIMIT = 2 ** 31;
// Width and height fit the 16 bits in which a build halves them.
const DIMENSION_LIMIT = 32767;
const READ_WHOLE = 64 << 20;

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
const i32 = (b, at) => u32(b, at) | 0;
const put32 = (b, at, v) => {
  b[at] = v & 255;
  b[at + 1] = (v >>> 8) & 255;
  b[at + 2] = (v >>> 16) & 255;
  b[at + 3] = (v >>> 24) & 255;
};

const isBmp = (bytes) => bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d;

// The form of the bitmap `bytes` to write a picture in, or {unwritable: why} when the page
// cannot write that form (then only a BMP can replace it). `why` is 'short', 'compressed' or
// 'depth'.
function formOf(bytes) {
  if (bytes.length < 54 || !isBmp(bytes)) return { unwritable: 'short' };
  const headerSize = u32(bytes, 14);
  const pixels = u32(bytes, 10);
  const bits = u16(bytes, 28);
  const compression = u32(bytes, 30);
  if (headerSize < 40 || pixels < 14 + headerSize || pixels > bytes.length) {
    return { unwritable: 'short' };
  }
  const form = { pixels, bits, topDown: i32(bytes, 22) < 0, palette: [], masks: null };
  if (bits === 1 || bits === 2 || bits === 4 || bits === 8) {
    if (compression !== 0) return { unwritable: 'compressed' };
    const used = u32(bytes, 46);
    const count = Math.min(used === 0 || used > 1 << bits ? 1 << bits : used,
                           Math.floor((pixels - 14 - headerSize) / 4));
    for (let i = 0; i < count; ++i) {
      const at = 14 + headerSize + 4 * i;
      form.palette.push([bytes[at + 2], bytes[at + 1], bytes[at]]);
    }
    if (form.palette.length === 0) return { unwritable: 'short' };
  } else if (bits === 16 || bits === 24 || bits === 32) {
    if (compression === 3 && bits !== 24) {
      // The channel masks follow a 40-byte header, or lie inside a longer one.
      const at = 14 + 40;
      if (at + 12 > pixels) return { unwritable: 'short' };
      const alpha = headerSize >= 56 ? u32(bytes, at + 12) : 0;
      form.masks = [u32(bytes, at), u32(bytes, at + 4), u32(bytes, at + 8), alpha];
    } else if (compression === 0) {
      form.masks = bits === 16 ? [0x7c00, 0x03e0, 0x001f, 0]
                   : bits === 32 ? [0xff0000, 0xff00, 0xff, 0] : null;
    } else {
      return { unwritable: 'compressed' };
    }
  } else {
    return { unwritable: 'depth' };
  }
  return form;
}

// Bytes of a row of `width` pixels at `bits` each, padded to four bytes.
const strideOf = (width, bits) => Math.floor((width * bits + 31) / 32) * 4;

// The index of the palette colour nearest to (r, g, b): the first of equal distance.
function nearest(palette, r, g, b, cache) {
  const key = (r << 16) | (g << 8) | b;
  const known = cache.get(key);
  if (known !== undefined) return known;
  let best = 0;
  let bestDistance = Infinity;
  for (let i = 0; i < palette.length; ++i) {
    const [pr, pg, pb] = palette[i];
    const distance = (pr - r) ** 2 + (pg - g) ** 2 + (pb - b) ** 2;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  cache.set(key, best);
  return best;
}

// A channel value 0..255 placed under `mask`, scaled to the mask's width.
function packChannel(value, mask) {
  if (mask === 0) return 0;
  let shift = 0;
  while (((mask >>> shift) & 1) === 0) ++shift;
  const max = mask >>> shift;
  return (Math.round((value * max) / 255) << shift) >>> 0;
}

// A colour laid on white by its alpha: the colour of a pixel that is not opaque in a form
// without an alpha channel.
function onWhite(r, g, b, a) {
  const lay = (c) => Math.round((c * a + 255 * (255 - a)) / 255);
  return [lay(r), lay(g), lay(b)];
}

// The function that writes one pixel of `form` into a row of `out` that starts at `row`: x, and
// the colour r, g, b with alpha a.
function pixelWriter(form, out) {
  if (form.bits === 24) {
    return (row, x, r, g, b) => {
      out[row + 3 * x] = b;
      out[row + 3 * x + 1] = g;
      out[row + 3 * x + 2] = r;
    };
  }
  if (form.masks) {
    const [rm, gm, bm, am] = form.masks;
    const bytes = form.bits / 8;
    return (row, x, r, g, b, a) => {
      const value = (packChannel(r, rm) | packChannel(g, gm) | packChannel(b, bm) |
                     packChannel(a, am)) >>> 0;
      const at = row + bytes * x;
      for (let k = 0; k < bytes; ++k) out[at + k] = (value >>> (8 * k)) & 255;
    };
  }
  const cache = new Map();
  return (row, x, r, g, b) => {
    const index = nearest(form.palette, r, g, b, cache);
    const bit = x * form.bits;
    out[row + (bit >> 3)] |= index << (8 - form.bits - (bit & 7));
  };
}

// The headers of `original` (and its palette, or channel masks) for a bitmap of `width` x
// `height` whose pixels take `stride` bytes a row: the file's size, the width and height (rows
// top-down kept so) and, where the original gives it, the size of the pixels.
function headersFor(original, form, width, height, stride) {
  const size = form.pixels + stride * height;
  const out = new Uint8Array(size);
  out.set(original.subarray(0, form.pixels));
  put32(out, 2, size);
  put32(out, 18, width);
  put32(out, 22, form.topDown ? -height : height);
  if (u32(original, 34) !== 0) put32(out, 34, stride * height);
  return out;
}

// The bitmap of `original`'s form holding `image` ({width, height, data}: RGBA rows from the
// top, as a canvas gives them). A form without an alpha channel gets the picture laid on white.
function encode(original, form, image) {
  const { width, height, data } = image;
  const stride = strideOf(width, form.bits);
  const out = headersFor(original, form, width, height, stride);
  const keepAlpha = form.masks !== null && form.masks[3] !== 0;
  const write = pixelWriter(form, out);
  for (let y = 0; y < height; ++y) {
    const row = form.pixels + (form.topDown ? y : height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const i = 4 * (y * width + x);
      const a = data[i + 3];
      const [r, g, b] = keepAlpha || a === 255 ? [data[i], data[i + 1], data[i + 2]]
                                               : onWhite(data[i], data[i + 1], data[i + 2], a);
      write(row, x, r, g, b, a);
    }
  }
  return out;
}

// The pixels of a picture as the browser's ImageDecoder gives them, not premultiplied, in the
// byte order of each format it may give them in (-1: no alpha, so opaque).
const CHANNELS = { RGBA: [0, 1, 2, 3], RGBX: [0, 1, 2, -1], BGRA: [2, 1, 0, 3],
                   BGRX: [2, 1, 0, -1] };

// The type of a picture that can hold pixels which are not opaque, by its first bytes.
function alphaType(head) {
  const text = String.fromCharCode(...head);
  if (text.startsWith('\x89PNG')) return 'image/png';
  if (text.startsWith('GIF8')) return 'image/gif';
  if (text.startsWith('RIFF') && text.slice(8, 12) === 'WEBP') return 'image/webp';
  if (isBmp(head)) return 'image/bmp';
  return null;
}

const opaque = (data) => {
  for (let i = 3; i < data.length; i += 4) if (data[i] !== 255) return false;
  return true;
};

// The first frame of `blob` as RGBA pixels of `width` x `height`, each colour as the file
// holds it, or null when the browser has no ImageDecoder for it, gives another size, turn or
// format, or gives the colours premultiplied by their alpha however asked (see keepsColours).
async function decodeUnpremultiplied(blob, width, height) {
  if (typeof ImageDecoder !== 'function' || !(await keepsColours())) return null;
  return decoderPixels(blob, width, height);
}

// Whether the browser's ImageDecoder gives the colours of a pixel that is not opaque as the
// file holds them when asked to. Firefox's gives them premultiplied by the alpha all the same,
// which taken as they are would darken every such pixel; the canvas's colours, rounded, are
// then the better ones. Found once, from a PNG of one pixel of red 200 at half alpha.
let keepsColoursFound = null;
function keepsColours() {
  keepsColoursFound ??= pngOf({ width: 1, height: 1, data: new Uint8Array([200, 0, 0, 128]) })
    .then((probe) => decoderPixels(probe, 1, 1))
    .then((image) => image !== null && image.data[0] === 200, () => false);
  return keepsColoursFound;
}

// The first frame of `blob` as the browser's ImageDecoder gives it, asked for the colours as
// the file holds them: RGBA pixels of `width` x `height`, or null (see decodeUnpremultiplied).
async function decoderPixels(blob, width, height) {
  const type = alphaType(new Uint8Array(await blob.slice(0, 12).arrayBuffer()));
  let decoder = null;
  try {
    if (!type || !(await ImageDecoder.isTypeSupported(type))) return null;
    decoder = new ImageDecoder({ type, data: await blob.arrayBuffer(), premultiplyAlpha: 'none',
                                 colorSpaceConversion: 'none' });
    const { image } = await decoder.decode({ frameIndex: 0 });
    try {
      const order = CHANNELS[image.format];
      const shown = image.visibleRect;
      if (!order || shown.width !== width || shown.height !== height || image.rotation ||
          image.flip) {
        return null;
      }
      const raw = new Uint8Array(image.allocationSize());
      const [plane] = await image.copyTo(raw);
      const data = new Uint8ClampedArray(4 * width * height);
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const from = plane.offset + y * plane.stride + 4 * x;
          const to = 4 * (y * width + x);
          for (let c = 0; c < 3; ++c) data[to + c] = raw[from + order[c]];
          data[to + 3] = order[3] < 0 ? 255 : raw[from + order[3]];
        }
      }
      return new ImageData(data, width, height);
    } finally {
      image.close();
    }
  } catch (error) {
    return null;
  } finally {
    if (decoder) decoder.close();
  }
}

// The RGBA pixels of a picture the browser can decode, or null when it cannot. A canvas holds
// its pixels premultiplied by their alpha, so the colour of a pixel that is not opaque comes
// out of it rounded (and of a transparent one, lost): such a picture is read again with the
// browser's ImageDecoder where it can be, which gives the colours as the file holds them.
async function decode(blob) {
  let picture;
  try {
    picture = await createImageBitmap(blob, { premultiplyAlpha: 'none',
                                              colorSpaceConversion: 'none' });
  } catch (error) {
    return null;
  }
  let image;
  try {
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(picture, 0, 0);
    image = context.getImageData(0, 0, picture.width, picture.height);
  } finally {
    picture.close();
  }
  if (opaque(image.data)) return image;
  return (await decodeUnpremultiplied(blob, image.width, image.height)) || image;
}

// The bitmap that takes the place of `original` (the bytes of the bitmap it replaces) in an
// AVB of `avbSize` bytes: {bytes} or {refused, ...}. `refused` is 'notPicture', 'shortBmp',
// 'tooLarge' (the AVB would reach 2 GiB), 'tooWide' (wider or taller than 32767 pixels) or
// 'form' (the bitmap it replaces is of a form only a BMP can replace; `why` tells which).
export async function replacement(file, original, avbSize) {
  const reaches = (size) => avbSize - original.length + size >= OFFSET_LIMIT;
  // The size first: a file that would make the AVB too large is never read.
  if (reaches(file.size)) return { refused: 'tooLarge' };
  // A file of up to READ_WHOLE bytes is read at once (a BMP is taken as it is), of a larger one
  // its first bytes first: each read of a file is a request to the browser.
  const whole = file.size <= READ_WHOLE ? new Uint8Array(await file.arrayBuffer()) : null;
  const head = whole || new Uint8Array(await file.slice(0, 2).arrayBuffer());
  if (isBmp(head)) {
    if (file.size < SIZE_FIELDS_END) return { refused: 'shortBmp' };
    return { bytes: whole || new Uint8Array(await file.arrayBuffer()) };
  }
  const form = formOf(original);
  const image = await decode(file);
  if (image === null) return { refused: 'notPicture' };
  if (form.unwritable) return { refused: 'form', why: form.unwritable };
  if (image.width > DIMENSION_LIMIT || image.height > DIMENSION_LIMIT) {
    return { refused: 'tooWide' };
  }
  if (reaches(form.pixels + strideOf(image.width, form.bits) * image.height)) {
    return { refused: 'tooLarge' };
  }
  return { bytes: encode(original, form, image) };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

// The numbers of a PNG are big-endian.
const putBig32 = (b, at, v) => b.set([v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255], at);

// A PNG chunk of `type` holding `data`, with its length before and its CRC after.
function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  putBig32(out, 0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  let c = 0xffffffff;
  for (let i = 4; i < 8 + data.length; ++i) c = CRC_TABLE[(c ^ out[i]) & 255] ^ (c >>> 8);
  putBig32(out, 8 + data.length, (c ^ 0xffffffff) >>> 0);
  return out;
}

// The PNG Blob of RGBA pixels `image` (8 bits a channel, rows unfiltered), written here: a
// canvas would keep neither the colour of a pixel that is not opaque, nor any of a
// transparent one.
async function pngOf(image) {
  const { width, height, data } = image;
  const raw = new Uint8Array(height * (1 + 4 * width));
  for (let y = 0; y < height; ++y) {
    raw.set(data.subarray(4 * width * y, 4 * width * (y + 1)), y * (1 + 4 * width) + 1);
  }
  const packed = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
  const header = new Uint8Array(13);
  putBig32(header, 0, width);
  putBig32(header, 4, height);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA, deflate, no filter choice, not interlaced
  return new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                   chunk('IHDR', header),
                   chunk('IDAT', new Uint8Array(await new Response(packed).arrayBuffer())),
                   chunk('IEND', new Uint8Array(0))], { type: 'image/png' });
}

// The bitmap `bytes` as a PNG Blob of its pixels, or null when the browser cannot draw it.
export async function png(bytes) {
  const image = await decode(new Blob([bytes], { type: 'image/bmp' }));
  if (image === null || image.width === 0 || image.height === 0) return null;
  if (!opaque(image.data) && typeof CompressionStream === 'function') return pngOf(image);
  const canvas = new OffscreenCanvas(image.width, image.height);
  canvas.getContext('2d').putImageData(image, 0, 0);
  return canvas.convertToBlob({ type: 'image/png' });
}
