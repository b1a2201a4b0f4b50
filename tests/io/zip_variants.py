#!/usr/bin/python3
"""The same package written as other valid ZIP archives reads the same.

    zip_variants.py ZAVDUMP CORPUS OUTDIR [--shard I --shards N] [--sample K]
                    [--variants a,b,...|all] [--jobs J] [--parts]

Every ZIP document of the corpus (a CFB file, an encrypted package, is
passed over) is rewritten with the same members as each variant: other
deflate streams (stored, levels 0, 1 and 9, filtered, Huffman only, RLE,
fixed codes, flushes), other member and directory orders, data descriptors,
ZIP64 fields and end records, other extra fields and comments, folder
entries, unused bytes, a prefix, XML parts in interleaved pieces. Python's
zipfile must read every variant's members as the original's, and zavdump's
trace and --list of it must equal the original's once the facts of the
archive itself are named: each member's byte range and method, which --list
prints and which embedded media carry (reference properties 8 and 8192),
are replaced by the member's name when they are that member's in the
archive read (a part in pieces has none). With --parts, zavdump --part must
read every member of each variant as the original's bytes.

One line per difference, "DIFF document variant what" (the variant and both
normalised outputs are kept under OUTDIR/diff), then
"SUMMARY documents=N variants=N differ=N" ("SKIP document why" for a
document this script cannot rewrite).
"""
import argparse
import concurrent.futures as cf
import os
import re
import struct
import subprocess
import sys
import zlib


# ---------------------------------------------------------------- reading


class Member:
    __slots__ = ('name', 'flags', 'method', 'time', 'date', 'crc', 'raw', 'usize', 'eattr',
                 'iattr', 'vmade', 'vneed', '_data', 'origin', 'whole')

    def data(self):
        if self._data is None:
            if self.method == 0:
                self._data = self.raw
            elif self.method == 8:
                d = zlib.decompressobj(-15)
                self._data = d.decompress(self.raw) + d.flush()
            else:
                raise ValueError('method %d' % self.method)
            if len(self._data) != self.usize or zlib.crc32(self._data) != self.crc:
                raise ValueError('member %r does not check' % self.name)
        return self._data


def parse(b):
    """The members of archive b, in local-header order, with their raw data."""
    end = b.rfind(b'PK\x05\x06')
    if end < 0:
        raise ValueError('no end record')
    count, cdsize, cdoff = struct.unpack_from('<HII', b, end + 10)
    if b[end - 20:end - 16] == b'PK\x06\x07':
        (e64,) = struct.unpack_from('<Q', b, end - 12)
        count, cdsize, cdoff = struct.unpack_from('<QQQ', b, e64 + 32)
    members = []
    p = cdoff
    while p < cdoff + cdsize:
        if b[p:p + 4] != b'PK\x01\x02':
            raise ValueError('bad central entry')
        (vmade, vneed, flags, method, time, date, crc, csize, usize, n, m, k, disk, iattr, eattr,
         off) = struct.unpack_from('<HHHHHHIIIHHHHHII', b, p + 4)
        name = b[p + 46:p + 46 + n]
        extra = b[p + 46 + n:p + 46 + n + m]
        q = 0
        while q + 4 <= len(extra):
            xid, xl = struct.unpack_from('<HH', extra, q)
            if xid == 1:
                v = extra[q + 4:q + 4 + xl]
                vals = [struct.unpack_from('<Q', v, i)[0] for i in range(0, len(v) - 7, 8)]
                if usize == 0xFFFFFFFF: usize = vals.pop(0)
                if csize == 0xFFFFFFFF: csize = vals.pop(0)
                if off == 0xFFFFFFFF: off = vals.pop(0)
            q += 4 + xl
        ln, lm = struct.unpack_from('<HH', b, off + 26)
        e = Member()
        e.name, e.flags, e.method, e.time, e.date, e.crc = name, flags, method, time, date, crc
        e.usize, e.eattr, e.iattr, e.vmade, e.vneed = usize, eattr, iattr, vmade, vneed
        e.origin = off + 30 + ln + lm
        e.whole = None
        e.raw = b[e.origin:e.origin + csize]
        e._data = None
        members.append((off, e))
        p += 46 + n + m + k
    if len(members) != count:
        raise ValueError('count')
    members.sort(key=lambda x: x[0])
    return [e for _, e in members]


