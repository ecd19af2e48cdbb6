#pragma once
// The in-memory form of one settings root: a tree of keys, each with ordered subkeys and
// ordered typed values. Names compare without regard to ASCII case, as registry names do,
// and keep the spelling they were created with. Each key indexes its subkeys and values by
// name, so finding one takes constant time however many there are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

/// Value types, numbered as the registry numbers them.
enum class RegistryType : uint32_t {
    String = 1,       ///< text (REG_SZ)
    ExpandString = 2, ///< text with %NAME% references (REG_EXPAND_SZ)
    Dword = 4,        ///< unsigned 32-bit number (REG_DWORD)
};

/// One typed value: `number` for Dword, `text` for the two string types.
struct RegistryValue {
    RegistryType type = RegistryType::String;
    uint32_t number = 0;
    std::string text;

    static RegistryValue dword(uint32_t n) { return {RegistryType::Dword, n, {}}; }
    static RegistryValue string(std::string s) { return {RegistryType::String, 0, std::move(s)}; }
    static RegistryValue expand_string(std::string s) {
        return {RegistryType::ExpandString, 0, std::move(s)};
    }
    bool operator==(const RegistryValue&) const = default;
};

/// Limits of names and data, those of the registry; the store refuses anything larger.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxStringLength = 1 << 20;

/// True when the two names are equal without regard to ASCII case.
bool SameRegistryName(std::string_view a, std::string_view b);

/// The components of a backslash-separated key path; an empty path is the root itself.
/// Empty components, names too long and paths too deep give nothing.
std::optional<std::vector<std::string>> SplitRegistryPath(std::string_view path);

/// A key: its name, its subkeys and its values, both in insertion order.
class RegistryNode {
  public:
    struct NamedValue {
        std::string name;
        RegistryValue value;
    };

    explicit RegistryNode(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<RegistryNode>>& children() const { return children_; }
    const std::vector<NamedValue>& values() const { return values_; }

    RegistryNode* find_child(std::string_view name) const;
    /// The child of that name, appended after the others when it does not exist yet.
    RegistryNode& child(std::string_view name);
    bool remove_child(std::string_view name);

    const RegistryValue* find_value(std::string_view name) const;
    /// Replaces a value in its place, or appends a new one after the others.
    void set_value(std::string_view name, RegistryValue value);
    bool remove_value(std::string_view name);

    /// The key at the path below this one, or null.
    RegistryNode* find_path(const std::vector<std::string>& path);

  private:
    /// The index of each name, in ASCII lower case, into children_ or values_.
    using NameIndex = std::unordered_map<std::string, size_t>;

    static std::string folded(std::string_view name);
    /// Forgets the entry `found` and moves the later ones of its vector down by one.
    static void drop_from_index(NameIndex& index, NameIndex::iterator found);

    std::string name_;
    std::vector<std::unique_ptr<RegistryNode>> children_;
    std::vector<NamedValue> values_;
    NameIndex child_index_;
    NameIndex value_index_;
};

} // namespace platform
