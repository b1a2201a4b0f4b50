"""Reference listing of ZIP archives for the ZIP view tests.

Usage: zip_oracle.py LIST OUT. LIST holds one archive path a line. For each
archive OUT gets "A <path>", then per central-directory entry, in directory
order, "E <index> <name as hex> <size> <sha256 of the data>", or "X <reason>"
when zipfile cannot read the archive.
"""
import hashlib
import sys
import zipfile


def raw_name(info):
    enc = "utf-8" if info.flag_bits & 0x800 else "cp437"
    return info.orig_filename.encode(enc)


def main():
    paths = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        for path in paths:
            out.write("A %s\n" % path)
            try:
                with zipfile.ZipFile(path) as z:
                    for i, info in enumerate(z.infolist()):
                        data = z.open(info).read()
                        out.write("E %d %s %d %s\n" % (i, raw_name(info).hex(), len(data),
                                                       hashlib.sha256(data).hexdigest()))
            except Exception as e:  # the test reports which archive
                out.write("X %s\n" % type(e).__name__)


if __name__ == "__main__":
    main()
