"""Writes the seeds of the workbook fuzz targets from the test fixtures (run from this folder:
/usr/bin/python3 make_seeds.py). Needs python3-olefile."""
import os
import struct

import olefile

FIX = os.path.join("..", "..", "fixtures")


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def workbook_stream(path):
    with olefile.OleFileIO(path) as ole:
        return ole.openstream("Workbook").read()


# xls_file: bare "Workbook" streams (the target wraps them) written by two applications.
lo = workbook_stream(os.path.join(FIX, "containers", "ole2", "lo_basic.xls"))
gn = workbook_stream(os.path.join(FIX, "containers", "ole2", "gnumeric_basic.xls"))
write("xls_file", "lo_basic.bin", lo)
write("xls_file", "gnumeric_basic.bin", gn)
# An Excel 5/95 workbook whole: the target takes a compound file as it is, and detection sends its
# "Book" stream to the BIFF5 loader.
with open(os.path.join(FIX, "biff5", "gn_central.xls"), "rb") as f:
    write("xls_file", "biff5_central.cfb", f.read())

# xls_decrypt: a clear stream to protect by XOR (mode 0) and by RC4 (mode 1), and the two
# protected streams as they are (mode 2).
write("xls_decrypt", "xor_gnumeric.bin", b"\x00" + gn)
write("xls_decrypt", "rc4_gnumeric.bin", b"\x01" + gn)
for name in ("rc4_default", "xor_default"):
    with open(os.path.join(FIX, "crypto", name + ".workbook.bin"), "rb") as f:
        write("xls_decrypt", name + ".bin", b"\x02" + f.read())

# numfmt: value bits, a flags byte (kind, 1904, hidden zeros), then the format text in 8-bit
# characters: the formats of the LibreOffice comparison table with their values.
seen = set()
with open(os.path.join(FIX, "numfmt", "numfmt_libreoffice.tsv"), encoding="utf-8") as f:
    for line in f:
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 4:
            continue
        _, system, value, fmt = fields[:4]
        try:
            number = float(value)
            text = fmt.encode("latin-1")
        except (ValueError, UnicodeEncodeError):
            continue
        if fmt in seen or len(seen) >= 120:
            continue
        seen.add(fmt)
        flags = 0x20 if system == "1904" else 0
        write("numfmt", "f%03d.bin" % len(seen), struct.pack("<d", number) + bytes([flags]) + text)
