/*
 * Reduces a path to its title with plain string searches for the last slash and dot.
 */
#include "composer/document/document_paths.h"

std::string GetPathTitle(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searching the bare name keeps folder dots out: a.b/pic.tar.gz gives pic.tar.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
