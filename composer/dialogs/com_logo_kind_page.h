#pragma once
// What the logo sheet's Outline and Logo Effect pages (also pages of the Logo Wizard)
// share: a strip names the kinds, kind 0 being None; the page keeps one ready object of
// every kind, so each kind remembers its settings while the page lives; the chosen kind
// enables its groups of controls, and a colour chosen with the page's colour button goes to
// the chosen kind's object at once. A slider drag and typing into a field apply once the
// page's slider timer or field timer pauses.

#include <QVBoxLayout>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "composer/dialogs/com_focus_static.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/dialogs/com_prop_page.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_button.h"
#include "platform/messages/window_timers.h"

/// `Object` is the logo part the page edits (its kind 0, None, is the plain base class);
/// `Kinds` counts the kinds with None.
template <typename Object, int Kinds> class CComLogoKindPage : public CComStripPage {
  public:
    static constexpr int kKinds = Kinds;

    /// Makes `kind` current (None for a kind out of range); `object` (when given) gives the
    /// kind's object its values; with `select` the strip selects the kind's item.
    void SetKind(int kind, bool select, const Object* object) {
        if (kind < 0 || kind >= Kinds) kind = 0;
        kind_ = kind;
        if (object) current().CopyFrom(*object);
        if (select) strip()->SelectById(kind);
        groups_ = kind_groups_[kind];
        for (const auto& [box, bit] : group_boxes_)
            box->setEnabled(groups_ & bit);
        if (kind != 0) UpdateControls();
    }
    int GetKind() const { return kind_; }
    int GetEnabledGroups() const { return groups_; }

    /// Shows the chosen kind's values; the pauses under way are dropped.
    void UpdateControls() final {
        writing_ = true;
        show_values(current());
        writing_ = false;
        timers_->KillTimer(slider_timer_);
        timers_->KillTimer(field_timer_);
    }
    void OnSetActive() override {
        wizard_buttons(true);
        CComStripPage::OnSetActive();
    }
    /// A page timer fired: the pause after typing or dragging is over.
    void OnTimer(uint32_t id) {
        timers_->KillTimer(id);
        if (id == slider_timer_)
            slider_paused();
        else if (id == field_timer_)
            field_paused();
    }

    std::vector<CComGalleryItem>& Items() { return items_; }
    CComItemView* Strip() const { return strip(); }
    platform::WindowTimers& Timers() const { return *timers_; }

  protected:
    /// `kind_groups` holds the enabled groups of each kind, `kind_classes` the class names
    /// of kinds 1 and up.
    CComLogoKindPage(int template_id, const QString& caption, QWidget* parent,
                     const int (&kind_groups)[Kinds], const char* const (&kind_classes)[Kinds - 1],
                     uint32_t slider_timer, uint32_t field_timer)
        : CComStripPage(template_id, caption, parent),
          timers_(new platform::WindowTimers([this](uint32_t id) { OnTimer(id); }, this)),
          kind_groups_(kind_groups), kind_classes_(kind_classes), slider_timer_(slider_timer),
          field_timer_(field_timer) {}

    /// Fills the strip with the kinds' pictures of `folder`, titled by `names`.
    void make_strip(const std::string& folder, const std::vector<QString>& names) {
        LoadKindItems(items_, folder, names);
        auto* strip = new CComItemView(this, &items_, 0, true, FocusStatic());
        set_strip(strip);
        auto* strip_layout = new QVBoxLayout(FocusStatic());
        strip_layout->setContentsMargins(0, 0, 0, 0);
        strip_layout->addWidget(strip);
        FocusStatic()->setFixedHeight(kStripHeight);
    }
    /// Answers a kind picked in the strip and a colour chosen with `colour`.
    void follow_strip_and_colour(CComColorButton* colour) {
        on_kind_selected(items_, Kinds, [this](int kind) { SetKind(kind, false, nullptr); });
        on_message(WM_COM_COLORCHANGED, [this, colour](platform::WPARAM, platform::LPARAM) {
            if (isVisible())
                change([colour](Object& object) { object.SetColor(colour->GetColor()); });
            return platform::LRESULT(0);
        });
    }
    /// Shows the kind of `object` (None for null or an unknown class) with its values.
    void load(const Object* object) {
        int kind = 0;
        if (object)
            for (int i = 0; i < Kinds - 1; ++i)
                if (std::strcmp(object->GetRuntimeClass()->m_lpszClassName, kind_classes_[i]) == 0)
                    kind = i + 1;
        SetKind(kind, true, kind ? object : nullptr);
    }
    /// The chosen kind's object; null for None.
    const Object* chosen() const { return kind_ == 0 ? nullptr : objects_[size_t(kind_)].get(); }
    Object& current() const { return *objects_[size_t(kind_)]; }
    int kind() const { return kind_; }
    /// Makes a change to the chosen kind's object, then applies the page.
    template <typename Change> void change(Change&& make) {
        make(current());
        SetModified(true);
        apply();
    }
    /// The frames of the groups of controls, each with its bit of GetEnabledGroups, which
    /// enables it.
    void set_group_boxes(std::initializer_list<std::pair<QWidget*, int>> boxes) {
        group_boxes_.assign(boxes);
    }
    /// Writes the values of `object` into the controls.
    virtual void show_values(const Object& object) = 0;
    /// The slider was released, or its pause is over: its value goes to the chosen object.
    virtual void slider_paused() = 0;
    /// The pause after typing is over: a value in range goes to the chosen object.
    virtual void field_paused() = 0;

    std::array<std::unique_ptr<Object>, Kinds> objects_;
    /// Set while the page writes its controls, whose change signals then do nothing.
    bool writing_ = false;
    platform::WindowTimers* timers_;

  private:
    std::vector<CComGalleryItem> items_;
    int kind_ = 0;
    int groups_ = 0;
    const int* kind_groups_;
    const char* const* kind_classes_;
    std::vector<std::pair<QWidget*, int>> group_boxes_;
    uint32_t slider_timer_;
    uint32_t field_timer_;
};
