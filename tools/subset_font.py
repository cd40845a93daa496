#!/usr/bin/env python3
"""Writes assets/Fonts/DejaVuSans.ttf: the DejaVu Sans of Debian's fonts-dejavu-core cut down
to the characters the game can show (Latin with its accents, punctuation, a few symbols),
so that the web page downloads tens of kilobytes instead of three quarters of a megabyte.

Kept: the outlines (glyf, loca), metrics (hmtx, hhea), the character map (cmap, rebuilt as
one Unicode subtable), pair kerning (kern, the pairs between kept glyphs), head, maxp, OS/2,
name, and post without glyph names. Dropped: hinting programs and the OpenType layout
tables, which the game's rasteriser (stb_truetype, kerning from 'kern') does not read.

Deterministic: the same source font gives the same bytes.
Usage: python3 tools/subset_font.py [SOURCE.ttf]
"""
import os
import struct
import sys

SOURCE = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Fonts", "DejaVuSans.ttf")

# Everything a label of the game can hold: printable ASCII, Latin-1 and Latin Extended-A
# (names with accents), typographic punctuation, arrows and geometric shapes (the sandbox
# buttons), and the symbols the texts use.
RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2027), (0x2030, 0x203A), (0x2190, 0x2193), (0x25A0, 0x25FF)]
SINGLES = [0x20AC, 0x2122, 0x2212, 0x221A, 0x2713, 0x2605, 0x2606, 0x2665, 0xFFFD]


def codepoints():
    cps = set(SINGLES)
    for a, b in RANGES:
        cps.update(range(a, b + 1))
    return sorted(cps)


