#pragma once
// The Exif tag table the directory reader and the Exif directory share.

#include "formats/exif/exif_dir_info.h"

/// The Exif tag table: 44 rows sorted by tag, ended by a row of tag 0.
const OTiffFieldInfo* exif_tag_table();
