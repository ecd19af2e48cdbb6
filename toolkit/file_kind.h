#pragma once
// The toolkit's file kinds, the kind a path's ending names, and the type a file's first
// bytes show.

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

/// dImageFile::read_filetype of a file or of a picture's bytes, which also tells the type of
/// one shorter than the 30 bytes the library tests (it answers dErrRead for those): the
/// bytes there are, padded with zeros, so that a picture cut short still shows its kind by
/// its signature. dErrOpen for a file that cannot be opened or is no regular file. The path
/// is opened once (dOpenForReading), and the bytes read through that descriptor.
int ReadPictureType(const char* path);
int ReadPictureType(const unsigned char* data, int size);
/// ReadPictureType of the first bytes of the file open at `descriptor`, read from its start
/// whatever its position (pread), which stays where it was.
int ReadPictureTypeOf(int descriptor);
