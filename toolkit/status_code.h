#pragma once
// The toolkit's status codes, derived from the image library's.

/// 0 success, 1 cancelled, -9 malformed data, -3 file access, -5 invalid argument or
/// image, -1 out of memory, -100 anything else.
int vStatusToCode(int library_code);

/// The cause of a failure of that toolkit code in words for the user ("the file is
/// damaged..."); empty for success.
const char* vStatusText(int toolkit_code);

/// The cause of a failed load or save of that image-library code (dErr*) in words for the
/// user: the text of its toolkit code, told apart where the library's code says more (a
/// file that ends early, one that cannot be opened, one that cannot be written); empty
/// for success.
const char* vErrorText(int library_code);

/// The cause of a load whose bytes none of the loader's readers recognised.
inline constexpr const char* vNotAPicture = "the file is not a picture of a kind the program reads";
