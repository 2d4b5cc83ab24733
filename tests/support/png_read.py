"""Reads the PNG files the program writes with the standard library alone (struct and
zlib), so the checks do not trust the encoder that wrote them.

  header, raw = decode(data)   the IHDR fields and the inflated, still filtered rows
  size(data)                   (width, height) once every row's bytes are there
  rgb_rows(data)               rows of (r, g, b) tuples of an 8-bit RGB or RGBA image
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def decode(data):
    """((width, height, depth, colour, interlace), inflated bytes); raises ValueError on a
    bad signature or checksum and when the IHDR is missing."""
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG signature")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad checksum in {kind!r}")
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            header = (width, height, depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR")
    return header, zlib.decompress(idat)


def size(data):
    """(width, height) of a PNG whose pixel bytes are all there; raises ValueError."""
    (width, height, depth, colour, _), raw = decode(data)
    row = 1 + (width * CHANNELS[colour] * depth + 7) // 8
    if len(raw) != row * height:
        raise ValueError(f"{len(raw)} bytes of pixels for {width}x{height}")
    return width, height


def rgb_rows(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, each row's
    filter undone."""
    (width, height, depth, colour, interlace), raw = decode(data)
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"unexpected PNG kind: depth {depth}, colour {colour}, interlace {interlace}")
    bpp = CHANNELS[colour]
    stride = width * bpp
    if len(raw) != (stride + 1) * height:
        raise ValueError(f"{len(raw)} bytes of pixels for {width}x{height}")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        previous = line
    return width, height, rows
