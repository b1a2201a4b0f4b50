#!/usr/bin/python3
"""zavdump over documents whose XML parts are written in another, equivalent
form: every XML part (.xml, .rels, .vml) of a ZIP document is parsed with
expat and written again as one of the variants below; the trace and --list
of the rewritten document must equal the original's (less the package
offsets and sizes of members, which move by construction).

usage: xml_variants.py [-j N] [-v VARIANT,...] [--zavdump PATH] [--corpus DIR]
                       [--out DIR] [DOC ...]
         every listed document (relative to the corpus), or every ZIP document
         of the corpus manifest, in every variant; differing variants are kept
         in --out with both traces
       xml_variants.py --shard K N --zavdump PATH --corpus DIR
         the test's sample: of every second document of the manifest (up to
         1 MiB), those of shard K of N, each in three variants chosen by its
         index; prints OK or DIFF lines and "SUMMARY checked=C failed=F"
"""
import argparse
import multiprocessing
import os
import random
import re
import subprocess
import tempfile
import zipfile
import zlib
import xml.parsers.expat as expat

MC = 'http://schemas.openxmlformats.org/markup-compatibility/2006'
XSI = 'http://www.w3.org/2001/XMLSchema-instance'

VARIANTS = [
    'null',       # re-serialised only (empty elements as <x/>)
    'prefix',     # every declared prefix renamed (also in mc:* lists, xsi:type)
    'default',    # every element unprefixed, the default namespace declared as needed
    'attrorder',  # attributes reversed
    'quotes',     # single quotes, extra white space in tags (around '=' too)
    'openclose',  # empty elements as <x></x>
    'charref',    # letters/digits as &#NN;/&#xNN;, quotes as &quot;/&apos;
    'utf16le', 'utf16be', 'utf8bom',
    'utf16nomark',  # UTF-16 without a byte-order mark (LE or BE by part), told by its declaration
    'comments',   # comments and PIs between tags, before and after the root
    'nodecl',     # XML declaration removed
    'standalone', # standalone changed (or added)
    'longprefix', # every prefix renamed to a long name (qualified names over 16 bytes)
    'shortprefix',# every prefix renamed to one or two letters
    'swapprefix', # the declared prefixes exchanged among themselves (a cycle)
    'hoist',      # every prefix declaration moved to the root (where no prefix is bound twice)
    'perelem',    # every element written with one prefix, redeclared where its namespace changes
    'redeclare',  # every element redeclares every namespace in scope
    'cdata',      # text runs partly written as CDATA sections
    'charall',    # every character of text and values as a reference (non-ASCII, white space too)
    'wsliteral',  # spaces in values as literal tab/LF/CR LF, line ends in text as CR LF / CR
    'latin1',     # ISO-8859-1 (windows-1252, US-ASCII with references) where the part allows
]

# Also equivalent, but not in the default set: a comment or PI in the middle
# of each run of text (the reader's runs go on across them).
EXTRA = ['midcomment']

XML_SUFFIXES = ('.xml', '.rels', '.vml')


class Skip(Exception):
    pass


class NotThisWay(Exception):
    pass


def parse(data):
    """The part as a list of events, or None when expat does not take it
    (it is then left as it is)."""
    ev = []
    p = expat.ParserCreate()
    p.ordered_attributes = True
    p.buffer_text = True
    p.buffer_size = 1 << 20

    def decl(version, encoding, standalone):
        ev.append(('decl', version, encoding, standalone))

    def doctype(*a):
        raise Skip()

    def start(name, attrs):
        ev.append(('start', name, [(attrs[i], attrs[i + 1]) for i in range(0, len(attrs), 2)]))

    def end(name):
        ev.append(('end', name))

    def chars(s):
        if ev and ev[-1][0] == 'text':
            ev[-1] = ('text', ev[-1][1] + s)
        else:
            ev.append(('text', s))

    def comment(s):
        ev.append(('comment', s))

    def pi(t, d):
        ev.append(('pi', t, d))

    def cs():
        ev.append(('cdata',))

    def ce():
        ev.append(('endcdata',))

    def default(s):
        # white space outside the root (text to the reader too)
        if s.strip(' \t\r\n') == '':
            s = s.replace('\r\n', '\n').replace('\r', '\n')
            if ev and ev[-1][0] == 'ws':
                ev[-1] = ('ws', ev[-1][1] + s)
            else:
                ev.append(('ws', s))
        else:
            raise Skip()

    p.XmlDeclHandler = decl
    p.StartDoctypeDeclHandler = doctype
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.CommentHandler = comment
    p.ProcessingInstructionHandler = pi
    p.StartCdataSectionHandler = cs
    p.EndCdataSectionHandler = ce
    p.DefaultHandler = default
    try:
        p.Parse(data, True)
    except (expat.ExpatError, Skip, ValueError):
        return None
    # CDATA text stays as text events between cdata/endcdata
    return ev


