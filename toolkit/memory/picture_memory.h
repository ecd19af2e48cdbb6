#pragma once
// Whether the machine has the memory to open a picture: read before anything is decoded,
// from the picture's header, so that a picture too large for the memory left is refused
// with its size and its needs instead of freezing the program until the system kills it.
// The loader asks it before every read of a picture (vGeneric::read_file, read_memory).

#include <cstdint>
#include <string>

/// What the machine can give the program now, in bytes; -1 where nothing bounds it.
struct MemoryRoom {
    int64_t available = -1;     ///< what the system can give without swapping (MemAvailable)
    int64_t address_space = -1; ///< what the process's address-space limit leaves it
    int64_t control_group = -1; ///< what the memory limits of its control group leave it
};

/// The room now: MemAvailable of /proc/meminfo; the soft RLIMIT_AS less the process's
/// present address space (VmSize of /proc/self/status); and the ControlGroupRoom of the
/// process's group of the unified hierarchy (/proc/self/cgroup, where /proc/self/mountinfo
/// says cgroup2 is mounted). The limits of a version 1 memory controller are not read: on a
/// machine that has only that hierarchy the room has no control-group bound.
MemoryRoom MachineMemoryRoom();

/// What the memory limits of a cgroup v2 group (group "/a/b" of the hierarchy mounted at
/// `mount`) and of the groups above it leave: the least of memory.max less memory.current
/// among those that set a limit; -1 when none does.
int64_t ControlGroupRoom(const std::string& mount, std::string group);

/// Where the loader asks for the room; tests put a small one in its place (null: the
/// machine's again).
using MemoryRoomSource = MemoryRoom (*)();
void SetMemoryRoomSource(MemoryRoomSource source);
/// The room from the source set, else the machine's.
MemoryRoom CurrentMemoryRoom();

/// The least of the room's bounds; -1 when none bounds it.
int64_t MemoryRoomBytes(const MemoryRoom& room);

/// A picture's size as its header states it (for a GIF, its logical screen where that is
/// larger: the picture the loader makes; or its largest page where that is beyond the
/// pixel limit), and what the loader takes at its peak to open it: the picture and every
/// copy the read holds beside it on the way.
struct PictureOpenNeeds {
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytes = 0; ///< 0 when the header tells no size, or one beyond the pixel limit
    /// A GIF's image pages, which a read decodes all at once, and their pixels together
    /// (each page at its own size); 0 for other pictures.
    int64_t pages = 0;
    int64_t page_pixels = 0;
    /// A GIF's largest image page, whose size the cause names where it is larger than the
    /// picture (0 for other pictures).
    int64_t largest_width = 0;
    int64_t largest_height = 0;
    /// Whether the stated size has more pixels than a picture may have (dMaxDirectPixels).
    bool beyond_limit() const;
};

/// The needs of a picture file or of a picture's bytes, read as the loader reads them (in
/// true colour or not, vGeneric::set_true_colour); nothing for bytes the image library
/// does not recognise or whose header tells no size.
PictureOpenNeeds PictureOpenCost(const char* path, bool true_colour);
PictureOpenNeeds PictureOpenCost(const unsigned char* data, int size, bool true_colour);
/// The same for a file whose type (dImageFile::read_filetype) the caller has read already.
PictureOpenNeeds PictureOpenCost(const char* path, int file_type, bool true_colour);

/// What making a frame of every image page of a GIF takes at its peak (the Animator's
/// open and its GIF pages): the pages decoded at once, a frame beside each, and the largest
/// page's palette copy on the way; nothing for bytes that are no GIF.
PictureOpenNeeds GifFramesCost(const char* path);
PictureOpenNeeds GifFramesCost(const unsigned char* data, int size);

/// Why a picture whose stated size has more pixels than a picture may have cannot be
/// opened, naming the size ("the picture is too large: it is 60000 x 60000 pixels, and a
/// picture may have at most 536 million pixels"); empty for any other.
std::string PictureTooLargeCause(const PictureOpenNeeds& needs);

/// Why a picture of these needs cannot be opened in the room given, as a clause for the
/// user naming its size, its frames when it has several and the largest of them when that
/// is larger than the picture, and the memory it needs ("the picture is 16000 x 16000 pixels
/// and needs 977 MB of memory to open, but only 512 MB is free"; "the picture is 1500 x 1500
/// pixels in 120 frames and needs ..."; "the picture is 1 x 1 pixels in 5 frames, the
/// largest of them 16000 x 16000 pixels, and needs ..."); the
/// PictureTooLargeCause of a picture beyond the pixel limit, whatever the room; empty when
/// it fits or when its size is not known.
std::string PictureMemoryCause(const PictureOpenNeeds& needs, const MemoryRoom& room);

/// PictureMemoryCause against the memory left now; the machine is not asked when the
/// picture's size is not known or beyond the pixel limit.
std::string PictureShortfall(const PictureOpenNeeds& needs);

/// The amount as the user reads it, in whole megabytes below a gigabyte ("977 MB"), else
/// in tenths of gigabytes ("1.5 GB"), rounded up or down.
std::string MemoryAmountText(int64_t bytes, bool round_up);
