// The screen as one bit a pixel: read from the headless driver's PNG files (1-bit grey, as
// png_image.cpp writes them) and from the page's canvas.
import { inflateSync } from 'node:zlib';
import { readFileSync, writeFileSync } from 'node:fs';

// divovevo's default colours (image_format.h): background and foreground.
export const BACKGROUND = [0x10, 0x18, 0x40];
export const FOREGROUND = [0xe0, 0xe0, 0xd0];

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// {width, height, bits: Uint8Array of 0/1 a pixel}, from a file or the PNG's bytes.
export function readPng(file) {
  const png = Buffer.isBuffer(file) ? file : readFileSync(file);
  if (Buffer.isBuffer(file)) file = 'the PNG';
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error(file + ': not a PNG');
  let at = 8, width = 0, height = 0, depth = 0, type = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), kind = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      if (body[12] !== 0) throw new Error(file + ': interlaced');
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  // 1-bit grey (the headless driver's) or 8-bit RGB / RGBA (Chromium's screenshots).
  const channels = type === 0 && depth === 1 ? 0 : type === 2 && depth === 8 ? 3 : type === 6 && depth === 8 ? 4 : -1;
  if (channels < 0) throw new Error(file + ': a PNG of type ' + type + ', depth ' + depth + ' is not read here');
  const raw = inflateSync(Buffer.concat(data));
  const bpp = Math.max(1, channels);
  const stride = channels === 0 ? Math.ceil(width / 8) : width * channels;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? rows[y * stride + x - bpp] : 0, b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
      const v = line[x];
      rows[y * stride + x] = (filter === 0 ? v : filter === 1 ? v + a : filter === 2 ? v + b
        : filter === 3 ? v + ((a + b) >> 1) : v + paeth(a, b, c)) & 0xff;
    }
  }
  const bits = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      if (channels === 0) {
        bits[y * width + x] = (rows[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
        continue;
      }
      const at = y * stride + x * channels;
      bits[y * width + x] = colourClass(rows[at], rows[at + 1], rows[at + 2]);
    }
  return { width, height, bits };
}

// 0 background, 1 foreground, 2 any other colour.
export function colourClass(r, g, b) {
  if (r === BACKGROUND[0] && g === BACKGROUND[1] && b === BACKGROUND[2]) return 0;
  if (r === FOREGROUND[0] && g === FOREGROUND[1] && b === FOREGROUND[2]) return 1;
  return 2;
}

// The part of a picture at x, y of width w and height h.
export function crop(picture, x, y, w, h) {
  const bits = new Uint8Array(w * h);
  for (let row = 0; row < h; ++row)
    for (let col = 0; col < w; ++col) bits[row * w + col] = picture.bits[(y + row) * picture.width + x + col];
  return { width: w, height: h, bits };
}

// The picture with every pixel made a square of scale x scale.
export function scaleUp(picture, scale) {
  const w = picture.width * scale, h = picture.height * scale;
  const bits = new Uint8Array(w * h);
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) bits[y * w + x] = picture.bits[Math.floor(y / scale) * picture.width + Math.floor(x / scale)];
  return { width: w, height: h, bits };
}

// The expression that reads the canvas back in the page, for a picture of width x height: the
// canvas shows it scaled by a whole number, so each picture pixel is a square of canvas pixels,
// read as 0 (background), 1 (foreground) or 2 (any other colour, or a square not all one
// colour), packed as a string of digits.
export function readCanvas(width, height) {
  return `(() => {
  const c = document.getElementById('screen');
  if (c.hidden || !c.width) return null;
  const w = ${width}, h = ${height}, k = Math.floor(Math.min(c.width / w, c.height / h));
  if (k < 1) return { width: 0, height: 0, pixels: '' };
  const x0 = Math.floor((c.width - w * k) / 2), y0 = Math.floor((c.height - h * k) / 2);
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const bg = ${JSON.stringify(BACKGROUND)}, fg = ${JSON.stringify(FOREGROUND)};
  const out = new Array(w * h);
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      let kind = -1;
      for (let dy = 0; dy < k && kind !== 2; ++dy)
        for (let dx = 0; dx < k; ++dx) {
          const i = 4 * ((y0 + y * k + dy) * c.width + x0 + x * k + dx);
          const r = d[i], g = d[i + 1], b = d[i + 2];
          const here = r === bg[0] && g === bg[1] && b === bg[2] ? 0 : r === fg[0] && g === fg[1] && b === fg[2] ? 1 : 2;
          if (kind === -1) kind = here;
          else if (kind !== here) { kind = 2; break; }
        }
      out[y * w + x] = kind;
    }
  return { width: w, height: h, scale: k, pixels: out.join('') };
})()`;
}

export function canvasPicture(value) {
  if (!value) return null;
  const bits = new Uint8Array(value.width * value.height);
  for (let i = 0; i < bits.length; ++i) bits[i] = value.pixels.charCodeAt(i) - 48;
  return { width: value.width, height: value.height, bits };
}

export function differingPixels(a, b) {
  if (!a || !b || a.width !== b.width || a.height !== b.height) return Infinity;
  let n = 0;
  for (let i = 0; i < a.bits.length; ++i) if (a.bits[i] !== b.bits[i]) ++n;
  return n;
}

// For a failed comparison: the picture as a PGM file anyone can open (other colours grey).
export function writePgm(picture, file) {
  const header = Buffer.from('P5\n' + picture.width + ' ' + picture.height + '\n255\n', 'latin1');
  const body = Buffer.from(picture.bits.map((v) => (v === 0 ? 0 : v === 1 ? 255 : 128)));
  writeFileSync(file, Buffer.concat([header, body]));
}
