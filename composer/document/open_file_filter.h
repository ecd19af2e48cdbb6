#pragma once
// The file filter of the Open dialog, made from what the loader reads when it is asked.

#include <string>

/// "All supported files" (documents and pictures together), "Glyphon Files (*.mif)", the
/// pictures of every format the loader reads now (its own formats and those whose readers
/// are bound), then "All Files (*)", separated by ";;".
std::string OpenFileFilter();
