#include "composer/contents/contents_page.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <filesystem>

#include "composer/contents/bookmark_dlg.h"
#include "composer/contents/contents_combo.h"
#include "composer/contents/contents_folders.h"
#include "composer/contents/file_types.h"
#include "composer/contents/folder_tree.h"
#include "composer/contents/new_folder_dlg.h"
#include "platform/drawing/frame_edges.h"
#include "platform/save/shown_text.h"

namespace {

const QString kBookmarksHeader = "* Bookmarks";
const QString kHistoryHeader = "* History";
const QString kIndent = "   ";
constexpr int kCapacityHint = 1000;
constexpr int kCollapsed = 23;

CComContentsPage::ListFactory& list_factory() {
    static CComContentsPage::ListFactory factory;
    return factory;
}

QString without_indent(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return text.mid(start);
}

bool same_folder(const std::string& a, const std::string& b) {
    auto norm = [](const std::string& path) {
        QString text = QString::fromStdString(ConvertSeparators(path, true));
        while (text.size() > 1 && text.endsWith('/'))
            text.chop(1);
        return text;
    };
    return norm(a).compare(norm(b), Qt::CaseInsensitive) == 0;
}

/// A small picture for the two bookmark buttons, drawn here so the buttons carry no text.
QIcon button_picture(bool delete_mark) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (delete_mark) {
        painter.setPen(QPen(QColor(190, 30, 30), 2.5));
        painter.drawLine(4, 4, 14, 14);
        painter.drawLine(14, 4, 4, 14);
    } else {
        painter.setPen(QColor(40, 40, 120));
        painter.setBrush(QColor(230, 180, 40));
        painter.drawPolygon(
            QPolygon({QPoint(5, 2), QPoint(13, 2), QPoint(13, 16), QPoint(9, 12), QPoint(5, 16)}));
    }
    return QIcon(pixmap);
}

} // namespace

void CComContentsPage::SetListFactory(ListFactory factory) {
    list_factory() = std::move(factory);
}