# ---------------------------------------------------------------- writing


def deflate(data, level=6, memlevel=8, strategy=zlib.Z_DEFAULT_STRATEGY, flush_every=0, flush=zlib.Z_SYNC_FLUSH):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, memlevel, strategy)
    if not flush_every:
        return c.compress(data) + c.flush()
    out = []
    for i in range(0, len(data), flush_every):
        out.append(c.compress(data[i:i + flush_every]))
        out.append(c.flush(flush))
    out.append(c.flush())
    return b''.join(out)


def xfield(xid, body):
    return struct.pack('<HH', xid, len(body)) + body


def build(members, order=None, cdorder=None, comp=None, dd=None, z64local=False, z64central=False,
          z64eocd=None, extras=False, comments=False, prefix=b'', adjust=True, dirs=False, align=0, gaps=False,
          pieces=0):
    """A new archive of members. Returns (bytes, ranges) where ranges maps a
    member name to (data offset in the file, compressed size, method)."""
    ms = list(members)
    if dirs:
        # A folder entry for every folder the names use, placed before its
        # first member, as zip tools without -D write them.
        seen = {e.name for e in ms}  # folders the archive has already
        out = []
        for e in ms:
            parts = e.name.split(b'/')[:-1]
            for i in range(1, len(parts) + 1):
                d = b'/'.join(parts[:i]) + b'/'
                if d not in seen:
                    seen.add(d)
                    f = Member()
                    f.name, f.flags, f.method, f.time, f.date, f.crc = d, 0, 0, e.time, e.date, 0
                    f.raw, f.usize, f.eattr, f.iattr, f.vmade, f.vneed, f._data, f.origin = b'', 0, 0x10, 0, 20, 10, b'', 0
                    f.whole = None
                    out.append(f)
            out.append(e)
        ms = out
    if pieces:
        ms = interleave(ms, pieces)
    if order:
        ms = order(ms)
    body = bytearray(prefix)
    base = 0 if adjust else len(prefix)  # what offsets are counted from
    central = []
    ranges = {}
    for idx, e in enumerate(ms):
        if comp is None or e.name.endswith(b'/'):
            method, raw = e.method, e.raw
            flags = e.flags & 0x0806
        elif comp == 'store':
            method, raw, flags = 0, e.data(), e.flags & 0x0800
        else:
            method, raw, flags = 8, comp(e.data()), e.flags & 0x0800
        if dd:
            flags |= 8
        csize, usize, crc = len(raw), e.usize, e.crc
        vneed = 45 if (z64local or z64central) else max(e.vneed, 20 if method == 8 else 10)
        lextra = b''
        if extras:
            lextra += xfield(0x5455, struct.pack('<BI', 1, 0x5F5E1000 + idx))
            lextra += xfield(0x7875, struct.pack('<BBIBI', 1, 4, 1000, 4, 1000))
            if idx == 0:
                lextra += xfield(0xCAFE, b'')
        if z64local:
            lextra = xfield(1, struct.pack('<QQ', 0 if dd else usize, 0 if dd else csize)) + lextra
        off = len(body) - base
        name = e.name
        if align:
            # zipalign style: zero bytes (no field structure) so that the
            # data starts at a multiple of align.
            start = len(body) + 30 + len(name) + len(lextra)
            lextra += b'\0' * ((-start) % align)
        if dd:
            lcrc, lcs, lus = 0, 0, 0
            if z64local:
                lcs = lus = 0xFFFFFFFF
        else:
            lcrc, lcs, lus = crc, csize, usize
            if z64local:
                lcs = lus = 0xFFFFFFFF
        body += struct.pack('<IHHHHHIIIHH', 0x04034b50, vneed, flags, method, e.time, e.date, lcrc, lcs,
                            lus, len(name), len(lextra))
        body += name + lextra
        ranges[name] = (len(body), csize, method)
        if e.whole is not None:
            ranges.setdefault(e.whole, None)  # read in pieces: no byte range
        body += raw
        if dd:
            if dd == 'sig':
                body += struct.pack('<I', 0x08074b50)
            if z64local:
                body += struct.pack('<IQQ', crc, csize, usize)
            else:
                body += struct.pack('<III', crc, csize, usize)
        if gaps:
            # Unused bytes between one member and the next header, which
            # only the directory tells from members.
            body += b'\xA5' * (idx % 7) + b'PK' * (idx % 3)
        cextra = b''
        ccs, cus, coff = csize, usize, off
        if z64central == 'offset':
            # Only the header offset in the ZIP64 field: the sizes fit.
            cextra += xfield(1, struct.pack('<Q', off))
            coff = 0xFFFFFFFF
        elif z64central:
            cextra += xfield(1, struct.pack('<QQQ', usize, csize, off))
            ccs = cus = coff = 0xFFFFFFFF
        if extras:
            cextra = xfield(0x5455, struct.pack('<BI', 1, 0x5F5E1000 + idx)) + cextra
            cextra += xfield(0x000A, struct.pack('<IHH', 0, 1, 24) + struct.pack('<QQQ', 1, 2, 3))
            cextra += xfield(0x7875, b'\x01\x04\xe8\x03\x00\x00\x04\xe8\x03\x00\x00')
        comment = (b'entry %d: ' % idx + name) if comments else b''
        central.append(
            struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, (3 << 8) | 63 if extras else e.vmade, vneed, flags,
                        method, e.time, e.date, crc, ccs, cus, len(name), len(cextra), len(comment), 0,
                        e.iattr, (0o100644 << 16) if extras else e.eattr, coff) + name + cextra + comment)
    if cdorder:
        central = cdorder(central)
    cdoff = len(body) - base
    for c in central:
        body += c
    cdsize = len(body) - base - cdoff
    n = len(central)
    if z64eocd:
        e64 = len(body) - base
        ext = b'\x00\x01\x04\x00abcd' if z64eocd == 'ext' else b''
        body += struct.pack('<IQHHIIQQQQ', 0x06064b50, 44 + len(ext), 45, 45, 0, 0, n, n, cdsize, cdoff) + ext
        body += struct.pack('<IIQI', 0x07064b50, 0, e64, 1)
    acomment = b'written by zip_variants.py: the same package, another archive' if comments else b''
    if comments == 'long':
        acomment = (acomment + b' ' + bytes(range(0x20, 0x7F))) * 1000
        acomment = acomment[:0xFFFF]  # the longest comment there is
    if z64eocd == 'ff':
        body += struct.pack('<IHHHHIIH', 0x06054b50, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                            len(acomment)) + acomment
    else:
        body += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n & 0xFFFF, n & 0xFFFF, cdsize, cdoff,
                            len(acomment)) + acomment
    return bytes(body), ranges


