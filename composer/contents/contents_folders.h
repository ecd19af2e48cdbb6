#pragma once
// The sample and template folders below the installation's top folder, and the separator
// forms of the paths that the contents manager keeps.

#include <string>

std::string GetSampleFolder();
std::string GetSampleImageFolder();
std::string GetSampleGlyphonFolder();
std::string GetTemplateFolder();
std::string GetTemplateImageFolder();

/// Every "\" becomes "/" when `to_slash` is set, every "/" becomes "\" otherwise.
std::string ConvertSeparators(const std::string& text, bool to_slash);
/// Whether `path`, less one trailing separator, is a bare drive ("X:") or an existing folder.
bool IsFolderPath(const std::string& path);
