#pragma once
// The file filter of the Open dialog, made from what the loader reads when it is asked.

#include <string>

/// The file patterns of every picture format the loader reads now (its own formats and those
/// whose readers are bound, the layered file with TIFF), separated by spaces.
std::string ReadablePicturePatterns();

/// "All supported files" (documents and pictures together), "Glyphon Files (*.mif)", the
/// pictures of every format the loader reads now (its own formats and those whose readers
/// are bound), then "All Files (*)", separated by ";;".
std::string OpenFileFilter();
