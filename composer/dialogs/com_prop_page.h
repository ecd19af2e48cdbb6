#pragma once
// The common ground of the object property pages. A page holds its values as members and
// never changes an object: it tells its sheet that it changed (WM_COM_PAGECHANGED with its
// template id) and whether its input is complete (WM_COM_WIZARDBUTTONS). Pages with an
// item strip share the strip's focus handling: a focus static stands in for the strip in
// the keyboard order, the page draws a focus frame around it while it has the focus and
// passes the strip's keys (Home, End and the arrows) on.

#include <QGroupBox>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "composer/gallery/gallery_item.h"
#include "platform/messages/message_bus.h"

class CComFocusStatic;
class CComItemView;

class CComPropPage : public QWidget, public platform::MessageTarget {
  public:
    CComPropPage(int template_id, const QString& caption, QWidget* parent = nullptr);

    int TemplateId() const { return template_id_; }
    const QString& Caption() const { return caption_; }
    /// The sheet that receives the page's messages.
    void SetSheet(platform::MessageTarget* sheet) { sheet_ = sheet; }

    /// The page became the active one: it tells the sheet whether it is complete and shows
    /// its members.
    virtual void OnSetActive();
    /// Shows the members in the controls.
    virtual void UpdateControls() {}
    /// The wizard leaves the page (Back, Next): what the page still holds back is applied
    /// now. False keeps the page, after telling the user why.
    virtual bool OnKillActive() { return true; }

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

  protected:
    /// Asks the sheet to apply the page, under the wait cursor; the sheet's answer.
    platform::LRESULT apply(platform::LPARAM lParam = 0);
    void wizard_buttons(bool complete);

  private:
    int template_id_;
    QString caption_;
    platform::MessageTarget* sheet_ = nullptr;
    bool modified_ = false;
};

/// The height of a page's item strip: one row of titled thumbnails and the scroll bar.
inline constexpr int kStripHeight = 124;

/// A page whose main control is an item strip (or another focus-reporting view) over a
/// focus static.
class CComStripPage : public CComPropPage {
  public:
    CComStripPage(int template_id, const QString& caption, QWidget* parent = nullptr);

    CComFocusStatic* FocusStatic() const { return focus_static_; }
    /// Where the page's messages to the user go; a warning box when none is set.
    void SetMessage(std::function<void(const QString&)> show) { message_ = std::move(show); }

  protected:
    /// Answers the strip's WM_COM_ITEMSELECTED on a page of kinds: the picked item's id is
    /// the kind, shown through `set_kind`, and the page is modified and applied. An index
    /// past `items` or an id outside 0..kinds-1 is refused (-1).
    void on_kind_selected(const std::vector<CComGalleryItem>& items, int kinds,
                          std::function<void(int)> set_kind);
    /// Tells the user `text` through the message hook.
    void tell(const QString& text);
    /// The view that takes the forwarded keys; the strip unless a page says otherwise.
    virtual QWidget* key_target() const;
    /// The strip gained or lost the look of focus.
    virtual void strip_focused(bool focused);
    void set_strip(CComItemView* strip) { strip_ = strip; }
    CComItemView* strip() const { return strip_; }

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CComFocusStatic* focus_static_;
    CComItemView* strip_ = nullptr;
    bool frame_shown_ = false;
    std::function<void(const QString&)> message_;
};

/// A group frame on a page that passes the messages of its controls (a colour button
/// tells its parent) on to the page around it.
class CComPageGroup : public QGroupBox, public platform::MessageTarget {
  public:
    explicit CComPageGroup(const QString& title, QWidget* parent = nullptr)
        : QGroupBox(title, parent) {}
    platform::LRESULT WindowProc(uint32_t message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;
};

/// The strip items of a page of kinds: the GIF files of `folder`, the i-th standing for
/// kind i, titled in order by `names` (as far as both go).
void LoadKindItems(std::vector<CComGalleryItem>& items, const std::string& folder,
                   const std::vector<QString>& names);
