/*
 * Routes command ids to targets. The router asks the targets from route_() in order and stops at
 * the first that handles the id; within a target the first registered entry whose range holds the
 * id wins. Updates take the same path with a CCmdUI, and if no handler called Enable, DoUpdate can
 * set the item by whether a target has its command.
 */
#include "platform/commands/command_router.h"

namespace platform {

namespace {

/// Ids that name no command: 0 and the placeholder 0xFFFF of separators.
bool is_command(uint32_t id) {
    // Just the low 16 bits are compared with the placeholder, so 0x1FFFF is no command either.
    return id != 0 && (id & 0xFFFF) != 0xFFFF;
}

} // namespace

void CCmdUI::Enable(bool) {
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int) {}

void CCmdUI::SetText(const std::string&) {}

bool CCmdUI::DoUpdate(CommandRouter& router, bool disable_if_no_handler) {
    if (!is_command(m_nID)) return true;
    // Cleared first, so that the test after Update sees an Enable from this pass alone.
    m_bEnableChanged = false;
    bool handled = router.Update(*this);
    if (disable_if_no_handler && !m_bEnableChanged) Enable(router.HasCommandHandler(m_nID));
    return handled;
}

void CCmdTarget::on_command(uint32_t id, std::function<void()> handler) {
    commands_.push_back({id, id, [h = std::move(handler)](uint32_t) { h(); }});
}

// Both ends belong to the range: first 100 and last 103 take four ids, and the handler is told
// which one came.
void CCmdTarget::on_command_range(uint32_t first, uint32_t last, CommandHandler handler) {
    commands_.push_back({first, last, std::move(handler)});
}

void CCmdTarget::on_update(uint32_t id, UpdateHandler handler) {
    updates_.push_back({id, id, std::move(handler)});
}

void CCmdTarget::on_update_range(uint32_t first, uint32_t last, UpdateHandler handler) {
    updates_.push_back({first, last, std::move(handler)});
}

bool CCmdTarget::OnCommand(uint32_t id) {
    for (auto& e : commands_)
        if (e.first <= id && id <= e.last) {
            auto handler = e.handler; // the handler may add handlers to this target
            handler(id);
            return true;
        }
    return false;
}

bool CCmdTarget::OnUpdateCommand(CCmdUI& ui) {
    for (auto& e : updates_)
        if (e.first <= ui.m_nID && ui.m_nID <= e.last) {
            // Copied because adding an update handler may move the entries of updates_ in memory
            // while this one runs.
            auto handler = e.handler;
            handler(ui);
            return true;
        }
    return false;
}

bool CCmdTarget::HasCommandHandler(uint32_t id) const {
    for (auto& e : commands_)
        if (e.first <= id && id <= e.last) return true;
    return false;
}

bool CommandRouter::Execute(uint32_t id) {
    if (!is_command(id)) return false;
    for (CCmdTarget* target : route_())
        if (target && target->OnCommand(id)) return true;
    return false;
}

bool CommandRouter::Update(CCmdUI& ui) {
    for (CCmdTarget* target : route_())
        if (target && target->OnUpdateCommand(ui)) return true;
    return false;
}

bool CommandRouter::HasCommandHandler(uint32_t id) {
    for (CCmdTarget* target : route_())
        if (target && target->HasCommandHandler(id)) return true;
    return false;
}

} // namespace platform
