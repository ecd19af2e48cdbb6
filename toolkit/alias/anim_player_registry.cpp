/*
 * Keeps running animation players findable by timer id and takes them down again. StopAnimPlayer
 * uses timer_id both as the registry key and to kill the timer, so the id may be zeroed only after
 * those two steps.
 */
#include "toolkit/alias/anim_player_registry.h"

#include "platform/messages/window_timers.h"
#include "ulm100/ulm100.h"

std::map<uint32_t, eWinAnimPlayer*>& AnimPlayerRegistry() {
    static std::map<uint32_t, eWinAnimPlayer*> players;
    return players;
}

int StopAnimPlayer(eWinAnimPlayer* player) {
    if (!player || !player->window) return -5;
    AnimPlayerRegistry().erase(player->timer_id);
    if (player->timer_id) player->window->KillTimer(player->timer_id);
    player->timer_id = 0;
    delete player->frame_buffer;
    delete player->back_buffer;
    player->frame_buffer = player->back_buffer = nullptr;
    return 0;
}

void ResetAnimPlayer(eWinAnimPlayer* player) {
    if (!player) return;
    StopAnimPlayer(player);
    *player = eWinAnimPlayer();
}
