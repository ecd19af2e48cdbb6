#include "platform/settings/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/save/replace_file.h"

namespace platform {

namespace {

constexpr std::string_view kMagic = "tramlight-settings 1";

const char* type_word(RegistryType type) {
    switch (type) {
    case RegistryType::Dword:
        return "dword";
    case RegistryType::ExpandString:
        return "expand_sz";
    case RegistryType::String:
        break;
    }
    return "sz";
}

void append_quoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

/// Writes the key line of every key that has values or no subkeys; a key with subkeys but
/// no values needs none, since its subkeys' lines create it in its place. Each line then
/// stands for something the tree holds, so a deep chain of keys costs one line, not a line
/// per level that repeats the whole path.
void format_node(std::string& out, const RegistryNode& node,
                 std::vector<const std::string*>& path) {
    const bool needs_line = !node.values().empty() || (!path.empty() && node.children().empty());
    if (needs_line) {
        out += "key";
        for (auto* part : path) {
            out += ' ';
            append_quoted(out, *part);
        }
        out += '\n';
    }
    for (auto& v : node.values()) {
        out += "value ";
        append_quoted(out, v.name);
        out += ' ';
        out += type_word(v.value.type);
        out += ' ';
        if (v.value.type == RegistryType::Dword)
            out += std::to_string(v.value.number);
        else
            append_quoted(out, v.value.text);
        out += '\n';
    }
    for (auto& c : node.children()) {
        path.push_back(&c->name());
        format_node(out, *c, path);
        path.pop_back();
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Splits one line into bare words and quoted strings separated by single spaces.
class LineTokens {
  public:
    explicit LineTokens(std::string_view line) : line_(line) {}

    bool at_end() const { return pos_ == line_.size(); }

    std::optional<std::string_view> word() {
        if (!separator()) return std::nullopt;
        size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '"')
            ++pos_;
        if (pos_ == start) return std::nullopt;
        return line_.substr(start, pos_ - start);
    }

    std::optional<std::string> quoted(size_t max_length) {
        if (!separator() || pos_ == line_.size() || line_[pos_] != '"') return std::nullopt;
        ++pos_;
        std::string out;
        while (pos_ < line_.size() && line_[pos_] != '"') {
            char c = line_[pos_++];
            if (c == '\\') {
                if (pos_ == line_.size()) return std::nullopt;
                char e = line_[pos_++];
                if (e == 'n')
                    c = '\n';
                else if (e == 'r')
                    c = '\r';
                else if (e == 't')
                    c = '\t';
                else if (e == '\\' || e == '"')
                    c = e;
                else if (e == 'x' && pos_ + 2 <= line_.size() && hex_digit(line_[pos_]) >= 0 &&
                         hex_digit(line_[pos_ + 1]) >= 0) {
                    c = char(hex_digit(line_[pos_]) * 16 + hex_digit(line_[pos_ + 1]));
                    pos_ += 2;
                } else {
                    return std::nullopt;
                }
            }
            if (out.size() == max_length) return std::nullopt;
            out += c;
        }
        if (pos_ == line_.size()) return std::nullopt;
        ++pos_;
        return out;
    }

  private:
    /// Every token but the first is preceded by exactly one space.
    bool separator() {
        if (pos_ == 0) return true;
        if (pos_ >= line_.size() || line_[pos_] != ' ') return false;
        ++pos_;
        return true;
    }

    std::string_view line_;
    size_t pos_ = 0;
};

std::optional<RegistryValue> parse_value_data(LineTokens& tokens) {
    auto type = tokens.word();
    if (!type) return std::nullopt;
    if (*type == "dword") {
        auto digits = tokens.word();
        uint32_t n = 0;
        if (!digits) return std::nullopt;
        auto [end, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), n);
        if (ec != std::errc() || end != digits->data() + digits->size()) return std::nullopt;
        return RegistryValue::dword(n);
    }
    RegistryType kind;
    if (*type == "sz")
        kind = RegistryType::String;
    else if (*type == "expand_sz")
        kind = RegistryType::ExpandString;
    else
        return std::nullopt;
    auto text = tokens.quoted(kMaxStringLength);
    if (!text) return std::nullopt;
    return RegistryValue{kind, 0, std::move(*text)};
}

bool parse_line(std::string_view line, RegistryNode& root, RegistryNode*& current) {
    LineTokens tokens(line);
    auto keyword = tokens.word();
    if (keyword == "key") {
        // The whole line is checked before any key is made, so a bad line adds nothing.
        std::vector<std::string> names;
        while (!tokens.at_end()) {
            auto name = tokens.quoted(kMaxKeyNameLength);
            if (!name || name->empty() || name->find('\\') != std::string::npos ||
                names.size() == kMaxKeyDepth)
                return false;
            names.push_back(std::move(*name));
        }
        RegistryNode* node = &root;
        for (const auto& name : names)
            node = &node->child(name);
        current = node;
        return true;
    }
    if (keyword == "value" && current) {
        auto name = tokens.quoted(kMaxValueNameLength);
        if (!name) return false;
        auto value = parse_value_data(tokens);
        if (!value || !tokens.at_end()) return false;
        current->set_value(*name, std::move(*value));
        return true;
    }
    return false;
}

RegistryFileStamp stamp_of(const struct stat& st) {
    RegistryFileStamp stamp;
    stamp.exists = true;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

std::string FormatRegistryFile(const RegistryNode& root) {
    std::string out(kMagic);
    out += '\n';
    std::vector<const std::string*> path;
    format_node(out, root, path);
    return out;
}

bool ParseRegistryFile(std::string_view text, RegistryNode& root) {
    if (text.size() > kMaxRegistryFileSize) return false;
    bool whole = true;
    RegistryNode* current = nullptr;
    size_t pos = 0;
    for (bool first = true; pos < text.size(); first = false) {
        size_t end = text.find('\n', pos);
        // A file cut inside its last line keeps the lines before the cut.
        if (end == std::string_view::npos) {
            whole = false;
            break;
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // A file edited on Windows ends its lines with CR LF, and one converted once more
        // with CR CR LF; written lines never end in a raw CR, since names and texts escape
        // it.
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        if (first && line == kMagic) continue;
        if (first) whole = false;
        if (line.empty()) continue;
        if (!parse_line(line, root, current)) {
            whole = false;
            // The values after a key line that does not parse belong to no known key.
            if (line.starts_with("key")) current = nullptr;
        }
    }
    return whole && !text.empty();
}

RegistryFileStamp StampRegistryFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return stamp_of(st);
}

RegistryFileRead LoadRegistryFile(const std::filesystem::path& file, RegistryNode& root) {
    RegistryFileRead result;
    // Without O_NONBLOCK a FIFO in the file's place would hang the program here.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            result.state = RegistryFileState::unreadable;
            result.error = errno;
            result.stamp = StampRegistryFile(file);
        }
        return result;
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        result.error = EINVAL;
    } else if (uint64_t(st.st_size) > kMaxRegistryFileSize) {
        result.error = EFBIG;
    } else {
        result.stamp = stamp_of(st);
        text.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                result.error = n < 0 ? errno : EIO;
                break;
            }
            done += size_t(n);
        }
    }
    ::close(fd);
    if (result.error != 0) {
        result.state = RegistryFileState::unreadable;
        if (!result.stamp.exists) result.stamp = StampRegistryFile(file);
        return result;
    }
    if (ParseRegistryFile(text, root) || text.empty()) {
        result.state = RegistryFileState::read;
    } else {
        result.state = RegistryFileState::damaged;
        result.damaged_text = std::move(text);
    }
    return result;
}

bool SaveRegistryFile(const std::filesystem::path& file, const RegistryNode& root, int* error) {
    const std::string text = FormatRegistryFile(root);
    // A file over the limit would not be read again, and then never replaced: the settings
    // would be stuck.
    if (text.size() > kMaxRegistryFileSize) {
        if (error) *error = EFBIG;
        return false;
    }
    return ReplaceFileContents(
        file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

} // namespace platform
