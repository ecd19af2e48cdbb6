/*
 * Parses the header, sets up a canvas on the target from it, and passes the body's bytes to the
 * record loop of the matching form.
 */
#include "toolkit/metafile/metafile_player.h"

#include "toolkit/metafile/metafile_bytes.h"
#include "toolkit/metafile/metafile_canvas.h"

bool PlayMetafile(const uint8_t* data, size_t size, QImage& target) {
    MetafileHeader header;
    if (!ParseMetafileHeader(data, size, header) || target.isNull()) return false;
    MetafileCanvas canvas(target, header);
    const MetafileBytes body = MetafileBytes(data, size).sub(header.body_offset, header.body_size);
    if (header.kind == MetafileKind::enhanced)
        PlayEnhancedRecords(canvas, body);
    else
        PlayWindowsRecords(canvas, body);
    // The loops return nothing, so playing that ends early still counts as success.
    return true;
}
