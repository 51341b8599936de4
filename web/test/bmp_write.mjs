// Windows bitmaps for the edit test: the forms that the page writes pictures in, each built
// from a description, so that the test can make a bitmap to be replaced and the bitmap it
// expects in its place from the same description.
//
// form: { bits: 1, 2, 4, 8, 16, 24 or 32; header: the info header's size, 40 (the default),
// 108 or 124; compression: 0 (the default) or 3, whose channel masks [r, g, b, a] are in
// `masks` (after a 40-byte header: r, g and b only); palette: [[r, g, b], ...] for 8 bits or
// fewer; used: the count of colours in the header (0 by default); topDown: rows from the top;
// sizeImage: the pixel bytes' size in the header, 0 when false }.
// value(x, y): the pixel from the top left, a palette index for 8 bits or fewer, otherwise the
// number stored in the pixel's bytes (little-endian; 24 bits: 0xRRGGBB).

export const strideOf = (width, bits) => Math.floor((width * bits + 31) / 32) * 4;

// The offset of the pixels of a bitmap of `form`: the headers, the masks and the palette.
export function pixelsOffset(form) {
  const header = form.header || 40;
  const masks = form.compression === 3 && header === 40 ? 12 : 0;
  return 14 + header + masks + 4 * (form.palette ? form.palette.length : 0);
}

export function encodeBmp(form, width, height, value) {
  const header = form.header || 40;
  const pixels = pixelsOffset(form);
  const stride = strideOf(width, form.bits);
  const out = Buffer.alloc(pixels + stride * height);
  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(out.length, 2);
  out.writeUInt32LE(pixels, 10);
  out.writeUInt32LE(header, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(form.topDown ? -height : height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(form.bits, 28);
  out.writeUInt32LE(form.compression || 0, 30);
  out.writeUInt32LE(form.sizeImage ? stride * height : 0, 34);
  out.writeInt32LE(2835, 38);
  out.writeInt32LE(2835, 42);
  out.writeUInt32LE(form.used || 0, 46);
  let at = 54;
  if (form.compression === 3) {
    const masks = header === 40 ? form.masks.slice(0, 3) : form.masks;
    masks.forEach((mask, k) => out.writeUInt32LE(mask >>> 0, at + 4 * k));
    if (header === 40) at += 12;
  }
  if (header >= 108) {
    out.write('BGRs', 14 + 56, 'latin1');  // LCS_sRGB
    if (header >= 124) out.writeUInt32LE(4, 14 + 108);  // LCS_GM_IMAGES
  }
  for (const [r, g, b] of form.palette || []) {
    out.set([b, g, r, 0], at);
    at += 4;
  }
  for (let y = 0; y < height; ++y) {
    const row = pixels + (form.topDown ? y : height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const v = value(x, y);
      if (form.bits <= 8) {
        const bit = x * form.bits;
        out[row + (bit >> 3)] |= v << (8 - form.bits - (bit & 7));
      } else {
        const at = row + (form.bits / 8) * x;
        for (let k = 0; k < form.bits / 8; ++k) out[at + k] = (v >>> (8 * k)) & 255;
      }
    }
  }
  return out;
}