def interleave(ms, size):
    """Every XML member but the content types split into deflated pieces of
    size bytes ("name/[0].piece" ... "name/[n].last.piece"), the pieces of
    all members taken in turn."""
    queues = []
    for e in ms:
        low = e.name.lower()
        if not (low.endswith(b'.xml') or low.endswith(b'.rels')) or low == b'[content_types].xml':
            queues.append([e])
            continue
        data = e.data()
        chunks = [data[i:i + size] for i in range(0, len(data), size)] or [b'']
        q = []
        for k, c in enumerate(chunks):
            f = Member()
            last = k == len(chunks) - 1
            f.name = e.name + (b'/[%d].last.piece' if last else b'/[%d].piece') % k
            f.flags, f.method, f.time, f.date, f.crc = e.flags & 0x0800, 8, e.time, e.date, zlib.crc32(c)
            f.raw, f.usize, f.eattr, f.iattr, f.vmade, f.vneed = deflate(c), len(c), e.eattr, e.iattr, e.vmade, 20
            f._data, f.origin, f.whole = c, 0, e.name
            q.append(f)
        queues.append(q)
    out = []
    while any(queues):
        for q in queues:
            if q:
                out.append(q.pop(0))
    return out


def ct_last(ms):
    ct = [e for e in ms if e.name.lower() == b'[content_types].xml']
    return [e for e in ms if e not in ct] + ct