class Font:
    def __init__(self, data):
        self.data = data
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = data[off:off + length]

    def u16(self, tag, at):
        return struct.unpack(">H", self.tables[tag][at:at + 2])[0]

    def num_glyphs(self):
        return self.u16("maxp", 4)

    def cmap(self):
        """Code point -> glyph, from the first Unicode subtable of format 4 or 12."""
        t = self.tables["cmap"]
        count = struct.unpack(">H", t[2:4])[0]
        best = None
        for i in range(count):
            pid, eid, off = struct.unpack(">HHI", t[4 + 8 * i:12 + 8 * i])
            fmt = struct.unpack(">H", t[off:off + 2])[0]
            if (pid, eid, fmt) in ((3, 10, 12), (0, 4, 12)):
                best = (off, fmt)
                break
            if (pid, eid, fmt) in ((3, 1, 4), (0, 3, 4)) and best is None:
                best = (off, fmt)
        off, fmt = best
        out = {}
        if fmt == 12:
            groups = struct.unpack(">I", t[off + 12:off + 16])[0]
            for g in range(groups):
                start, end, glyph = struct.unpack(">III", t[off + 16 + 12 * g:off + 28 + 12 * g])
                for cp in range(start, end + 1):
                    out[cp] = glyph + cp - start
            return out
        seg2 = struct.unpack(">H", t[off + 6:off + 8])[0]
        ends = off + 14
        starts = ends + seg2 + 2
        deltas = starts + seg2
        ranges = deltas + seg2
        for s in range(seg2 // 2):
            end = struct.unpack(">H", t[ends + 2 * s:ends + 2 * s + 2])[0]
            start = struct.unpack(">H", t[starts + 2 * s:starts + 2 * s + 2])[0]
            delta = struct.unpack(">h", t[deltas + 2 * s:deltas + 2 * s + 2])[0]
            ro = struct.unpack(">H", t[ranges + 2 * s:ranges + 2 * s + 2])[0]
            for cp in range(start, end + 1):
                if cp == 0xFFFF:
                    continue
                if ro == 0:
                    glyph = (cp + delta) & 0xFFFF
                else:
                    at = ranges + 2 * s + ro + 2 * (cp - start)
                    glyph = struct.unpack(">H", t[at:at + 2])[0]
                    if glyph:
                        glyph = (glyph + delta) & 0xFFFF
                if glyph:
                    out[cp] = glyph
        return out

    def glyph_data(self, g):
        long_loca = struct.unpack(">h", self.tables["head"][50:52])[0] == 1
        loca = self.tables["loca"]
        if long_loca:
            a, b = struct.unpack(">II", loca[4 * g:4 * g + 8])
        else:
            a, b = (2 * x for x in struct.unpack(">HH", loca[2 * g:2 * g + 4]))
        return self.tables["glyf"][a:b]

    def metrics(self, g):
        hmtx = self.tables["hmtx"]
        n_long = self.u16("hhea", 34)
        if g < n_long:
            return struct.unpack(">Hh", hmtx[4 * g:4 * g + 4])
        advance = struct.unpack(">H", hmtx[4 * (n_long - 1):4 * (n_long - 1) + 2])[0]
        lsb = struct.unpack(">h", hmtx[4 * n_long + 2 * (g - n_long):4 * n_long + 2 * (g - n_long) + 2])[0]
        return advance, lsb


# Composite glyph flags.
ARG_WORDS, HAVE_SCALE, MORE, XY_SCALE, TWO_BY_TWO = 0x1, 0x8, 0x20, 0x40, 0x80


def components(glyph):
    """(offset of the glyph index, old index) of each part of a composite glyph."""
    if len(glyph) < 10 or struct.unpack(">h", glyph[0:2])[0] >= 0:
        return []
    parts = []
    at = 10
    while True:
        flags, index = struct.unpack(">HH", glyph[at:at + 4])
        parts.append((at + 2, index))
        at += 4 + (4 if flags & ARG_WORDS else 2)
        if flags & HAVE_SCALE:
            at += 2
        elif flags & XY_SCALE:
            at += 4
        elif flags & TWO_BY_TWO:
            at += 8
        if not flags & MORE:
            return parts


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def checksum(b):
    b = pad4(b)
    return sum(struct.unpack(">%dI" % (len(b) // 4), b)) & 0xFFFFFFFF


def cmap_format4(mapping):
    """One (3, 1) subtable of format 4 over `mapping` (code point -> new glyph), all below 0xFFFF."""
    segments = []  # runs of consecutive code points with consecutive glyphs
    for cp in sorted(mapping):
        g = mapping[cp]
        if segments and cp == segments[-1][1] + 1 and g == segments[-1][2] + (cp - segments[-1][0]):
            segments[-1][1] = cp
        else:
            segments.append([cp, cp, g])
    segments.append([0xFFFF, 0xFFFF, 1])  # the required last segment, mapping to glyph 0
    n = len(segments)
    search = 2 ** (n.bit_length() - 1)
    ends = b"".join(struct.pack(">H", s[1]) for s in segments)
    starts = b"".join(struct.pack(">H", s[0]) for s in segments)
    deltas = b"".join(struct.pack(">H", (s[2] - s[0]) & 0xFFFF) for s in segments)
    offsets = b"\0\0" * n
    body = struct.pack(">HHHH", 2 * n, 2 * search, (search.bit_length() - 1), 2 * n - 2 * search)
    body += ends + b"\0\0" + starts + deltas + offsets
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def kern_table(font, old_to_new):
    t = font.tables.get("kern")
    if not t:
        return None
    pairs = []
    count = struct.unpack(">H", t[2:4])[0]
    at = 4
    for _ in range(count):
        _, length, coverage = struct.unpack(">HHH", t[at:at + 6])
        if coverage >> 8 == 0 and coverage & 1:  # format 0, horizontal
            n = struct.unpack(">H", t[at + 6:at + 8])[0]
            for k in range(n):
                left, right, value = struct.unpack(">HHh", t[at + 14 + 6 * k:at + 20 + 6 * k])
                if left in old_to_new and right in old_to_new:
                    pairs.append((old_to_new[left], old_to_new[right], value))
        at += length
    pairs.sort()
    n = len(pairs)
    search = 2 ** (n.bit_length() - 1) if n else 0
    body = struct.pack(">HHHH", n, 6 * search, max(0, search.bit_length() - 1), 6 * (n - search))
    body += b"".join(struct.pack(">HHh", *p) for p in pairs)
    return struct.pack(">HH", 0, 1) + struct.pack(">HHH", 0, 6 + len(body), 1) + body


def subset(font, cps):
    cmap = font.cmap()
    wanted = {cp: cmap[cp] for cps_ in [cps] for cp in cps_ if cp in cmap}
    keep = {0}
    stack = list(wanted.values())
    while stack:
        g = stack.pop()
        if g in keep and g != 0:
            continue
        keep.add(g)
        stack.extend(i for _, i in components(font.glyph_data(g)) if i not in keep)
    old = sorted(keep)
    old_to_new = {g: i for i, g in enumerate(old)}

    glyf = bytearray()
    loca = []
    hmtx = bytearray()
    for g in old:
        data = bytearray(font.glyph_data(g))
        for at, index in components(bytes(data)):
            data[at:at + 2] = struct.pack(">H", old_to_new[index])
        loca.append(len(glyf))
        glyf += pad4(bytes(data))
        hmtx += struct.pack(">Hh", *font.metrics(g))
    loca.append(len(glyf))

    tables = {}
    head = bytearray(font.tables["head"])
    head[8:12] = b"\0\0\0\0"  # checkSumAdjustment, set at the end
    head[50:52] = struct.pack(">h", 1)  # long offsets in loca
    tables["head"] = head
    hhea = bytearray(font.tables["hhea"])
    hhea[34:36] = struct.pack(">H", len(old))
    tables["hhea"] = bytes(hhea)
    maxp = bytearray(font.tables["maxp"])
    maxp[4:6] = struct.pack(">H", len(old))
    tables["maxp"] = bytes(maxp)
    os2 = bytearray(font.tables["OS/2"])
    os2[64:66] = struct.pack(">H", min(wanted))
    os2[66:68] = struct.pack(">H", min(0xFFFF, max(wanted)))
    tables["OS/2"] = bytes(os2)
    tables["hmtx"] = bytes(hmtx)
    tables["glyf"] = bytes(glyf)
    tables["loca"] = b"".join(struct.pack(">I", x) for x in loca)
    tables["cmap"] = cmap_format4({cp: old_to_new[g] for cp, g in wanted.items()})
    kern = kern_table(font, old_to_new)
    if kern:
        tables["kern"] = kern
    tables["name"] = font.tables["name"]
    post = bytearray(font.tables["post"][:32])
    post[0:4] = struct.pack(">I", 0x00030000)  # no glyph names
    tables["post"] = bytes(post)

    tags = sorted(tables)
    n = len(tags)
    search = 2 ** (n.bit_length() - 1)
    out = struct.pack(">IHHHH", 0x00010000, n, 16 * search, search.bit_length() - 1, 16 * n - 16 * search)
    offset = 12 + 16 * n
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), checksum(data), offset + len(body), len(data))
        body += pad4(data)
    font_bytes = bytearray(out + directory + body)
    head_at = offset + sum(len(pad4(tables[t])) for t in tags[:tags.index("head")])
    font_bytes[head_at + 8:head_at + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(font_bytes))) & 0xFFFFFFFF)
    return bytes(font_bytes), len(wanted), len(old)


def main():
    with open(SOURCE, "rb") as f:
        font = Font(f.read())
    data, chars, glyphs = subset(font, codepoints())
    with open(OUT, "wb") as f:
        f.write(data)
    print("wrote %s: %d characters, %d glyphs, %d bytes (from %d)" % (
        os.path.relpath(OUT), chars, glyphs, len(data), len(font.data)))


if __name__ == "__main__":
    main()
