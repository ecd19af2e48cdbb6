#pragma once
// The toolkit's file kinds, and the kind a path's ending names.

/// File kinds: the numbers the loader records and the document code compares.
enum vFileKind : int {
    vFileNone = 0,
    vFileGIF = 1,
    vFileJPEG = 2,
    vFilePNG = 3,
    vFileBMP = 4,
    vFileTIFF = 5,
    vFileWox = 6,
    vFileFlashPix = 7,
    vFilePhotoCD = 8,
    vFileXBitmap = 9,
    vFileComposer = 10,
    vFileMetafile = 11,
};

/// The kind whose ending the path has, compared without regard to case and without
/// needing a dot before it (a name that merely ends in "gif" is a GIF); 0 for none.
vFileKind FileTypeFromExtension(const char* path);