JUNK = (b'MZ\x90\x00' + b'\x00' * 60 + b'this is a self-extractor stub, not a package\r\n' * 40)

VARIANTS = {
    'stored': dict(comp='store'),
    'deflate1': dict(comp=lambda d: deflate(d, 1)),
    'deflate9': dict(comp=lambda d: deflate(d, 9, 9)),
    'deflate0': dict(comp=lambda d: deflate(d, 0)),  # stored blocks inside deflate
    'filtered': dict(comp=lambda d: deflate(d, 6, 1, zlib.Z_FILTERED)),
    'huffman': dict(comp=lambda d: deflate(d, 6, 8, zlib.Z_HUFFMAN_ONLY)),
    'rle': dict(comp=lambda d: deflate(d, 6, 8, zlib.Z_RLE)),
    'fixed': dict(comp=lambda d: deflate(d, 9, 8, zlib.Z_FIXED)),
    'syncflush': dict(comp=lambda d: deflate(d, 6, flush_every=997)),
    'fullflush': dict(comp=lambda d: deflate(d, 4, flush_every=4096, flush=zlib.Z_FULL_FLUSH)),
    # Larger than the data: members past the whole-read slack stream through
    # zlib (with checkpoints beyond 1 MB).
    'flush4': dict(comp=lambda d: deflate(d, 6, flush_every=4)),
    'reversed': dict(order=lambda ms: ms[::-1]),
    'ct-last': dict(order=ct_last),
    'cd-reversed': dict(cdorder=lambda cs: cs[::-1]),  # directory out of header order
    'dd-sig': dict(dd='sig'),
    'dd-nosig': dict(dd='nosig'),
    'zip64': dict(z64local=True, z64central=True, z64eocd='real'),
    'zip64-ff': dict(z64local=True, z64central=True, z64eocd='ff'),
    'zip64-cd': dict(z64central=True, z64eocd='ext'),
    'zip64-dd': dict(z64local=True, dd='sig', z64eocd='real'),
    'extras': dict(extras=True, comments=True),
    'zip64-offset': dict(z64central='offset', z64eocd='real'),
    'longcomment': dict(comments='long'),
    'gaps': dict(gaps=True, dd='sig'),
    'align': dict(align=4096, comments=True),
    'dirs': dict(dirs=True),
    'sfx': dict(prefix=JUNK, adjust=True),
    'pieces': dict(pieces=1000),
    'mixed2': dict(comp=lambda d: deflate(d, 6, flush_every=997), cdorder=lambda cs: cs[::-1], z64local=True,
                   dd='sig', z64eocd='real', gaps=True, comments='long', dirs=True),
    'mixed3': dict(comp=lambda d: deflate(d, 0), order=ct_last, z64central='offset', z64eocd='real', align=4096,
                   extras=True),
    'mixed4': dict(comp=lambda d: deflate(d, 9, 9, zlib.Z_FIXED, flush_every=4096, flush=zlib.Z_FULL_FLUSH),
                   order=lambda ms: ms[::-1], cdorder=lambda cs: cs[::-1], dd='sig', z64local=True,
                   z64central=True, z64eocd='real'),
    'mixed': dict(comp=lambda d: deflate(d, 1, 2, zlib.Z_RLE), dd='nosig', order=lambda ms: ms[::-1],
                  z64central=True, z64eocd='ff', extras=True, comments=True, prefix=JUNK),
}

# ---------------------------------------------------------------- comparing

FOLD = bytes.maketrans(b'ABCDEFGHIJKLMNOPQRSTUVWXYZ\\', b'abcdefghijklmnopqrstuvwxyz/')


def word(v):
    return int(v, 16) if v.startswith('0x') else int(v) & 0xFFFFFFFF


