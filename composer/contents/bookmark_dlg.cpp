/*
 * Edits a working copy of the stored bookmarks in a three-column list and writes it back only when
 * the dialog is accepted. Selecting a row copies it into the edit fields, and the add and replace
 * buttons build rows from those fields. Rows enter the list through SetRow, which also selects
 * them and refreshes the buttons. The list rows are the only copy of the data while the dialog is
 * open, so the file type is kept there as its display name.
 */
#include "composer/contents/bookmark_dlg.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>

#include "composer/contents/bookmark_store.h"
#include "composer/contents/contents_folders.h"
#include "composer/contents/file_types.h"
#include "composer/contents/sel_dir_ex.h"
#include "composer/res/command_ids.h"
#include "platform/help/dialog_buttons.h"

namespace {

QPushButton* button(const QString& text, QWidget* parent) {
    return new QPushButton(text, parent);
}

} // namespace

CComBookmarkDlg::CComBookmarkDlg(const std::string& path, int kind, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Edit Bookmarks"));
    list_ = new QTreeWidget(this);
    list_->setColumnCount(3);
    list_->setHeaderLabels({tr("Title"), tr("Path"), tr("File type")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row order is the order that gets saved, so header clicks are turned off.
    list_->header()->setSectionsClickable(false);
    list_->setColumnWidth(0, 120);
    list_->setColumnWidth(1, 220);
    title_ = new QLineEdit(this);
    path_ = new QLineEdit(this);
    types_ = new QComboBox(this);
    up_ = button("^", this);
    down_ = button("v", this);
    add_ = button(tr("&Add"), this);
    replace_ = button(tr("&Replace"), this);
    remove_ = button(tr("Re&move"), this);
    browse_ = button(tr("&Browse..."), this);
    up_->setToolTip(tr("Move up"));
    down_->setToolTip(tr("Move down"));

    auto* group = new QGroupBox(tr("Bookmarks"), this);
    auto* grid = new QGridLayout(group);
    // The list spans two grid rows, which lets the up and down buttons sit beside it, one in each.
    grid->addWidget(list_, 0, 0, 2, 3);
    grid->addWidget(up_, 0, 3);
    grid->addWidget(down_, 1, 3, Qt::AlignTop);
    grid->addWidget(new QLabel(tr("&Title:"), group), 2, 0);
    grid->addWidget(title_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("&Path:"), group), 3, 0);
    grid->addWidget(path_, 3, 1);
    grid->addWidget(browse_, 3, 2);
    grid->addWidget(new QLabel(tr("Fi&letype:"), group), 4, 0);
    grid->addWidget(types_, 4, 1, 1, 2);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {add_, replace_, remove_})
        row->addWidget(b);
    grid->addLayout(row, 5, 0, 1, 4);
    QDialogButtonBox* buttons = MakeDialogButtons(this, kHelpContextBase + 800);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // Both questions are replaceable function members, and these are their default answers from
    // real dialogs.
    choose_folder = [](const QString& start) -> std::optional<std::string> {
        CSelDirEx chooser(start);
        if (!chooser.DoModal()) return std::nullopt;
        return chooser.Folder();
    };
    ask_save = [this] {
        return QMessageBox::question(this, windowTitle(),
                                     tr("Do you want to save the current bookmarks?")) ==
               QMessageBox::Yes;
    };

    // OnRowSelected uses an index into type_names_ as a combo index, so the two must keep the same
    // order.
    FillFileTypeCombo(*types_, type_names_);
    UpdateButtons();
    LoadBookmarks();
    const QString initial = QString::fromStdString(ConvertSeparators(path, true));
    path_->setText(initial);
    title_->setText(initial);
    SelectFileTypeKind(*types_, kind);
    // Loading made each row current in turn, so the last one is still selected. Clearing it opens
    // the dialog with the given folder in the fields and no row chosen, which leaves replace,
    // remove and the move buttons disabled.
    list_->clearSelection();
    list_->setCurrentItem(nullptr);
    UpdateButtons();

    // The signals are connected last, so filling the list and fields above does not trigger these
    // handlers. Otherwise the rows selected during loading would be copied into the edit fields.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });
    connect(title_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(path_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(replace_, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Looks a button up by its numeric control id and returns null for an id not listed here.
QPushButton* CComBookmarkDlg::Button(int id) const {
    switch (id) {
    case 803:
        return up_;
    case 804:
        return down_;
    case 809:
        return browse_;
    case 810:
        return add_;
    case 811:
        return replace_;
    case 812:
        return remove_;
    default:
        return nullptr;
    }
}

// Appends after the rows already present and does not clear the list first.
void CComBookmarkDlg::LoadBookmarks() {
    for (const CComBookmark& bookmark : LoadBookmarkStore())
        SetRow(list_->topLevelItemCount(), QString::fromStdString(bookmark.title),
               QString::fromStdString(bookmark.path), FileTypeNameFromKind(bookmark.kind));
}

// Rebuilds the bookmarks from the row texts from top to bottom, so a move in the list changes the
// stored order. The kind is found again from the type's display name.
void CComBookmarkDlg::SaveBookmarks() {
    std::vector<CComBookmark> bookmarks;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list_->topLevelItem(i);
        bookmarks.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                             FileTypeKindFromName(row->text(2))});
    }
    SaveBookmarkStore(bookmarks);
}

// Inserts a new row at `index` and does not overwrite the one there, which moves down.
void CComBookmarkDlg::SetRow(int index, const QString& title, const QString& path,
                             const QString& type) {
    auto* row = new QTreeWidgetItem(QStringList{title, path, type});
    // From here on the list owns the row.
    list_->insertTopLevelItem(index, row);
    // Making the row current also selects it, which runs OnRowSelected once the signals are
    // connected.
    list_->setCurrentItem(row);
    list_->scrollToItem(row);
    UpdateButtons();
}

// The list allows a single selection, so the first selected item is the only one. Returns -1 when
// there is none.
int CComBookmarkDlg::SelectedRow() const {
    const QList<QTreeWidgetItem*> rows = list_->selectedItems();
    return rows.isEmpty() ? -1 : list_->indexOfTopLevelItem(rows.first());
}

void CComBookmarkDlg::UpdateButtons() {
    const int selected = SelectedRow();
    const int rows = list_->topLevelItemCount();
    // Only emptiness counts: a title made of spaces enables the button too.
    add_->setEnabled(!title_->text().isEmpty() && !path_->text().isEmpty());
    replace_->setEnabled(selected >= 0);
    remove_->setEnabled(selected >= 0);
    // With three rows, the first can only go down, the last can only go up and the middle one can
    // do both.
    up_->setEnabled(rows >= 2 && selected > 0);
    down_->setEnabled(rows >= 2 && selected >= 0 && selected < rows - 1);
}

void CComBookmarkDlg::OnRowSelected() {
    UpdateButtons();
    const int selected = SelectedRow();
    // Losing the selection leaves the text in the edit fields as it is.
    if (selected < 0) return;
    const QTreeWidgetItem* row = list_->topLevelItem(selected);
    title_->setText(row->text(0));
    path_->setText(row->text(1));
    // A type name that is not in the list leaves the combo box on its current entry.
    if (const int match = type_names_.indexOf(row->text(2)); match >= 0)
        types_->setCurrentIndex(match);
}

void CComBookmarkDlg::OnAdd() {
    SetRow(list_->topLevelItemCount(), title_->text(), path_->text(), types_->currentText());
}

void CComBookmarkDlg::OnReplace() {
    const int selected = SelectedRow();
    if (selected < 0) return;
    delete list_->takeTopLevelItem(selected);
    SetRow(selected, title_->text(), path_->text(), types_->currentText());
}

void CComBookmarkDlg::OnRemove() {
    const int selected = SelectedRow();
    if (selected < 0) return;
    // Taking the row out of the list hands its ownership back, so it must be deleted here.
    delete list_->takeTopLevelItem(selected);
    title_->clear();
    path_->clear();
    UpdateButtons();
}

// Moves the selected row by removing it and inserting it again at the target index. Moving row 1
// of three by +1 gives target 2. Two rows remain after the removal, so inserting at 2 puts it at
// the end.
void CComBookmarkDlg::OnMove(int step) {
    const int selected = SelectedRow();
    const int target = selected + step;
    // The selection needs its own test, because with nothing selected a step of +1 would give the
    // valid-looking target 0.
    if (selected < 0 || target < 0 || target >= list_->topLevelItemCount()) return;
    const QTreeWidgetItem* row = list_->topLevelItem(selected);
    // Copied as strings first, because OnRemove deletes the row and clears the edit fields.
    const QString title = row->text(0), path = row->text(1), type = row->text(2);
    OnRemove();
    SetRow(target, title, path, type);
}

void CComBookmarkDlg::OnBrowse() {
    // Cancelling the folder dialog leaves the path unchanged.
    if (const auto folder = choose_folder(path_->text()))
        path_->setText(QString::fromStdString(ConvertSeparators(*folder, true)));
}

void CComBookmarkDlg::accept() {
    SaveBookmarks();
    QDialog::accept();
}

void CComBookmarkDlg::closeEvent(QCloseEvent* event) {
    // A yes saves through accept and returns before the base handler, which would reject a dialog
    // that is still visible. A no closes without writing anything.
    if (ask_save()) {
        accept();
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}
