"""expat_canon.py: the oracle of the XML reader's differential test.

Usage: expat_canon.py CORPUS_DIR OUT_DIR SHARD SHARDS

For every ZIP document of the corpus (MANIFEST.tsv order) whose index falls in
the shard, every member named *.xml, *.vml or *.rels is written to
OUT_DIR/<n>.bin, and expat's canonical event stream (namespace processing) to
<n>.exp, or <n>.rej when expat rejects the part. OUT_DIR/index.tsv lists
n, document and member. The stream's form is the one canon.h describes.
"""
import os
import sys
import zipfile
import xml.parsers.expat


def esc(s):
    return s.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')


def canon(data):
    out = []
    text = []

    def flush():
        t = ''.join(text)
        text.clear()
        if t and t.strip(' \t\r\n'):
            out.append('T ' + esc(t))

    def start(name, attrs):
        flush()
        parts = ['S ' + esc(name)]
        for i in range(0, len(attrs), 2):
            parts.append(' ' + esc(attrs[i]) + '=' + esc(attrs[i + 1]))
        out.append(''.join(parts))

    def end(name):
        flush()
        out.append('E ' + esc(name))

    p = xml.parsers.expat.ParserCreate(namespace_separator='|')
    p.ordered_attributes = True
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = text.append
    p.Parse(data, True)
    flush()
    return '\n'.join(out) + ('\n' if out else '')


def main():
    corpus, outdir, shard, shards = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    os.makedirs(outdir, exist_ok=True)
    rows = []
    with open(os.path.join(corpus, 'MANIFEST.tsv'), encoding='utf-8') as f:
        next(f)
        for line in f:
            rows.append(line.split('\t')[0])
    n = 0
    index = []
    for i, doc in enumerate(rows):
        if i % shards != shard:
            continue
        path = os.path.join(corpus, doc)
        if not zipfile.is_zipfile(path):
            continue
        try:
            z = zipfile.ZipFile(path)
            names = [m for m in z.namelist()
                     if m.lower().endswith(('.xml', '.vml', '.rels'))]
            for m in names:
                try:
                    data = z.read(m)
                except Exception:
                    continue
                base = os.path.join(outdir, '%d' % n)
                with open(base + '.bin', 'wb') as f:
                    f.write(data)
                try:
                    if b'<!DOCTYPE' in data or b'<!ENTITY' in data:
                        raise ValueError('document type: expat would expand entities')
                    c = canon(data)
                    with open(base + '.exp', 'w', encoding='utf-8', errors='surrogatepass') as f:
                        f.write(c)
                except Exception as e:
                    with open(base + '.rej', 'w', encoding='utf-8') as f:
                        f.write(str(e))
                index.append('%d\t%s\t%s' % (n, doc, m))
                n += 1
        except Exception:
            continue
    with open(os.path.join(outdir, 'index.tsv'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(index) + '\n')


if __name__ == '__main__':
    main()