CComContentsPage::CComContentsPage(QWidget* parent) : QWidget(parent) {
    const QString hint = tr("Select a sample image, then drag and drop it to canvas.");
    setStatusTip(hint);
    setMouseTracking(true);

    delete_ = new QToolButton(this);
    delete_->setIcon(button_picture(true));
    delete_->setToolTip(tr("Delete Bookmark/History"));
    delete_->setEnabled(false);
    edit_ = new QToolButton(this);
    edit_->setIcon(button_picture(false));
    edit_->setToolTip(tr("Edit Bookmarks"));
    edit_->setEnabled(false);
    for (QToolButton* button : {delete_, edit_})
        button->setIconSize(QSize(14, 14));

    locations_ = new CComContentsCombo(this);
    FillLocations();

    tree_ = new CComFolderTree(this);
    file_types_ = new QComboBox(this);
    QStringList names;
    FillFileTypeCombo(*file_types_, names);
    file_types_->setCurrentIndex(0);

    collapse_ = new QToolButton(this);
    collapse_->setArrowType(Qt::UpArrow);
    collapse_->setToolTip(tr("Hide or show the folder tree"));

    if (list_factory()) {
        list_ = list_factory()(this);
        list_widget_ = dynamic_cast<QWidget*>(list_);
    }

    status_height_ = std::max(20, QFontMetrics(font()).height() + 8);
    status_ = new QLineEdit(this);
    status_->setReadOnly(true);

    for (QWidget* child : findChildren<QWidget*>())
        child->setStatusTip(hint);

    InitContents();
    RecalcLayout();
    created_ = true;

    connect(locations_, &QComboBox::activated, this, [this] { OnLocationChange(); });
    connect(file_types_, &QComboBox::activated, this, [this] { OnFileTypeChange(); });
    connect(delete_, &QToolButton::clicked, this, [this] { OnDeleteEntry(); });
    connect(edit_, &QToolButton::clicked, this, [this] { OnEditBookmarks(); });
    connect(collapse_, &QToolButton::clicked, this, [this] { OnToggleTree(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowTreeMenu(pos); });
}

CComContentsPage::~CComContentsPage() {
    SaveLocations();
}

void CComContentsPage::FillLocations() {
    fixed_.clear();
    auto add_fixed = [this](const QString& text, const std::string& folder) {
        fixed_.push_back({locations_->count(), folder});
        locations_->addItem(text);
    };
    if (IsFolderPath(GetSampleFolder())) {
        add_fixed("* Sample Materials", GetSampleFolder());
        if (IsFolderPath(GetSampleImageFolder())) add_fixed("   Image", GetSampleImageFolder());
        if (IsFolderPath(GetSampleGlyphonFolder()))
            add_fixed("   Glyphon", GetSampleGlyphonFolder());
    }
    if (IsFolderPath(GetTemplateFolder())) {
        add_fixed("* Template Materials", GetTemplateFolder());
        if (IsFolderPath(GetTemplateImageFolder())) add_fixed("   Image", GetTemplateImageFolder());
    }
    locations_->addItem(kBookmarksHeader);
    locations_->addItem(kHistoryHeader);
    locations_->setCurrentIndex(0);
}

void CComContentsPage::InitContents() {
    tree_->FillRoot();
    OnLocationChange();
    if (const std::string path = SelectedTreePath(); !path.empty()) {
        SetStatusText(QString::fromStdString(path));
        ShowInList(path);
    }
    edit_->setEnabled(true);
    LoadLocations();
}

int CComContentsPage::IndexOf(const QString& text) const {
    return locations_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

std::string CComContentsPage::SelectedTreePath() const {
    std::string path;
    tree_->GetSelectedPath(path);
    return path;
}

void CComContentsPage::ShowInList(const std::string& path) {
    if (list_) list_->ShowFolder(path, kCapacityHint, GetFilterKind(), 0);
}

void CComContentsPage::SetStatusText(const QString& text) {
    status_->setText(text);
    status_->repaint();
}

void CComContentsPage::RecalcLayout() {
    const int w = width();
    const int h = height();
    const int s = splitter_;
    locations_->setGeometry(2, 2, w - 67, locations_->sizeHint().height());
    edit_->setGeometry(w - 63, 3, 18, 18);
    delete_->setGeometry(w - 43, 3, 18, 18);
    collapse_->setGeometry(w - 20, 2, 18, 18);
    tree_->setGeometry(1, 24, w - 3, s - 24);
    file_types_->setGeometry(2, s + 12, w - 5, file_types_->sizeHint().height());
    const bool status_shown = !list_ || list_->ShowsStatus();
    status_->setGeometry(2, h - 6 - status_height_, w - 5, status_height_);
    status_->setVisible(status_shown);
    const int list_bottom = status_shown ? status_->y() - 3 : h - 4;
    if (list_widget_) list_widget_->setGeometry(2, s + 32, w - 5, list_bottom - (s + 32));
    update();
}

void CComContentsPage::SelectFolderPath(const std::string& path) {
    SelectFolder(path);
}

bool CComContentsPage::SelectFolder(const std::string& path) {
    return tree_->SelectFolderPath(path);
}

void CComContentsPage::OnGalleryRelayout(const QWidget* sender) {
    if (list_) list_->SyncDisplaySettings(sender);
}

int CComContentsPage::GetFilterKind() const {
    const int row = file_types_->currentIndex();
    return ComFileTypes()[row < 0 || row >= kComFileTypeCount ? 0 : row].kind;
}

void CComContentsPage::SelectFilterKind(int kind) {
    SelectFileTypeKind(*file_types_, kind);
}

void CComContentsPage::OnLocationChange() {
    const int index = locations_->currentIndex();
    if (index < 0) return;
    for (const FixedEntry& entry : fixed_)
        if (entry.index == index) {
            delete_->setEnabled(false);
            SelectFolder(entry.folder);
            return;
        }
    const QString text = locations_->itemText(index);
    if (text == kBookmarksHeader || text == kHistoryHeader) {
        delete_->setEnabled(false);
        return;
    }
    const int history = IndexOf(kHistoryHeader);
    if (history < 0) return;
    std::string candidate = without_indent(text).toStdString();
    const int header = IndexOf(kBookmarksHeader);
    if (index > header && index < history) {
        const size_t k = size_t(index - header - 1);
        if (k >= bookmarks_.size()) {
            delete_->setEnabled(false);
            return;
        }
        candidate = bookmarks_[k].path;
        SelectFilterKind(bookmarks_[k].kind);
    }
    // Paths are kept in the native form, so they navigate as they stand.
    SelectFolder(candidate);
    ShowInList(candidate);
    delete_->setEnabled(true);
}

void CComContentsPage::OnTreeSelChanged() {
    if (!created_) return;
    const std::string path = SelectedTreePath();
    if (path.empty() || refreshing_) return;
    ShowInList(path);
    SetStatusText(QString::fromStdString(path));
    RecordHistory(path);
}

void CComContentsPage::RecordHistory(const std::string& path) {
    const std::string folder = ConvertSeparators(path, true);
    if (same_folder(folder, GetSampleFolder()) || IsBookmarkPath(folder)) return;
    const QString entry = kIndent + QString::fromStdString(folder);
    const int history = IndexOf(kHistoryHeader);
    if (history < 0) return;
    if (locations_->findText(entry, Qt::MatchFixedString) >= 0) return; // ignores case
    if (locations_->count() - history - 1 >= kMaxHistory)
        locations_->removeItem(locations_->count() - 1);
    locations_->insertItem(history + 1, entry);
}

void CComContentsPage::OnFileTypeChange() {
    std::string path = SelectedTreePath();
    if (!path.empty() && path.back() != '/') path += '/';
    ShowInList(path);
}

void CComContentsPage::AddBookmark(const std::string& path) {
    const std::string folder = ConvertSeparators(path, true);
    const int history = IndexOf(kHistoryHeader);
    if (history < 0) return;
    locations_->insertItem(history, kIndent + QString::fromStdString(folder));
    bookmarks_.push_back({folder, folder, GetFilterKind()});
}

bool CComContentsPage::IsBookmarkPath(const std::string& path) const {
    const QString wanted = QString::fromStdString(path);
    return std::any_of(bookmarks_.begin(), bookmarks_.end(), [&](const CComBookmark& bookmark) {
        return QString::fromStdString(bookmark.path).compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

void CComContentsPage::OnDeleteEntry() {
    const int index = locations_->currentIndex();
    const int history = IndexOf(kHistoryHeader);
    const int header = IndexOf(kBookmarksHeader);
    if (history < 0 || index < 0 || index == history || index == header) return;
    if (std::any_of(fixed_.begin(), fixed_.end(),
                    [index](const FixedEntry& entry) { return entry.index == index; }))
        return;
    if (index > header && index < history) {
        const size_t k = size_t(index - header - 1);
        if (k >= bookmarks_.size()) {
            delete_->setEnabled(false);
            return;
        }
        bookmarks_.erase(bookmarks_.begin() + std::ptrdiff_t(k));
    }
    locations_->removeItem(index);
    locations_->setCurrentIndex(0);
    OnLocationChange();
    delete_->setEnabled(false);
}

void CComContentsPage::OnEditBookmarks() {
    SaveLocations();
    if (!RunBookmarkEditor(SelectedTreePath(), GetFilterKind())) return;
    const int history = IndexOf(kHistoryHeader);
    if (history < 0) return;
    while (locations_->count() > history + 1)
        locations_->removeItem(history + 1);
    const int header = IndexOf(kBookmarksHeader);
    for (int i = history - 1; i > header; --i)
        locations_->removeItem(i);
    bookmarks_.clear();
    LoadLocations();
    delete_->setEnabled(false);
}

bool CComContentsPage::RunBookmarkEditor(const std::string& path, int kind) {
    CComBookmarkDlg dialog(path, kind);
    return dialog.exec() == QDialog::Accepted;
}

bool CComContentsPage::AskFolderName(QString& name) {
    CComNewFolderDlg dialog;
    if (dialog.exec() != QDialog::Accepted) return false;
    name = dialog.FolderName();
    return true;
}

void CComContentsPage::ShowMessage(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}

void CComContentsPage::OnNewFolder() {
    QString name;
    if (!AskFolderName(name)) return;
    std::string folder = SelectedTreePath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const QString target = QString::fromStdString(folder) + name;
    // A name must stay one folder: separators would reach elsewhere.
    const bool valid = !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
    std::error_code ec;
    if (!valid || !std::filesystem::create_directory(target.toStdString(), ec)) {
        ShowMessage(tr("Cannot create '%1'.").arg(platform::ShownText(name)));
        return;
    }
    refreshing_ = true;
    tree_->FillRoot();
    refreshing_ = false;
    SelectFolder(QDir(target).absolutePath().toStdString());
}

void CComContentsPage::OnRefresh() {
    const std::string selected = SelectedTreePath();
    refreshing_ = true;
    tree_->FillRoot();
    refreshing_ = false;
    SelectFolder(selected);
}

void CComContentsPage::ShowTreeMenu(const QPoint& pos) {
    QTreeWidgetItem* item = tree_->itemAt(pos);
    if (!item) return;
    tree_->setCurrentItem(item);
    QMenu menu(this);
    QAction* refresh = menu.addAction(tr("&Refresh"));
    QAction* add = menu.addAction(tr("&Add Bookmark"));
    QAction* edit = menu.addAction(tr("Edit &Bookmark..."));
    QAction* create = menu.addAction(tr("Create a Ne&w Folder..."));
    QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(pos));
    if (chosen == add)
        AddBookmark(SelectedTreePath());
    else if (chosen == refresh)
        OnRefresh();
    else if (chosen == edit)
        OnEditBookmarks();
    else if (chosen == create)
        OnNewFolder();
}

void CComContentsPage::OnToggleTree() {
    tree_open_ = !tree_open_;
    if (tree_open_) {
        collapse_->setArrowType(Qt::UpArrow);
        splitter_ = saved_splitter_;
    } else {
        saved_splitter_ = splitter_;
        collapse_->setArrowType(Qt::DownArrow);
        splitter_ = kCollapsed;
    }
    RecalcLayout();
}

void CComContentsPage::SaveLocations() {
    ClearLocationStore();
    const int history = IndexOf(kHistoryHeader);
    if (history < 0 || IndexOf(kBookmarksHeader) < 0) return;
    std::vector<std::string> entries;
    for (int i = history + 1; i < locations_->count(); ++i)
        entries.push_back(without_indent(locations_->itemText(i)).toStdString());
    SaveHistoryStore(entries);
    SaveBookmarkStore(bookmarks_);
}

void CComContentsPage::LoadLocations() {
    for (const std::string& entry : LoadHistoryStore())
        locations_->addItem(kIndent + QString::fromStdString(entry));
    for (const CComBookmark& bookmark : LoadBookmarkStore()) {
        const int history = IndexOf(kHistoryHeader);
        if (history < 0) return;
        locations_->insertItem(history, kIndent + QString::fromStdString(bookmark.title));
        bookmarks_.push_back({without_indent(QString::fromStdString(bookmark.title)).toStdString(),
                              without_indent(QString::fromStdString(bookmark.path)).toStdString(),
                              bookmark.kind});
    }
}

bool CComContentsPage::InSplitterBand(int y) const {
    return y >= splitter_ - 2 && y <= splitter_ + 10;
}

void CComContentsPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    for (int top : {splitter_ + 3, splitter_ + 7}) {
        const QRect bar(2, top, width() - 5, 4);
        painter.fillRect(bar, colors.button());
        platform::DrawRaisedFrame(painter, bar, colors);
    }
    if (dragging_)
        painter.fillRect(0, tracker_y_ - 2, width(), 4, QBrush(Qt::gray, Qt::Dense4Pattern));
}

void CComContentsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CComContentsPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (list_) list_->ClearSelection();
}

void CComContentsPage::mousePressEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (event->button() != Qt::LeftButton || !InSplitterBand(y)) return;
    dragging_ = true;
    tracker_y_ = y;
    grabMouse();
    update();
}

void CComContentsPage::mouseMoveEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (!dragging_) {
        setCursor(InSplitterBand(y) ? Qt::SplitVCursor : Qt::ArrowCursor);
        return;
    }
    if (!tree_open_) {
        tree_open_ = true;
        collapse_->setArrowType(Qt::UpArrow);
    }
    tracker_y_ = y;
    update();
}

void CComContentsPage::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    releaseMouse();
    dragging_ = false;
    splitter_ = std::max(kCollapsed, std::min(event->position().toPoint().y(), height() - 40));
    RecalcLayout();
}
