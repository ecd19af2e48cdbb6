#pragma once
// Playing a metafile's records onto an image. Windows, placeable and enhanced metafiles
// are played by our own record readers; records they do not draw are skipped by their
// length, and a record whose length does not fit in the data ends playing.

#include <QImage>

#include <cstddef>
#include <cstdint>

#include "toolkit/metafile/metafile_header.h"

/// Plays the metafile in data[0, size) so that its frame fills the whole `target` (which
/// keeps what it held where nothing is drawn). False when the bytes are no metafile.
bool PlayMetafile(const uint8_t* data, size_t size, QImage& target);

class MetafileCanvas;
class MetafileBytes;

/// The record loops of the two record forms, over the metafile proper (for Windows
/// metafiles its own header first).
void PlayWindowsRecords(MetafileCanvas& canvas, const MetafileBytes& body);
void PlayEnhancedRecords(MetafileCanvas& canvas, const MetafileBytes& body);
