#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes 32-bit BMP files with alpha in the header kinds outside writers use,
# into the folder given: ImageMagick (V5, bit fields), GraphicsMagick (V4),
# PIL (40-byte header, BI_RGB), and two PIL-made variants rewritten by hand
# (a 40-byte header with bit fields in RGBA order, and a top-down file).
set -u
out=$1
cd "$out" || exit 1
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import PIL' 2>/dev/null || exit 0
"$py" - <<'PY'
import struct
from PIL import Image
w, h = 29, 17
im = Image.new("RGBA", (w, h))
im.putdata([((x * 9) % 256, (y * 15) % 256, (x * y) % 256, (x * 8 + y * 5) % 256) for y in range(h) for x in range(w)])
im.save("src-rgba.png")
im.save("pil-rgb-alpha.bmp")
raw = open("pil-rgb-alpha.bmp", "rb").read()
off = struct.unpack("<I", raw[10:14])[0]
pixels = raw[off:]
# 40-byte header, BI_BITFIELDS, channels stored as R G B A from the low byte up.
rows = b""
for i in range(0, len(pixels), 4):
    b, g, r, a = pixels[i:i + 4]
    rows += bytes([r, g, b, a])
info = bytearray(raw[14:54])
info[16:20] = struct.pack("<I", 3)
masks = struct.pack("<III", 0x000000FF, 0x0000FF00, 0x00FF0000)
body = bytes(info) + masks
head = b"BM" + struct.pack("<IHHI", 14 + len(body) + len(rows), 0, 0, 14 + len(body))
open("hand-bitfields-rgba.bmp", "wb").write(head + body + rows)
# Top-down: negative height, rows from the top.
stride = w * 4
flipped = b"".join(pixels[(h - 1 - y) * stride:(h - y) * stride] for y in range(h))
info = bytearray(raw[14:54])
info[8:12] = struct.pack("<i", -h)
open("hand-topdown.bmp", "wb").write(raw[:14] + bytes(info) + raw[54:off] + flipped)
PY
if command -v convert >/dev/null; then convert src-rgba.png im-v5.bmp; fi
if command -v gm >/dev/null; then gm convert src-rgba.png gm-v4.bmp; fi
exit 0
