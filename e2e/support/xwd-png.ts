import zlib from 'node:zlib';

export interface Crop {
  x: number;
  y: number;
  width: number;
  height: number;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** The red, green and blue bytes of a rectangle of the screen, row by row. */
export interface Pixels {
  width: number;
  height: number;
  rgb: Buffer;
}

/** Reads the X window dump that Xvfb keeps of its screen (`-fbdir`, 24-bit TrueColor at 32 bits per pixel). */
export function xwdPixels(xwd: Buffer, crop?: Crop): Pixels {
  const field = (i: number) => xwd.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const byteOrder = field(7); // 0: least significant byte first
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const colormapEntries = field(19);
  if (bitsPerPixel !== 32) throw new Error(`unsupported XWD: ${bitsPerPixel} bits per pixel`);
  const pixels = headerSize + colormapEntries * 12;
  const area = crop ?? { x: 0, y: 0, width, height };
  const rgb = Buffer.alloc(area.width * area.height * 3);
  for (let y = 0; y < area.height; y++) {
    for (let x = 0; x < area.width; x++) {
      const at = pixels + (area.y + y) * bytesPerLine + (area.x + x) * 4;
      const v = byteOrder === 0 ? xwd.readUInt32LE(at) : xwd.readUInt32BE(at);
      const out = (y * area.width + x) * 3;
      rgb[out] = (v >> 16) & 0xff;
      rgb[out + 1] = (v >> 8) & 0xff;
      rgb[out + 2] = v & 0xff;
    }
  }
  return { width: area.width, height: area.height, rgb };
}

/**
 * Turns the X window dump of the screen into a PNG, optionally cropped. Enough for screenshots of a virtual display
 * without an imaging package.
 */
export function xwdToPng(xwd: Buffer, crop?: Crop): Buffer {
  const { width, height, rgb } = xwdPixels(xwd, crop);
  const rows: Buffer[] = [];
  for (let y = 0; y < height; y++) {
    // Filter byte 0, then RGB.
    rows.push(Buffer.concat([Buffer.from([0]), rgb.subarray(y * width * 3, (y + 1) * width * 3)]));
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // truecolour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