def ref(ch, rnd):
    return ('&#%d;' if rnd.random() < 0.5 else '&#x%X;') % ord(ch)


def esc_text(s, refs, rnd, allrefs=False, wslit=False, ascii_only=False):
    out = []
    for ch in s:
        if allrefs or (ascii_only and ord(ch) > 127):
            out.append(ref(ch, rnd))
        elif wslit and ch == '\n':
            out.append('\r\n' if rnd.random() < 0.5 else '\r')
        elif ch == '&':
            out.append('&amp;')
        elif ch == '<':
            out.append('&lt;')
        elif ch == '>':
            out.append('&gt;')
        elif ch == '\r':
            out.append('&#13;')
        elif refs and (ch.isascii() and ch.isalnum()):
            out.append(('&#%d;' if rnd.random() < 0.5 else '&#x%X;') % ord(ch))
        elif refs and ch == '"':
            out.append('&quot;')
        elif refs and ch == "'":
            out.append('&apos;')
        else:
            out.append(ch)
    return ''.join(out)


def esc_attr(s, q, refs, rnd, allrefs=False, wslit=False, ascii_only=False):
    out = []
    for ch in s:
        if allrefs or (ascii_only and ord(ch) > 127):
            out.append(ref(ch, rnd))
        elif wslit and ch == ' ':
            out.append(rnd.choice(['\t', '\n', '\r\n', '\r', ' ']))
        elif ch == '&':
            out.append('&amp;')
        elif ch == '<':
            out.append('&lt;')
        elif ch == '"':
            out.append('&quot;' if (q == '"' or refs) else ch)
        elif ch == "'":
            out.append('&apos;' if (q == "'" or refs) else ch)
        elif ch in '\t\n\r':
            out.append('&#%d;' % ord(ch))
        elif refs and ch.isascii() and ch.isalnum():
            out.append(('&#%d;' if rnd.random() < 0.5 else '&#x%x;') % ord(ch))
        else:
            out.append(ch)
    return ''.join(out)


def split_q(name):
    i = name.find(':')
    if i > 0 and i + 1 < len(name):
        return name[:i], name[i + 1:]
    return '', name


