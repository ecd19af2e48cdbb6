#pragma once
// Telling, exactly, what an in-place save that may have been cut short left in a file. The
// save writes the new bytes from the start over the old ones and then cuts the file to
// their length, so a save cut short leaves the new bytes up to some point and the old ones
// after it. With both whole versions at hand, every byte is compared: no sample, no size
// alone decides.

/// What the file holds beside the two versions of one save.
enum class dSaveOutcome {
    new_bytes, ///< the save completed
    old_bytes, ///< the save had not changed the file
    torn,      ///< the new bytes up to a point, the old ones after it
    other,     ///< anything else: the file was written since by somebody else
};

/// Compares the file open at `file` with the old bytes open at `old_version` and the new
/// ones open at `new_version`; 0 with `outcome` set, or the errno value of a failed read.
int dCompareWithVersions(int file, int old_version, int new_version, dSaveOutcome* outcome);

/// Whether the files open at `one` and `other` hold the same bytes; 0 with `same` set, or the
/// errno value of a failed read.
int dSameBytes(int one, int other, bool* same);
