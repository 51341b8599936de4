// Pixels for the test's look at the screen: a decoder of the PNG screenshots that Chromium
// takes (8 bits a channel, not interlaced) and of the Windows bitmaps an AVB holds (1, 2, 4, 8,
// 16, 24 or 32 bits, uncompressed or with channel masks, rows bottom-up or top-down).
import zlib from 'node:zlib';

export function decodePng(buffer) {
  let at = 8;
  let width = 0, height = 0, colorType = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const chunk = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      if (chunk[8] !== 8 || chunk[12] !== 0) throw new Error('unexpected PNG depth or interlace');
      colorType = chunk[9];
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 6: 4, 0: 1, 4: 2 }[colorType];
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 255;
    }
  }
  return {
    width, height,
    at(x, y) {
      const i = y * stride + x * channels;
      return channels >= 3 ? [pixels[i], pixels[i + 1], pixels[i + 2]]
                           : [pixels[i], pixels[i], pixels[i]];
    },
    alpha(x, y) {
      return channels % 2 === 0 ? pixels[y * stride + x * channels + channels - 1] : 255;
    },
  };
}

// The bitmap's pixel (x, y), counted from the top left as it is shown, as [r, g, b] (a masked
// channel scaled to 0..255) and alpha(x, y) (255 without an alpha channel), and value(x, y),
// the palette index or the number the pixel's bytes hold; null for a kind of bitmap this
// decoder does not read (compressed, or another depth).
export function decodeBmp(bytes) {
  const offset = bytes.readUInt32LE(10);
  const header = bytes.readUInt32LE(14);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  const compression = bytes.readUInt32LE(30);
  if (![1, 2, 4, 8, 16, 24, 32].includes(bits)) return null;
  if (compression !== 0 && !(compression === 3 && (bits === 16 || bits === 32))) return null;
  const height = Math.abs(rawHeight);
  const stride = Math.floor((width * bits + 31) / 32) * 4;
  const palette = 14 + header;
  let masks = bits === 16 ? [0x7c00, 0x03e0, 0x001f] : [0xff0000, 0xff00, 0xff];
  if (compression === 3) masks = [0, 4, 8].map((k) => bytes.readUInt32LE(54 + k));
  // An alpha channel: the fourth mask, in a header that holds one.
  const alphaMask = compression === 3 && header >= 56 ? bytes.readUInt32LE(66) : 0;
  const value = (x, y) => {
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
    if (bits <= 8) {
      const bit = x * bits;
      return (bytes[row + (bit >> 3)] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
    }
    let v = 0;
    for (let k = bits / 8 - 1; k >= 0; --k) v = v * 256 + bytes[row + (bits / 8) * x + k];
    return v;
  };
  const channel = (v, mask) => {
    if (mask === 0) return 0;
    let shift = 0;
    while (((mask >>> shift) & 1) === 0) ++shift;
    const max = mask >>> shift;
    return Math.round((((v >>> shift) & max) * 255) / max);
  };
  return {
    width, height, value,
    at(x, y) {
      const v = value(x, y);
      if (bits <= 8) {
        const entry = palette + 4 * v;
        return [bytes[entry + 2], bytes[entry + 1], bytes[entry]];
      }
      return masks.map((mask) => channel(v, mask));
    },
    alpha(x, y) {
      return alphaMask === 0 ? 255 : channel(value(x, y), alphaMask);
    },
  };
}