def emit(ev, v, rnd):
    """The part's text for variant v (a str, the declaration included)."""
    refs = v == 'charref'
    allrefs = v == 'charall'
    wslit = v == 'wsliteral'
    ascii_only = v == 'ascii'
    q = "'" if v == 'quotes' else '"'
    openclose = v == 'openclose'

    def ws():
        if v != 'quotes':
            return ' '
        return rnd.choice([' ', '\t', '\n', '  ', ' \t\n ', '\r\n', '\n\t\t'])

    # prefix renaming: one new name per declared prefix
    ren = {}
    if v in ('prefix', 'longprefix', 'shortprefix', 'swapprefix'):
        declared = set()
        used = set()
        for e in ev:
            if e[0] == 'start':
                used.add(split_q(e[1])[0])
                for a, _ in e[2]:
                    used.add(split_q(a)[0])
                    if a.startswith('xmlns:'):
                        declared.add(a[6:])
        i = 0
        for p in sorted(declared):
            if p in ('xml', 'xmlns'):
                continue
            while True:
                if v == 'longprefix':
                    n = 'a_long_prefix_%d_' % i + 'x' * (i % 23)
                elif v == 'shortprefix':
                    n = chr(ord('a') + i % 26) + ('' if i < 26 else chr(ord('a') + i // 26 % 26))
                else:
                    n = 'zq%d' % i
                i += 1
                if n not in used and n not in declared:
                    break
            ren[p] = n
        if v == 'swapprefix':
            names_ = sorted(p for p in declared if p not in ('xml', 'xmlns'))
            ren = {p: names_[(k + 1) % len(names_)] for k, p in enumerate(names_)} if len(names_) > 1 else {}

    hoisted = None
    if v == 'hoist':
        bound = {}
        ok = True
        for e in ev:
            if e[0] == 'start':
                for a, val in e[2]:
                    if a.startswith('xmlns:'):
                        if bound.setdefault(a, val) != val:
                            ok = False
        if ok and bound:
            hoisted = bound
    first_start = [True]

    def rq(name):
        p, l = split_q(name)
        if p and p in ren:
            return ren[p] + ':' + l
        return name

    def text_out(t):
        if v == 'cdata' and t.strip(' \t\n') and '\r' not in t:
            h = len(t) // 2
            return esc_text(t[:h], False, rnd) + '<![CDATA[' + t[h:].replace(']]>', ']]]]><![CDATA[>') + ']]>'
        if v == 'midcomment' and len(t) > 1 and t.strip(' \t\n'):
            h = len(t) // 2
            return esc_text(t[:h], False, rnd) + rnd.choice(['<!--m-->', '<?m?>']) + esc_text(t[h:], False, rnd)
        return esc_text(t, refs, rnd, allrefs, wslit, ascii_only)

    out = []
    decl = None
    for e in ev:
        if e[0] == 'decl':
            decl = e
            break
    enc_name = {'utf16le': 'UTF-16', 'utf16be': 'UTF-16', 'utf16lenm': 'UTF-16LE', 'utf16benm': 'UTF-16BE',
                'latin1': rnd.choice(['ISO-8859-1', 'iso-8859-1', 'latin1', 'ISO_8859-1']),
                'cp1252': rnd.choice(['windows-1252', 'Windows-1252', 'CP1252']),
                'ascii': rnd.choice(['US-ASCII', 'us-ascii'])}.get(v, 'UTF-8')
    single = v in ('latin1', 'cp1252', 'ascii')
    if v == 'nodecl':
        pass
    elif decl is not None or v in ('utf16le', 'utf16be', 'utf16lenm', 'utf16benm', 'standalone', 'latin1',
                                   'cp1252', 'ascii'):
        version = decl[1] if decl else '1.0'
        sa = decl[3] if decl else -1
        if v == 'standalone':
            sa = 0 if sa == 1 else 1
        s = '<?xml version=%s1.0%s' % (q, q) if version == '1.0' else '<?xml version=%s%s%s' % (q, version, q)
        if decl is not None and decl[2] is not None or v in ('utf16le', 'utf16be', 'utf16lenm', 'utf16benm',
                                                             'latin1', 'cp1252', 'ascii'):
            # a single-byte encoding is told by the declaration: white space
            # around '=' and either quote there too
            eq = rnd.choice(['=', ' = ', '\n=\t']) if single else '='
            eqq = rnd.choice('"\'') if single else q
            s += ' encoding%s%s%s%s' % (eq, eqq, enc_name, eqq)
        if sa != -1:
            s += ' standalone=%s%s%s' % (q, 'yes' if sa == 1 else 'no', q)
        s += '?>'
        out.append(s)

    comments = v == 'comments'
    if comments:
        out.append('<!-- before the root -->')
        out.append('<?zq-pi before?>')

    # namespace scopes for 'default': original bindings and the output default
    scopes = [{'xml': 'http://www.w3.org/XML/1998/namespace'}]
    outdef = [None]
    names = []  # the open elements' names as written, self-closed or not
    outbind = [None]  # perelem: the URI bound to EP in the output
    EP = 'zqe'
    n = len(ev)
    incdata = False
    for i, e in enumerate(ev):
        k = e[0]
        nxt = ev[i + 1][0] if i + 1 < n else None
        if k == 'decl':
            continue
        if k == 'ws':
            out.append(e[1])
            continue
        if k == 'start':
            name, attrs = e[1], list(e[2])
            scope = dict(scopes[-1])
            for a, val in attrs:
                if a == 'xmlns':
                    scope[''] = val or None
                elif a.startswith('xmlns:'):
                    scope[a[6:]] = val
            scopes.append(scope)
            mc_p = {p for p, u in scope.items() if u == MC}
            xsi_p = {p for p, u in scope.items() if u == XSI}
            new = []
            d = outdef[-1]
            pfx, local = split_q(name)
            if v == 'perelem':
                uri = scope.get(pfx) if pfx else scope.get('')
                attrs = [(a, val) for a, val in attrs if a != 'xmlns']
                if pfx and uri is None:
                    oname = name
                elif uri is None:
                    oname = local
                else:
                    oname = EP + ':' + local
                    if outbind[-1] != uri:
                        new.append(('xmlns:' + EP, uri))
                outbind.append(uri if uri is not None else outbind[-1])
            elif v == 'hoist' and hoisted is not None:
                oname = name
                attrs = [(a, val) for a, val in attrs if not a.startswith('xmlns:')]
                if first_start[0]:
                    new.extend(sorted(hoisted.items()))
                first_start[0] = False
            elif v == 'redeclare':
                oname = name
                have = {a for a, _ in attrs}
                for p_, u_ in sorted(scopes[-2].items()):
                    if p_ == 'xml':
                        continue
                    a_ = 'xmlns:' + p_ if p_ else 'xmlns'
                    if a_ not in have:
                        new.append((a_, u_ or ''))
            elif v == 'default':
                uri = scope.get(pfx) if pfx else scope.get('')
                if pfx and uri is None:
                    oname = name  # undeclared prefix: kept
                else:
                    oname = local
                    if d != uri:
                        new.append(('xmlns', uri or ''))
                        d = uri
                attrs = [(a, val) for a, val in attrs if a != 'xmlns']
            else:
                oname = rq(name)
            outdef.append(d)
            for a, val in attrs:
                ap, al = split_q(a)
                if ren:
                    if a.startswith('xmlns:') and a[6:] in ren:
                        a = 'xmlns:' + ren[a[6:]]
                    elif ap in mc_p and al in ('Ignorable', 'MustUnderstand'):
                        val = ' '.join(ren.get(t, t) for t in val.split())
                    elif ap in mc_p and al == 'ProcessContent':
                        val = ' '.join(rq(t) for t in val.split())
                    elif ap == '' and al == 'Requires' and split_q(name)[0] in mc_p and local == 'Choice':
                        val = ' '.join(ren.get(t, t) for t in val.split())
                    elif ap in xsi_p and al == 'type':
                        val = rq(val)
                    a = rq(a)
                new.append((a, val))
            if v == 'attrorder':
                new.reverse()
            s = ['<', oname]
            for a, val in new:
                s.append(ws())
                if v == 'quotes':
                    s.append(a + rnd.choice(['=', ' =', '= ', '\t=\n']) + q + esc_attr(val, q, refs, rnd, allrefs, wslit, ascii_only) + q)
                else:
                    s.append(a + '=' + q + esc_attr(val, q, refs, rnd, allrefs, wslit, ascii_only) + q)
            if v == 'quotes':
                s.append(ws())
            if nxt == 'end' and not openclose:
                s.append('/>')
                e_self = True
            else:
                s.append('>')
                e_self = False
            out.append(''.join(s))
            names.append((oname, e_self))
            if comments and nxt == 'start':
                out.append('<!--c-->')
            continue
        if k == 'end':
            scopes.pop()
            outdef.pop()
            oname, e_self = names.pop()
            if v == 'perelem':
                outbind.pop()
            if not e_self:
                out.append('</' + oname + (ws() if v == 'quotes' else '') + '>')
            if comments and nxt in ('start', 'end'):
                out.append('<?zq-pi x?>' if rnd.random() < 0.5 else '<!-- c -->')
            continue
        if k == 'text':
            if incdata:
                out.append(e[1])
            else:
                out.append(text_out(e[1]))
            continue
        if k == 'cdata':
            incdata = True
            out.append('<![CDATA[')
            continue
        if k == 'endcdata':
            incdata = False
            out.append(']]>')
            continue
        if k == 'comment':
            out.append('<!--' + e[1] + '-->')
            continue
        if k == 'pi':
            out.append('<?' + e[1] + (' ' + e[2] if e[2] else '') + '?>')
            continue
    if comments:
        out.append('<!-- after the root -->')
    return ''.join(out)


def encode(text, v):
    if v == 'utf16lenm':
        return text.encode('utf-16-le')
    if v == 'utf16benm':
        return text.encode('utf-16-be')
    single = {'latin1': 'latin-1', 'cp1252': 'cp1252', 'ascii': 'ascii'}.get(v)
    if single:
        try:
            return text.encode(single)
        except UnicodeEncodeError:
            raise NotThisWay()
    if v == 'utf16le':
        return b'\xff\xfe' + text.encode('utf-16-le')
    if v == 'utf16be':
        return b'\xfe\xff' + text.encode('utf-16-be')
    if v == 'utf8bom':
        return b'\xef\xbb\xbf' + text.encode('utf-8')
    return text.encode('utf-8')


def is_xml_name(name):
    return name.lower().endswith(XML_SUFFIXES)


def write_variant(src, dst, parsed, v, seed):
    rnd = random.Random(seed)
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, 'w') as zout:
        for info in zin.infolist():
            data = zin.read(info)
            if info.filename in parsed:
                if v == 'utf16nomark':
                    w = 'utf16lenm' if zlib.crc32(info.filename.encode()) & 1 else 'utf16benm'
                    data = encode(emit(list(parsed[info.filename]), w, rnd), w)
                elif v == 'latin1':
                    # Latin-1 where it holds the part, else windows-1252, else
                    # US-ASCII with references (names must be ASCII then)
                    for w in ('latin1', 'cp1252', 'ascii'):
                        try:
                            data = encode(emit(list(parsed[info.filename]), w, rnd), w)
                            break
                        except NotThisWay:
                            pass
                else:
                    data = encode(emit(list(parsed[info.filename]), v, rnd), v)
            zi = zipfile.ZipInfo(info.filename, info.date_time)
            zi.compress_type = info.compress_type if info.compress_type in (0, 8) else 8
            zi.external_attr = info.external_attr
            zout.writestr(zi, data)


def run(zavdump, doc, listing, timeout=120):
    args = [zavdump] + (['--list'] if listing else []) + [doc]
    try:
        r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        out, rc = r.stdout, r.returncode
    except subprocess.TimeoutExpired:
        out, rc = b'', 'timeout'
    text = out.decode('utf-8', 'replace').replace(doc, 'DOC')
    # the package offset of a picture's bytes moves with the rewritten parts
    text = re.sub(r'(HostSetReferenceProperty property=8 value=)\S+ value2=\S+', r'\1OFF', text)
    if listing:
        # sizes and byte ranges of rewritten parts differ by construction
        text = '\n'.join('\t'.join(l.split('\t')[:6]) for l in text.split('\n'))
    return text + '\nrc=%s\n' % rc


def check_doc(job):
    doc, variants, zavdump, outdir, corpus, workdir = job
    path = os.path.join(corpus, doc)
    res = []
    try:
        with zipfile.ZipFile(path) as z:
            parsed = {}
            for info in z.infolist():
                if is_xml_name(info.filename):
                    try:
                        ev = parse(z.read(info))
                    except Exception:
                        ev = None
                    if ev is not None:
                        parsed[info.filename] = ev
    except Exception as ex:
        return [(doc, '-', 'unreadable ' + str(ex))]
    base = (run(zavdump, path, False), run(zavdump, path, True))
    tmpd = tempfile.mkdtemp(prefix='xv', dir=workdir)
    ext = os.path.splitext(doc)[1]
    for v in variants:
        dst = os.path.join(tmpd, v + ext)
        try:
            write_variant(path, dst, parsed, v, zlib.crc32((doc + v).encode()))
        except Exception as ex:
            res.append((doc, v, 'script error ' + repr(ex)))
            continue
        got = (run(zavdump, dst, False), run(zavdump, dst, True))
        if got == base:
            res.append((doc, v, 'same'))
            os.unlink(dst)
            continue
        if outdir is None:
            import difflib
            lines = []
            for i in range(2):
                lines += list(difflib.unified_diff(base[i].split('\n'), got[i].split('\n'), lineterm='', n=1))[:20]
            res.append((doc, v, 'DIFF\n' + '\n'.join(lines)))
            os.unlink(dst)
            continue
        name = doc.replace('/', '_') + '.' + v
        keep = os.path.join(outdir, name + ext)
        os.replace(dst, keep)
        for i, tag in enumerate(('trace', 'list')):
            if got[i] != base[i]:
                with open(os.path.join(outdir, name + '.base.' + tag), 'w') as f:
                    f.write(base[i])
                with open(os.path.join(outdir, name + '.got.' + tag), 'w') as f:
                    f.write(got[i])
        res.append((doc, v, 'DIFF ' + keep))
    try:
        os.rmdir(tmpd)
    except OSError:
        pass
    return res


def corpus_docs(corpus):
    docs = []
    with open(os.path.join(corpus, 'MANIFEST.tsv')) as f:
        next(f)
        for line in f:
            c = line.rstrip('\n').split('\t')
            path = os.path.join(corpus, c[0])
            try:
                with open(path, 'rb') as g:
                    if g.read(2) != b'PK':
                        continue
            except OSError:
                continue
            docs.append(c[0])
    return docs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('-j', type=int, default=3)
    ap.add_argument('-v', default=','.join(VARIANTS))
    ap.add_argument('--zavdump', required=True)
    ap.add_argument('--corpus', required=True)
    ap.add_argument('--out', default='/tmp/xml_variants')
    ap.add_argument('--shard', type=int, nargs=2)
    ap.add_argument('docs', nargs='*')
    a = ap.parse_args()
    workdir = tempfile.mkdtemp(prefix='xml_variants')
    try:
        if a.shard:
            k, n = a.shard
            docs = corpus_docs(a.corpus)
            jobs = []
            for i, d in enumerate(docs):
                # documents over 1 MiB are left to the full run: Python takes
                # seconds to write each of their variants
                if i % 2 == 0 and (i // 2) % n == k and os.path.getsize(os.path.join(a.corpus, d)) <= 1 << 20:
                    vs = [VARIANTS[1 + (i // 2 * 3 + j) % (len(VARIANTS) - 1)] for j in range(3)]
                    jobs.append((d, vs, a.zavdump, None, a.corpus, workdir))
            checked = failed = 0
            for job in jobs:
                for doc, v, what in check_doc(job):
                    checked += 1
                    if what == 'same':
                        print('OK', doc, v)
                    else:
                        failed += 1
                        print(doc, v, what)
            print('SUMMARY checked=%d failed=%d' % (checked, failed))
            return
        os.makedirs(a.out, exist_ok=True)
        docs = a.docs or corpus_docs(a.corpus)
        jobs = [(d, a.v.split(','), a.zavdump, a.out, a.corpus, workdir) for d in docs]
        same = diff = 0
        with multiprocessing.Pool(a.j) as pool:
            for res in pool.imap_unordered(check_doc, jobs):
                for doc, v, what in res:
                    if what == 'same':
                        same += 1
                    else:
                        diff += 1
                        print(doc, v, what, flush=True)
        print('%d same, %d differ' % (same, diff))
    finally:
        import shutil
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == '__main__':
    main()
