#pragma once
// Which file a record in the state folder belongs to, where the file system keeps no
// attributes of its own on the file: device and inode, and what tells a file apart from an
// earlier one that had the same inode number where the file system keeps it (the birth
// time and the inode's generation).

#include <cstdint>
#include <string>

struct dFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth_seconds = 0;
    int64_t birth_nanoseconds = 0;
    uint32_t generation = 0;
    bool has_generation = false;
    /// Whether nothing known tells the two apart: device and inode agree, and so do the
    /// birth times and the generations where both sides know them.
    bool same_file(const dFileIdentity& other) const;
    /// Whether the file system tells this file apart from an earlier one on the same inode
    /// (it gives a birth time or a generation).
    bool told_apart() const { return (birth_seconds | birth_nanoseconds) != 0 || has_generation; }
};

/// The identity of the file open at `fd`; 0, or the errno value of the failure.
int dIdentityOf(int fd, dFileIdentity* identity);

/// The identity as lines of text, and back (the lines are taken from the front of `text`,
/// which is left holding the rest); false for text that is no identity of ours.
std::string dIdentityText(const dFileIdentity& file);
bool dParseIdentity(std::string* text, dFileIdentity* file);
