#pragma once
// The gallery's "Other" page: a location combo of sample, template, bookmarked and
// recently visited folders, a folder tree, a file-type filter and the file list window,
// with a splitter between the tree and the list and an optional status line.

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "composer/contents/bookmark_store.h"
#include "composer/contents/contents_seams.h"
#include "composer/gallery/gallery_tab.h"

class CComContentsCombo;
class CComFolderTree;

class CComContentsPage : public QWidget, public ComContentsHost, public ComGalleryOtherPage {
  public:
    /// Makes the file list window; the program sets it before the first page is made.
    using ListFactory = std::function<ComContentsList*(QWidget* parent)>;
    static void SetListFactory(ListFactory factory);

    explicit CComContentsPage(QWidget* parent = nullptr);
    ~CComContentsPage() override;

    // ComContentsHost
    void SetStatusText(const QString& text) override;
    void RecalcLayout() override;
    void SelectFolderPath(const std::string& path) override;
    // ComGalleryOtherPage
    void OnGalleryRelayout(const QWidget* sender) override;

    /// Opens the tree along `path` and selects its folder; false when it is not found.
    bool SelectFolder(const std::string& path);
    int GetFilterKind() const;
    void SelectFilterKind(int kind);
    void AddBookmark(const std::string& path);
    bool IsBookmarkPath(const std::string& path) const;
    void SaveLocations();
    void LoadLocations();

    void OnLocationChange();
    void OnDeleteEntry();
    void OnEditBookmarks();
    void OnNewFolder();
    void OnToggleTree();
    void OnRefresh();

    CComContentsCombo* LocationCombo() const { return locations_; }
    QComboBox* FileTypeCombo() const { return file_types_; }
    CComFolderTree* Tree() const { return tree_; }
    QToolButton* DeleteButton() const { return delete_; }
    QToolButton* EditButton() const { return edit_; }
    QLineEdit* StatusEdit() const { return status_; }
    QWidget* ListWindow() const { return list_widget_; }
    const std::vector<CComBookmark>& Bookmarks() const { return bookmarks_; }
    int SplitterPosition() const { return splitter_; }
    bool IsTreeOpen() const { return tree_open_; }

  protected:
    /// The modal runs, apart so that tests can answer them.
    virtual bool RunBookmarkEditor(const std::string& path, int kind);
    virtual bool AskFolderName(QString& name);
    virtual void ShowMessage(const QString& text);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void FillLocations();
    void InitContents();
    void OnTreeSelChanged();
    void OnFileTypeChange();
    void ShowInList(const std::string& path);
    void RecordHistory(const std::string& path);
    void ShowTreeMenu(const QPoint& pos);
    std::string SelectedTreePath() const;
    int IndexOf(const QString& text) const;
    bool InSplitterBand(int y) const;

    bool created_ = false;
    CComFolderTree* tree_ = nullptr;
    ComContentsList* list_ = nullptr;
    QWidget* list_widget_ = nullptr;
    QToolButton* collapse_ = nullptr;
    CComContentsCombo* locations_ = nullptr;
    QComboBox* file_types_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* edit_ = nullptr;
    QLineEdit* status_ = nullptr;
    int splitter_ = 200;
    int saved_splitter_ = 200;
    bool dragging_ = false;
    bool tree_open_ = true;
    int tracker_y_ = -1;
    /// Combo indexes of the fixed folder entries; -1 while absent.
    struct FixedEntry {
        int index = -1;
        std::string folder;
    };
    std::vector<FixedEntry> fixed_;
    bool refreshing_ = false;
    std::vector<CComBookmark> bookmarks_;
    int status_height_ = 20;
};
