"""Prints the data offset and stored size of each named member of a ZIP
file, one "offset size" line per name, as zipfile and the local headers
give them (independent of the library's ZIP reader)."""
import struct
import sys
import zipfile


def main():
    path = sys.argv[1]
    with zipfile.ZipFile(path) as z:
        for name in sys.argv[2:]:
            info = z.getinfo(name)
            with open(path, "rb") as f:
                f.seek(info.header_offset)
                head = f.read(30)
            n, extra = struct.unpack("<HH", head[26:30])
            print(info.header_offset + 30 + n + extra, info.compress_size)


if __name__ == "__main__":
    main()
