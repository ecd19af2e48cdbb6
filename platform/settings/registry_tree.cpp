/*
 * Keeps the subkeys and values of a key in two vectors that hold insertion order, with a hash map
 * beside each from the folded name to the position in its vector. Lookups fold the name and go
 * through the map, additions extend both, and removals erase from the vector and then renumber the
 * map. Vector and map must change together, since a stale position would pick another entry or run
 * past the end.
 */
#include "platform/settings/registry_tree.h"

#include <algorithm>

namespace platform {

namespace {

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters stay as
// they are.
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
    // Without this the loop would see one empty part and refuse the root.
    if (path.empty()) return parts;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        // After the last backslash `end` is npos and the length reaches past the text, so substr
        // takes the rest. "A\B" gives "A", then "B"; "A\" ends in an empty part and is refused.
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part.size() > kMaxKeyNameLength || parts.size() == kMaxKeyDepth)
            return std::nullopt;
        parts.emplace_back(part);
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string RegistryNode::folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = lower(c);
    return out;
}

// Costs a walk over the whole index. With a at 0, b at 1 and c at 2, dropping b leaves a at 0 and
// moves c to 1.
void RegistryNode::drop_from_index(NameIndex& index, NameIndex::iterator found) {
    // Copied first, because the erase invalidates `found`.
    const size_t position = found->second;
    index.erase(found);
    for (auto& entry : index)
        if (entry.second > position) --entry.second;
}

RegistryNode* RegistryNode::find_child(std::string_view name) const {
    auto found = child_index_.find(folded(name));
    return found == child_index_.end() ? nullptr : children_[found->second].get();
}

RegistryNode& RegistryNode::child(std::string_view name) {
    // The current size is the position a new child will get; for a name already present the map
    // keeps its old position.
    auto [found, added] = child_index_.try_emplace(folded(name), children_.size());
    if (added) children_.push_back(std::make_unique<RegistryNode>(std::string(name)));
    return *children_[found->second];
}

bool RegistryNode::remove_child(std::string_view name) {
    auto found = child_index_.find(folded(name));
    if (found == child_index_.end()) return false;
    // Destroys the child with its whole subtree, so pointers into it end here. Its siblings stay
    // where they are in memory, since the vector holds only pointers to them.
    children_.erase(children_.begin() + long(found->second));
    drop_from_index(child_index_, found);
    return true;
}

const RegistryValue* RegistryNode::find_value(std::string_view name) const {
    auto found = value_index_.find(folded(name));
    // The pointer leads into the vector, so adding or removing a value of this key can invalidate
    // it.
    return found == value_index_.end() ? nullptr : &values_[found->second].value;
}

void RegistryNode::set_value(std::string_view name, RegistryValue value) {
    auto [found, added] = value_index_.try_emplace(folded(name), values_.size());
    if (added)
        values_.push_back({std::string(name), std::move(value)});
    else
        values_[found->second].value = std::move(value);
}

bool RegistryNode::remove_value(std::string_view name) {
    auto found = value_index_.find(folded(name));
    if (found == value_index_.end()) return false;
    values_.erase(values_.begin() + long(found->second));
    drop_from_index(value_index_, found);
    return true;
}

// An empty path gives this key itself.
RegistryNode* RegistryNode::find_path(const std::vector<std::string>& path) {
    RegistryNode* node = this;
    for (auto& part : path)
        if (!(node = node->find_child(part))) return nullptr;
    return node;
}

} // namespace platform
