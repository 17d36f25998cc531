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

/**
 * Turns the X window dump that Xvfb keeps of its screen (`-fbdir`, 24-bit TrueColor at 32 bits per pixel) into a
 * PNG, optionally cropped. Enough for screenshots of a virtual display without an imaging package.
 */
export function xwdToPng(xwd: Buffer, crop?: Crop): Buffer {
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

  const rows: Buffer[] = [];
  for (let y = area.y; y < area.y + area.height; y++) {
    const row = Buffer.alloc(1 + area.width * 3); // filter byte 0, then RGB
    for (let x = 0; x < area.width; x++) {
      const at = pixels + y * bytesPerLine + (area.x + x) * 4;
      const v = byteOrder === 0 ? xwd.readUInt32LE(at) : xwd.readUInt32BE(at);
      row[1 + x * 3] = (v >> 16) & 0xff;
      row[2 + x * 3] = (v >> 8) & 0xff;
      row[3 + x * 3] = v & 0xff;
    }
    rows.push(row);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(area.width, 0);
  ihdr.writeUInt32BE(area.height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // truecolour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
