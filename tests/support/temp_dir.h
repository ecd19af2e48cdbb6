/*
 * Creates a uniquely named directory on construction and deletes it on destruction, with helpers
 * that build paths inside it and move whole files between disk and byte vectors.
 */
#pragma once
// A private folder for one test, removed with everything in it at the end.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TempDir {
    std::filesystem::path path;

    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quor-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so pattern must be a writable string.
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path, ignored);
    }

    std::string file(const std::string& name) const { return (path / name).string(); }

    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        write_to(file(name), bytes);
        return file(name);
    }

    static void write_to(const std::string& path, const std::vector<unsigned char>& bytes) {
        // The temporary stream closes when this statement ends, so callers can reopen the file at
        // once.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static std::vector<unsigned char> read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened yields an empty vector, just as an empty file does.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// The names in `folder`, sorted.
    static std::vector<std::string> names_in(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration order is unspecified; sorting makes the result comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};
