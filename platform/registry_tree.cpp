/*
 * Implements the in-memory tree of keys and values, along with the splitting of paths. Lookups are
 * linear scans that ignore ASCII case, and new entries go to the end, so insertion order is kept.
 * A path is split and checked first, then followed part by part from a node.
 */
#include "platform/registry_tree.h"

#include <algorithm>

namespace platform {

namespace {

// Changes only A to Z, whatever the locale; bytes of UTF-8 sequences compare exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool SameRegistryName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::vector<std::string>> SplitRegistryPath(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        // On the last part `end` is npos, and substr cuts the overlong count to what remains.
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part.size() > kMaxKeyNameLength || parts.size() == kMaxKeyDepth)
            return std::nullopt;
        parts.emplace_back(part);
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

RegistryNode* RegistryNode::find_child(std::string_view name) const {
    for (auto& c : children_)
        if (SameRegistryName(c->name(), name)) return c.get();
    return nullptr;
}

RegistryNode& RegistryNode::child(std::string_view name) {
    if (RegistryNode* found = find_child(name)) return *found;
    // Nodes are held by pointer, so references to them stay valid when the list grows.
    children_.push_back(std::make_unique<RegistryNode>(std::string(name)));
    return *children_.back();
}

bool RegistryNode::remove_child(std::string_view name) {
    return std::erase_if(children_, [&](auto& c) { return SameRegistryName(c->name(), name); });
}

// The pointer leads into this node's own storage; a later change to its values may invalidate it.
const RegistryValue* RegistryNode::find_value(std::string_view name) const {
    for (auto& v : values_)
        if (SameRegistryName(v.name, name)) return &v.value;
    return nullptr;
}

void RegistryNode::set_value(std::string_view name, RegistryValue value) {
    for (auto& v : values_)
        if (SameRegistryName(v.name, name)) {
            // An existing value keeps its place and the spelling of its name; only the content is
            // replaced.
            v.value = std::move(value);
            return;
        }
    values_.push_back({std::string(name), std::move(value)});
}

bool RegistryNode::remove_value(std::string_view name) {
    // The number of erased entries becomes the result: none gives false.
    return std::erase_if(values_, [&](auto& v) { return SameRegistryName(v.name, name); });
}

// An empty path gives this node itself, and the first part not found ends the walk with null;
// nothing is created.
RegistryNode* RegistryNode::find_path(const std::vector<std::string>& path) {
    RegistryNode* node = this;
    for (auto& part : path)
        if (!(node = node->find_child(part))) return nullptr;
    return node;
}

} // namespace platform
