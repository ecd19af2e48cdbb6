#pragma once
// Whether the machine has the memory to open a picture: read before anything is decoded,
// from the picture's header, so that a picture too large for the memory left is refused
// with its size and its needs instead of freezing the program until the system kills it.

#include <cstdint>
#include <filesystem>
#include <string>

/// What the machine can give the program now, in bytes; -1 where nothing bounds it.
struct MemoryRoom {
    int64_t available = -1;     ///< what the system can give without swapping (MemAvailable)
    int64_t address_space = -1; ///< what the process's address-space limit leaves it
};

/// The room now: MemAvailable of /proc/meminfo, and the soft RLIMIT_AS less the process's
/// present address space (VmSize of /proc/self/status).
MemoryRoom MachineMemoryRoom();

/// Where the open asks for the room; tests put a small one in its place (null: the
/// machine's again).
using MemoryRoomSource = MemoryRoom (*)();
void SetMemoryRoomSource(MemoryRoomSource source);
/// The room from the source set, else the machine's.
MemoryRoom CurrentMemoryRoom();

/// The least of the room's bounds; -1 when none bounds it.
int64_t MemoryRoomBytes(const MemoryRoom& room);

/// What opening a picture into the canvas takes at its peak: the picture at 4 bytes a
/// pixel and every copy the open path holds beside it on the way.
struct PictureOpenNeeds {
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytes = 0;
};
/// The needs of the picture file as its header states them; no bytes when the header tells
/// no size or one beyond what a picture may have (the loader then finds what is wrong).
PictureOpenNeeds PictureOpenCost(const std::filesystem::path& path);

/// Why the picture cannot be opened in the room given, as a clause for the user naming its
/// size and the memory it needs ("the picture is 16000 x 16000 pixels and needs 977 MB of
/// memory to open, but only 512 MB is free"); empty when it fits, when its size is not
/// known, or when it has more pixels than a picture may have (the loader refuses it, and
/// PictureFailureCause says why).
std::string PictureMemoryCause(const std::filesystem::path& path, const MemoryRoom& room);

/// The amount as the user reads it, in whole megabytes below a gigabyte ("977 MB"), else
/// in tenths of gigabytes ("1.5 GB"), rounded up or down.
std::string MemoryAmountText(int64_t bytes, bool round_up);