def normalise_trace(text, ranges, path):
    """The trace with the document's path, and each member range (reference
    property 8, with its 8192 compression property when the member is
    deflated) named after its member when it is that member's range in this
    archive."""
    byoff = {(r[0], r[1]): (n, r[2]) for n, r in ranges.items() if r}
    out = []
    lines = text.split('\n')
    i = 0
    pending = None
    while i < len(lines):
        ln = lines[i]
        if ln == 'zavdump: ' + path:
            ln = 'zavdump: DOCUMENT'
        mt = re.match(r'(#146 HostSetReferenceProperty property=8 )value=(\S+) value2=(\S+)$', ln)
        if pending is not None:
            m8192 = re.match(r'#146 HostSetReferenceProperty property=8192 value=(\S+) value2=0$', ln)
            want = pending != 0
            if m8192 and want and word(m8192.group(1)) in (1, 14):
                i += 1
                pending = None
                continue
            if want and not m8192:
                out.append('(compression property missing)')
            pending = None
        if mt:
            key = (word(mt.group(2)), word(mt.group(3)))
            if key in byoff:
                name, method = byoff[key]
                out.append(mt.group(1) + 'RANGE(%s)' % name.decode('utf-8', 'replace'))
                pending = method
                i += 1
                continue
        out.append(ln)
        i += 1
    return '\n'.join(out)


def normalise_list(text, ranges):
    folded = {n.translate(FOLD): r for n, r in ranges.items()}
    out = []
    for ln in text.split('\n'):
        f = ln.split('\t')
        if len(f) >= 8:
            m = re.match(r'(\d+)-(\d+) (deflated|stored)$', f[7])
            r = folded.get(f[5].lstrip('/').encode('utf-8').translate(FOLD))
            if r is None and f[5].lstrip('/').encode('utf-8').translate(FOLD) in folded:
                f[7] = 'RANGE' if f[7] == 'range status 0xFFF5' else 'RANGE WRONG %s (in pieces)' % f[7]
            elif m and r:
                first, last = int(m.group(1)), int(m.group(2))
                ok = first == r[0] and last == r[0] + r[1] - 1 and (m.group(3) == 'deflated') == (r[2] != 0)
                f[7] = 'RANGE' if ok else 'RANGE WRONG %s (member %d-%d method %d)' % (f[7], r[0], r[0] + r[1] - 1,
                                                                                      r[2])
        out.append('\t'.join(f))
    return '\n'.join(out)


