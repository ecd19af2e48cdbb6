#!/usr/bin/env python3
"""Fails when the shared image library exports a global name that is neither the library's
own (a d... or quor_... name, the dWin namespace) nor one its callers are given by name.

    exported_names_test.py <libQuor105.so>

A global name is what an exported symbol's demangled form starts with: a free function or
variable, or the class or namespace that holds a member. Names without the library's prefix
can meet another library's symbols of the same name in one process, so each one exported
must be listed below. Instantiations of the standard library and the operators of the
library's own types carry no name of ours.
"""
import re
import subprocess
import sys

OWN_PREFIX = re.compile(r"^(d[A-Z]|dWin$|quor_)")
# The names the library's callers are given without the prefix: the string class and its
# functions, the stream classes, the Exif value and directory classes, the codec and TIFF
# classes with their record and procedure sets, and the Exif directory functions. The
# buffered and file streams and the TIFF writer's codecs and entry table are classes of the
# same public headers (the writer holds them), listed with them.
GIVEN = {
    "xString", "itoa", "compare", "fcompare",
    "InputData", "OutputData", "InOutData", "GrowingInOutData", "FileInOutData",
    "BufferedInputData", "BufferedOutputData",
    "ExifApex", "ExifAscii", "ExifByteArray", "ExifBytes", "ExifDateTime", "ExifDirInfo",
    "ExifLong", "ExifRational", "ExifRationalArray", "ExifShort", "ExifShortArray",
    "OByteBlock", "OCodecStatus", "OInOutProcs", "OInputProcs", "OProgressHook",
    "OTiffCodec", "OTiffCopyCodec", "OTiffLzwCodec", "OTiffNoCodec", "OTiffEntryTable",
    "OTiffRdr", "OTiffWtr",
    "codec_status_to_error", "fetch_entry_data", "fill_date_time", "read_sub_directory",
    "read_exif_sub_directory", "store_exif_entry",
}
STANDARD_NAMESPACES = {"std", "__gnu_cxx"}
SPECIAL = re.compile(r"^(vtable for|typeinfo for|typeinfo name for|VTT for|guard variable for|"
                     r"non-virtual thunk to|virtual thunk to|construction vtable for) ")
# Template functions demangle with their return type first.
RETURN_TYPE = re.compile(r"^((unsigned|signed|const|int|void|bool|char|long|short|float|"
                         r"double)\s+)+")
NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# The outermost names of an operator's operands (std::ostream gives std).
OPERAND = re.compile(r"(?<![:\w])[A-Za-z_][A-Za-z0-9_]*")
KEYWORDS = {"const", "volatile", "unsigned", "signed", "int", "void", "bool", "char", "long",
            "short", "float", "double"}


def exported(library):
    listing = subprocess.run(["nm", "-D", "--defined-only", "-C", library], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split(maxsplit=2)
        if len(fields) == 3:
            yield fields[2]


def global_name(symbol):
    """The outermost name a demangled symbol starts with; None when it has none of ours."""
    symbol = RETURN_TYPE.sub("", SPECIAL.sub("", symbol))
    if symbol.startswith("operator"):
        # An operator overloads on its operands, so it is ours when one of them is.
        operands = OPERAND.findall(symbol[symbol.find("("):])
        return next((n for n in operands if n not in STANDARD_NAMESPACES | KEYWORDS), None)
    match = NAME.match(symbol)
    return match.group(0) if match else None


def stray_names(symbols):
    strays = {}
    for symbol in symbols:
        name = global_name(symbol)
        if name and name not in STANDARD_NAMESPACES and name not in GIVEN and not OWN_PREFIX.match(name):
            strays.setdefault(name, symbol)
    return strays


def main(library):
    symbols = list(exported(library))
    strays = stray_names(symbols)
    for name, symbol in sorted(strays.items()):
        print(f"{name}: exported without the library's prefix ({symbol})")
    print(f"{len(symbols)} exported symbols, {len(strays)} names without the prefix")
    return 1 if strays or not symbols else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
