#pragma once
// The identifier each save draws for itself: 128 random bits from the kernel. The mark of an
// in-place save and every file that save makes carry it, so that a settling takes a file for
// a save's own only when the file's own attribute and the mark name the same save. Nobody can
// guess it, and only this user can set it on this user's files.

#include <cstdint>
#include <string>

struct dSaveId {
    uint64_t high = 0;
    uint64_t low = 0;
    bool empty() const { return (high | low) == 0; }
    bool operator==(const dSaveId&) const = default;
};

/// A fresh identifier; 0, or the errno value with which the kernel gave no random bytes.
int dNewSaveId(dSaveId* id);

/// 16 random hexadecimal digits, for the names of a save's files, which nobody can then
/// take before the save does; 0 or the errno value.
int dRandomNamePart(std::string* part);

/// The identifier as 32 hexadecimal digits, and back (false for anything else).
std::string dSaveIdText(const dSaveId& id);
bool dParseSaveId(const std::string& text, dSaveId* id);
