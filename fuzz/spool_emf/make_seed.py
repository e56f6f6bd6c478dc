#!/usr/bin/env python3
# Writes a spool file of two pages: shapes, poly records, a path, text and a
# picture, with the records the walk skips between them.
import struct, sys

def rec(t, body):
    return struct.pack('<II', t, 8 + len(body)) + body

def emf(records):
    body = b''.join(records) + rec(14, struct.pack('<III', 0, 16, 20))
    header_len = 88
    n = len(records) + 2
    total = header_len + len(body)
    h = struct.pack('<4i4iIIIIHHIII2i2i', 0, 0, 99, 99, 0, 0, 2000, 2000, 0x464D4520, 0x10000,
                    total, n, 3, 0, 0, 0, 0, 100, 100, 20, 20)
    return struct.pack('<II', 1, header_len) + h + body

page1 = emf([
    rec(38, struct.pack('<IIiiI', 1, 0, 3, 0, 0)),           # pen
    rec(37, struct.pack('<I', 1)),
    rec(39, struct.pack('<IIII', 2, 0, 0x808080, 0)),          # brush
    rec(37, struct.pack('<I', 2)),
    rec(43, struct.pack('<4i', 10, 10, 50, 40)),                # rectangle
    rec(42, struct.pack('<4i', 50, 50, 90, 90)),                # ellipse
    rec(86, struct.pack('<4iI', 0, 0, 9, 9, 3) + struct.pack('<6h', 5, 5, 60, 5, 30, 60)),
    rec(59, b''), rec(27, struct.pack('<ii', 5, 90)), rec(54, struct.pack('<ii', 95, 95)),
    rec(61, b''), rec(60, b''), rec(62, struct.pack('<4i', 0, 0, -1, -1)),
    rec(84, struct.pack('<4iIff', 0, 0, 9, 9, 1, 0, 0) + struct.pack('<iiIII4iI', 10, 70, 2, 76, 0, 0, 0, -1, -1, 80)
        + 'Hi'.encode('utf-16-le') + struct.pack('<ii', 8, 8)),
])
page2 = emf([
    rec(17, struct.pack('<I', 8)), rec(9, struct.pack('<ii', 10, 10)), rec(11, struct.pack('<ii', 100, 100)),
    rec(81, struct.pack('<4iiiiiiiIIIIIIii', 0, 0, 9, 9, 1, 1, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 4, 4)
        + struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0) + bytes(16)),
])
spool = struct.pack('<IIII', 0x10000, 16, 16, 0)
spool += struct.pack('<II', 12, len(page1)) + page1
spool += struct.pack('<II', 23, 8) + bytes(8) + struct.pack('<II', 10, 12)
spool += struct.pack('<II', 12, len(page2)) + page2
open(sys.argv[1], 'wb').write(spool)
