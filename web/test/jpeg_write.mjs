// JPEG files for the edit test whose decoded pixels are known: baseline, three components
// (Y, Cb, Cr) without subsampling, every 8 x 8 block of one colour. Such a block has only its
// DC coefficient (quantised by 1), so a decoder gives back each block's Y, Cb and Cr exactly;
// only the conversion to RGB rounds, and not at all for a grey (Cb = Cr = 128).
//
// The Huffman tables are the file's own: the twelve DC categories in 4-bit codes, and the end
// of block as the only AC code.

function segment(marker, body) {
  const head = Buffer.from([0xff, marker, 0, 0]);
  head.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([head, Buffer.from(body)]);
}

// encodeJpeg(width, height, block): block(bx, by) gives [y, cb, cr] (0..255) of the block at
// column bx and row by, counted in blocks of 8 pixels from the top left.
export function encodeJpeg(width, height, block) {
  const bytes = [];
  let bits = 0, count = 0;
  const put = (value, length) => {
    for (let k = length - 1; k >= 0; --k) {
      bits = (bits << 1) | ((value >> k) & 1);
      if (++count === 8) {
        bytes.push(bits);
        if (bits === 0xff) bytes.push(0);  // a 0xFF in the data is followed by a zero byte
        bits = 0;
        count = 0;
      }
    }
  };
  const predictors = [0, 0, 0];
  for (let by = 0; by < Math.ceil(height / 8); ++by) {
    for (let bx = 0; bx < Math.ceil(width / 8); ++bx) {
      block(bx, by).forEach((level, c) => {
        const dc = 8 * (level - 128);
        const diff = dc - predictors[c];
        predictors[c] = dc;
        const size = diff === 0 ? 0 : Math.floor(Math.log2(Math.abs(diff))) + 1;
        put(size, 4);
        if (size > 0) put(diff > 0 ? diff : diff + (1 << size) - 1, size);
        put(0, 1);  // end of block
      });
    }
  }
  if (count > 0) put(0x7f, 8 - count);  // the last byte filled with ones
  const frame = [8, height >> 8, height & 255, width >> 8, width & 255, 3];
  for (let c = 1; c <= 3; ++c) frame.push(c, 0x11, 0);
  const lengths = (n, at) => Array.from({ length: 16 }, (_, k) => (k === at ? n : 0));
  const tables = [0x00, ...lengths(12, 3), ...Array.from({ length: 12 }, (_, k) => k),
                  0x10, ...lengths(1, 0), 0x00];
  return Buffer.concat([
    Buffer.from([0xff, 0xd8]),
    segment(0xe0, [...Buffer.from('JFIF\0', 'latin1'), 1, 1, 0, 0, 1, 0, 1, 0, 0]),
    segment(0xdb, [0, ...new Array(64).fill(1)]),
    segment(0xc0, frame),
    segment(0xc4, tables),
    segment(0xda, [3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]),
    Buffer.from(bytes),
    Buffer.from([0xff, 0xd9]),
  ]);
}

// The RGB that a block of [y, cb, cr] decodes to, before the decoder's rounding (within one of
// it).
export function rgbOf([y, cb, cr]) {
  const clamp = (v) => Math.min(255, Math.max(0, Math.round(v)));
  return [clamp(y + 1.402 * (cr - 128)),
          clamp(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128)),
          clamp(y + 1.772 * (cb - 128))];
}
