// GIF files for the edit test: GIF89a with a global table of 256 colours and any number of
// frames, each the whole picture, optionally with a transparent colour. The LZW data holds
// only single pixels, with a clear code before the code table would grow past 9 bits.

function lzw(indices) {
  const clear = 256, end = 257;
  const bytes = [];
  let bits = 0, count = 0;
  const put = (code) => {
    bits |= code << count;
    count += 9;
    while (count >= 8) {
      bytes.push(bits & 255);
      bits >>>= 8;
      count -= 8;
    }
  };
  indices.forEach((index, k) => {
    if (k % 250 === 0) put(clear);
    put(index);
  });
  put(end);
  if (count > 0) bytes.push(bits & 255);
  const blocks = [8];
  for (let at = 0; at < bytes.length; at += 255) {
    const part = bytes.slice(at, at + 255);
    blocks.push(part.length, ...part);
  }
  blocks.push(0);
  return blocks;
}

// encodeGif(width, height, palette, frames): palette [[r, g, b], ...] (256 at most); each frame
// { index(x, y): the palette index of the pixel from the top left, transparent: the index shown
// as transparent, if any }.
export function encodeGif(width, height, palette, frames) {
  const out = [...Buffer.from('GIF89a', 'latin1'), width & 255, width >> 8, height & 255,
               height >> 8, 0xf7, 0, 0];
  for (let i = 0; i < 256; ++i) out.push(...(palette[i] || [0, 0, 0]));
  for (const frame of frames) {
    const transparent = frame.transparent !== undefined;
    // Graphic control: drawn over the frame before (disposal 1), shown for 0.1 s.
    out.push(0x21, 0xf9, 4, (1 << 2) | (transparent ? 1 : 0), 10, 0,
             transparent ? frame.transparent : 0, 0);
    out.push(0x2c, 0, 0, 0, 0, width & 255, width >> 8, height & 255, height >> 8, 0);
    const indices = [];
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) indices.push(frame.index(x, y));
    }
    out.push(...lzw(indices));
  }
  out.push(0x3b);
  return Buffer.from(out);
}
