#pragma once
// The animation players of the alias library's images and the registry that finds a
// running player by its timer id. The composer creates no players, so there the registry
// stays empty; its only users are the teardowns below.

#include <cstdint>
#include <map>

class eIImageBuffer;
namespace platform {
class WindowTimers;
}

/// What the program touches of a player: its window (whose timers drive it), scale,
/// frame counters and positions, the two buffers it owns and its timer id.
struct eWinAnimPlayer {
    platform::WindowTimers* window = nullptr;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    int frame = 0;
    int frame_count = 0;
    int x = 0;
    int y = 0;
    eIImageBuffer* frame_buffer = nullptr;
    eIImageBuffer* back_buffer = nullptr;
    uint32_t timer_id = 0;
};

/// The players by timer id, for the life of the program.
std::map<uint32_t, eWinAnimPlayer*>& AnimPlayerRegistry();

/// -5 without a window; otherwise takes the player out of the registry, kills its timer on
/// its window and clears the id, deletes both owned buffers and answers 0.
int StopAnimPlayer(eWinAnimPlayer* player);
/// StopAnimPlayer, then counters, positions and window 0 and both scales 1.
void ResetAnimPlayer(eWinAnimPlayer* player);