def run(zavdump, path, extra, timeout=60):
    try:
        p = subprocess.run([zavdump] + extra + [path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        return p.stdout.decode('utf-8', 'replace') + '\nrc=%d' % p.returncode
    except subprocess.TimeoutExpired:
        return 'TIMEOUT'


def original_ranges(b, members):
    """Where the original's local headers place each member's data."""
    return {e.name: (e.origin, len(e.raw), e.method) for e in members}


def zipfile_reads(data, members):
    """Python's zipfile reads every member of the variant as the original."""
    import io
    import zipfile
    want = {e.name: e for e in members}
    try:
        z = zipfile.ZipFile(io.BytesIO(data))
        seen = 0
        pieces = {}
        for i in z.infolist():
            name = i.filename.encode('utf-8') if i.flag_bits & 0x800 else i.orig_filename.encode('cp437')
            if name.endswith(b'/') and name not in want:
                continue
            m = re.match(rb'(.*)/\[(\d+)\](\.last)?\.piece$', name)
            if m and name not in want:
                pieces.setdefault(m.group(1), []).append((int(m.group(2)), z.read(i)))
                continue
            if z.read(i) != want[name].data():
                return False
            seen += 1
        for whole, ps in pieces.items():
            if b''.join(d for _, d in sorted(ps)) != want[whole].data():
                return False
            seen += 1
        return seen == len(members)
    except Exception:
        return False


def check_document(args):
    zavdump, corpus, rel, variants, outdir, parts = args
    path = os.path.join(corpus, rel)
    b = open(path, 'rb').read()
    results = []
    try:
        members = parse(b)
        for e in members:
            e.data()
    except Exception as ex:
        return [(rel, '-', 'skipped: %s' % ex)]
    base_ranges = original_ranges(b, members)
    base_t = normalise_trace(run(zavdump, path, []), base_ranges, path)
    base_l = normalise_list(run(zavdump, path, ['--list']), base_ranges)
    tag = rel.replace('/', '_')
    if any(w in x for x in (base_t, base_l) for w in ('Sanitizer', 'runtime error:', 'TIMEOUT')):
        results.append((rel, 'original', 'sanitizer report or timeout'))
    for v in variants:
        data, ranges = build(members, **VARIANTS[v])
        # zipfile takes the ZIP64 end record to lie just before its locator:
        # one with extensible data is read here only.
        if VARIANTS[v].get('z64eocd') != 'ext' and not zipfile_reads(data, members):
            results.append((rel, v, 'zipfile does not read it'))
        vp = os.path.join(outdir, 'tmp', '%s.%s%s' % (tag, v, os.path.splitext(rel)[1]))
        with open(vp, 'wb') as f:
            f.write(data)
        t = normalise_trace(run(zavdump, vp, []), ranges, vp)
        l = normalise_list(run(zavdump, vp, ['--list']), ranges)
        verdict = []
        if parts:
            for e in members:
                if e.name.endswith(b'/'):
                    continue
                try:
                    r = subprocess.run([zavdump, '--part', e.name.decode('utf-8'), vp], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, timeout=120)
                    got = r.stdout if r.returncode == 0 and not r.stderr else None
                except subprocess.TimeoutExpired:
                    got = None
                if got != e.data():
                    verdict.append('--part %s differs' % e.name.decode('utf-8', 'replace'))
        if any(w in x for x in (t, l) for w in ('Sanitizer', 'runtime error:', 'TIMEOUT')):
            verdict.append('sanitizer report or timeout')
        if t != base_t:
            verdict.append('trace differs')
        if l != base_l:
            verdict.append('list differs')
        if verdict:
            d = os.path.join(outdir, 'diff', tag + '.' + v)
            os.makedirs(d, exist_ok=True)
            for name, text in (('base.trace', base_t), ('variant.trace', t), ('base.list', base_l),
                               ('variant.list', l)):
                with open(os.path.join(d, name), 'w') as f:
                    f.write(text)
            os.replace(vp, os.path.join(d, os.path.basename(vp)))
        else:
            os.unlink(vp)
        results.append((rel, v, ', '.join(verdict) or 'same'))
    return results


# What the test runs: one variant of each family of archive facts at once.
DEFAULT = 'stored,mixed,mixed2,mixed3,mixed4,pieces'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('zavdump')
    ap.add_argument('corpus')
    ap.add_argument('outdir')
    ap.add_argument('--jobs', type=int, default=1)
    ap.add_argument('--shard', type=int, default=0)
    ap.add_argument('--shards', type=int, default=1)
    ap.add_argument('--sample', type=int, default=1, help='every K-th document')
    ap.add_argument('--only', default='')
    ap.add_argument('--variants', default=DEFAULT)
    ap.add_argument('--parts', action='store_true', help='also read every member with --part')
    a = ap.parse_args()
    variants = list(VARIANTS) if a.variants == 'all' else a.variants.split(',')
    os.makedirs(os.path.join(a.outdir, 'tmp'), exist_ok=True)
    docs = []
    for ln in open(os.path.join(a.corpus, 'MANIFEST.tsv')).read().splitlines()[1:]:
        f = ln.split('\t')
        if a.only and a.only not in f[0]:
            continue
        with open(os.path.join(a.corpus, f[0]), 'rb') as h:
            if h.read(4) != b'PK\x03\x04':
                continue
        docs.append(f[0])
    docs = docs[::a.sample][a.shard::a.shards]
    jobs = [(a.zavdump, a.corpus, d, variants, a.outdir, a.parts) for d in docs]
    checked = differ = 0
    with cf.ThreadPoolExecutor(a.jobs) as ex:
        for res in ex.map(check_document, jobs):
            for rel, v, verdict in res:
                if verdict.startswith('skipped'):
                    print('SKIP %s %s' % (rel, verdict), flush=True)
                    continue
                checked += 1
                if verdict != 'same':
                    differ += 1
                    print('DIFF %s %s %s' % (rel, v, verdict), flush=True)
    os.rmdir(os.path.join(a.outdir, 'tmp'))
    print('SUMMARY documents=%d variants=%d differ=%d' % (len(docs), checked, differ))


if __name__ == '__main__':
    main()
