#!/usr/bin/env python3
"""Fails when the shared image library exports a global name that is neither the library's
own (a d... or quor_... name, the dWin namespace) nor one its callers are given by name, when
it exports anything of the standard library, or when it leaves out a name its own objects
give default visibility (its version script, imagelib/quor105.map, is then too narrow).

    exported_names_test.py <libQuor105.so> <libquor105_static.a>

A global name is what an exported symbol's demangled form starts with: a free function or
variable, or the class or namespace that holds a member. Names without the library's prefix
can meet another library's symbols of the same name in one process, so each one exported
must be listed below. The operators of the library's own types carry no name of ours. The
standard library's templates that the library instantiates (maps, to_chars tables) have
default visibility whatever the library is built with, and the version script keeps them
local: exported, they would meet the copies of every other library and program.
"""
import re
import subprocess
import sys

OWN_PREFIX = re.compile(r"^(d[A-Z]|dWin$|quor_)")
# The names the library's callers are given without the prefix: the string class and its
# functions, the stream classes, the Exif value and directory classes, the codec and TIFF
# classes with their record and procedure sets, and the Exif directory functions. The
# buffered and file streams and the TIFF writer's codecs and entry table are classes of the
# same public headers (the writer holds them), listed with them. The version script
# (imagelib/quor105.map) lets out the free functions among them by name too.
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


# A mangled name of the standard library's: after the special prefixes (vtable, typeinfo,
# thunk, guard variable, a local entity's enclosing function) and a nested name's qualifiers
# comes std (St, or an abbreviation: Sa allocator, Sb basic_string, Ss string, Si, So, Sd
# the streams) or __gnu_cxx. Its return type comes after it, unlike in the demangled form.
STANDARD_MANGLED = re.compile(r"^_Z(?:T[VIST]|Thn?\d+_|Tvn?\d+_n?\d+_|GV|Z)*N?[rVK]*[RO]?"
                              r"(?:St|S[absiod]|9__gnu_cxx)")


def exported(library):
    """The library's exported symbols, mangled."""
    listing = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                             capture_output=True, text=True).stdout
    return [fields[2] for fields in (line.split() for line in listing.splitlines())
            if len(fields) == 3]


def default_visible(archive):
    """The symbols the archive's objects define with default visibility, mangled."""
    listing = subprocess.run(["readelf", "-sW", archive], check=True, capture_output=True,
                             text=True).stdout
    # Num: Value Size Type Bind Vis Ndx Name
    return {fields[7] for fields in (line.split() for line in listing.splitlines())
            if len(fields) == 8 and fields[4] in ("GLOBAL", "WEAK", "UNIQUE")
            and fields[5] == "DEFAULT" and fields[6] != "UND"}


def demangled(symbols):
    return subprocess.run(["c++filt"], input="\n".join(symbols), check=True,
                          capture_output=True, text=True).stdout.splitlines()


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


def main(library, archive):
    symbols = exported(library)
    strays = stray_names(demangled(symbols))
    for name, symbol in sorted(strays.items()):
        print(f"{name}: exported without the library's prefix ({symbol})")
    standard = [symbol for symbol in symbols if STANDARD_MANGLED.match(symbol)]
    for symbol in demangled(standard):
        print(f"exported from the standard library: {symbol}")
    left_out = sorted(symbol for symbol in default_visible(archive) - set(symbols)
                      if not STANDARD_MANGLED.match(symbol))
    for symbol in demangled(left_out):
        print(f"declared for callers but not exported: {symbol}")
    print(f"{len(symbols)} exported symbols, {len(strays)} names without the prefix, "
          f"{len(standard)} of the standard library, {len(left_out)} left out")
    return 1 if strays or standard or left_out or not symbols else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
