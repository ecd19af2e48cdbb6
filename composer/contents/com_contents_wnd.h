#pragma once
// The contents manager's file list: the entries of one folder as a grid of cells, each a
// reduced picture of an image file, an applet folder's picture or the file's icon, with the
// name below it when names are shown. A click selects a cell and drags its file out; the
// shortcut menu, the double click, Del and files dropped in run the list's commands.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QImage>

#include "composer/contents/contents_seams.h"
#include "composer/contents/contents_services.h"
#include "composer/contents/thumbnail_loader.h"
#include "platform/messages/message_bus.h"

class QMenu;

/// Command ids of the list.
enum ContentsCommand : int {
    ID_CONTENTS_SIZE_32 = 500, // 500..505: the six cell sizes
    ID_CONTENTS_SIZE_128 = 505,
    ID_CONTENTS_PLAY = 516,
    ID_CONTENTS_PREVIEW_APPLET = 518,
    ID_CONTENTS_EDIT_PARAMETERS = 519,
    ID_CONTENTS_OPEN_TEXT = 520,
    ID_CONTENTS_OPEN_COMPOSER = 527,
    ID_CONTENTS_OPEN_ANIMATOR = 528,
    ID_CONTENTS_SHOW_NAMES = 529,
    ID_CONTENTS_BACKGROUND = 530,
    ID_CONTENTS_DELETE = 531,
    ID_CONTENTS_RENAME = 533,
    ID_CONTENTS_REFRESH = 535,
    ID_CONTENTS_ORIGINAL_SIZE = 542,
    ID_CONTENTS_STOP = 545,
    ID_CONTENTS_SHOW_STATUS = 594,
};

/// Shortcut menus, by what lies under the pointer.
enum ContentsMenu : int {
    kMenuImage = 563,  // an image with its thumbnail
    kMenuOther = 564,  // style sheets and other files
    kMenuNoCell = 565, // no cell, or an image that could not be opened
    kMenuApplet = 509,
    kMenuSound = 510,
    kMenuScript = 511,
};

class CComContentsWnd : public QAbstractScrollArea,
                        public ComContentsList,
                        public platform::MessageTarget {
  public:
    explicit CComContentsWnd(QWidget* parent = nullptr,
                             ContentsServices services = ContentsServices::Desktop());
    ~CComContentsWnd() override;

    // What the page asks of the list.
    void ShowFolder(const std::string& path, int capacity, int filter, int reserved) override;
    void ClearSelection() override;
    void SyncDisplaySettings(const QWidget* source) override;
    bool ShowsStatus() const override { return show_status_; }

    /// Carries out a command of the list; every command clears the selection afterwards.
    void OnCommand(int id);
    /// Builds the shortcut menu for the point (client coordinates) as it would open there.
    int ContextMenuFor(const QPoint& point, QMenu& menu);
    /// Selects the cell under the point without dragging; false when none is there.
    bool SelectAt(const QPoint& point);
    /// Copies dropped files into the folder and opens dropped folders in the page.
    void DropPaths(const std::vector<std::string>& paths);

    void LoadSettings();
    void SaveSettings() const;

    // State the commands and the page read.
    const std::string& Folder() const { return folder_; }
    const std::string& SelectedPath() const { return selected_path_; }
    const QRect& SelectedRect() const { return sel_rect_; }
    const std::vector<std::string>& Names() const { return names_; }
    int CellSize() const { return cell_size_; }
    bool ShowNames() const { return show_names_; }
    int FilterKind() const { return filter_kind_; }
    int Columns() const { return columns_; }
    int VisibleRows() const { return visible_rows_; }
    int TotalRows() const { return total_rows_; }
    int FirstRow() const { return first_row_; }
    uint32_t Background() const { return background_; }
    /// The image square of each visible cell, in drawing order.
    std::vector<QRect> CellRects() const;
    /// The tooltip of a visible cell's entry.
    QString ToolTipFor(size_t index);
    /// The cached picture of an entry; the first call in a visit of the folder starts its
    /// read away from the window's thread. Null while it is read and when it cannot be read.
    const QImage* Thumbnail(size_t index);
    /// Whether the entry's picture was asked for and has not come yet.
    bool IsThumbnailPending(size_t index) const;
    bool IsThumbnailMissing(const std::string& name) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// Del asks to delete the selected file, as the shortcut menu's Delete does; F5 lists the
    /// folder again, as the menu's Refresh does.
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    /// A slot of the thumbnail cache: nothing asked yet, asked and under way, or come (with
    /// a null picture when the file cannot be read, so that it is read once a visit).
    struct ThumbSlot {
        bool pending = false;
        std::optional<ContentsThumb> thumb;
    };

    ComContentsHost* host() const;
    void setStatus(const QString& text) const;
    void relayout();
    void resetView();
    void updateScrollRange();
    /// The index of the entry whose visible cell holds the point, or -1.
    int hitIndex(const QPoint& point) const;
    QRect cellRect(int row, int column) const;
    void select(int index);
    void drawCell(QPainter& painter, const QRect& square, size_t index);
    void drawPicture(QPainter& painter, const QRect& square, size_t index);
    /// Takes a picture the loader read for the current visit.
    void thumbnailRead(size_t index, ContentsThumb thumb);
    QString elideName(const QString& name, const QFontMetrics& metrics) const;
    std::string entryPath(size_t index) const { return folder_ + "/" + names_[index]; }
    /// The folder as the user sees it; the root keeps an empty `folder_`, so that entry
    /// paths read "/name".
    std::string shownFolder() const { return item_count_ >= 0 && folder_.empty() ? "/" : folder_; }
    void setCellSize(int index);
    void broadcastLayout();
    void showFolderAgain();
    void openEntry(size_t index);
    void deleteSelected();
    void chooseBackground();

    ContentsServices services_;
    std::vector<std::string> names_;
    std::vector<ThumbSlot> thumbnails_;
    int filter_kind_ = 0;
    int cell_size_ = 80;
    int columns_ = 1;
    int total_rows_ = 1;
    std::string folder_;
    int first_row_ = 0;
    int visible_rows_ = 0;
    QRect sel_rect_;
    std::string selected_path_;
    bool show_names_ = true;
    uint32_t background_ = 0xFFFFFF;
    std::array<uint32_t, 16> custom_colors_{};
    bool right_down_ = false;
    bool show_status_ = false;
    int item_count_ = -1;
    ContentsThumbnailLoader loader_;
};
