/*
 * Keeps an ordered list of image paths, where each list item holds the full path as data and shows
 * a possibly shortened text. The list widget itself is the only store: GetPaths reads the order
 * back from it, and adding, deleting, moving and dragging change it directly. Each such change
 * ends in UpdateButtons, which derives the state of the buttons from the selected row and the
 * wizard's Next from the count.
 */
#include "animator/shell/anm_wizard_file_page.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "animator/settings/anm_directories.h"
#include "animator/shell/anm_file_filters.h"
#include "animator/shell/anm_wizard_sheet.h"
#include "animator/utils/path_names.h"
#include "platform/save/shown_text.h"

CAnmWizardFilePage::CAnmWizardFilePage(CAnmWizardSheet& sheet, CAnmDirectories* directories)
    : CAnmWizardPage(sheet, tr("File")), m_directories(directories) {
    auto* text = new QLabel(
        tr("Set images for animation.\nPress [Add Image File...], then select image files.\n"
           "[Start]/[End] button is used for selected image to move to\nthe head/tail of "
           "image list.  [Up]/[Down] button is used to move up/down in image list."),
        this);
    Body()->addWidget(text);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    // The control's number is its object name; Button() finds the push buttons by it, so they must
    // be created before the connections below.
    m_list->setObjectName(QString::number(kWizardFileList));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    row->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    const struct {
        int id;
        QString text;
    } entries[] = {{kWizardAddFile, tr("&Add Image File...")},
                   {kWizardDeleteFile, tr("&Delete Image File")},
                   {kWizardStart, tr("&Start")},
                   {kWizardUp, tr("&Up")},
                   {kWizardDown, tr("Do&wn")},
                   {kWizardEnd, tr("&End")}};
    for (const auto& [id, label] : entries) {
        auto* button = new QPushButton(label, this);
        button->setObjectName(QString::number(id));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    row->addLayout(buttons);
    Body()->addLayout(row, 1);

    connect(Button(kWizardAddFile), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(Button(kWizardDeleteFile), &QPushButton::clicked, this, [this] { OnDelete(); });
    // The four move buttons pass a target row without checking it, as MoveSelected clamps it and
    // ignores an empty selection.
    connect(Button(kWizardStart), &QPushButton::clicked, this, [this] { MoveSelected(0); });
    connect(Button(kWizardUp), &QPushButton::clicked, this,
            [this] { MoveSelected(m_list->currentRow() - 1); });
    connect(Button(kWizardDown), &QPushButton::clicked, this,
            [this] { MoveSelected(m_list->currentRow() + 1); });
    connect(Button(kWizardEnd), &QPushButton::clicked, this,
            [this] { MoveSelected(m_list->count() - 1); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A drag can change the selected entry's row while the selection stays the same, so the
    // selection signal alone would leave the move buttons out of date.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] { UpdateButtons(); });

    chooseFiles = [this](const std::string& folder) {
        const QStringList chosen = QFileDialog::getOpenFileNames(
            this, QString(), QString::fromStdString(folder), ImageFileFilter());
        std::vector<std::string> paths;
        for (const QString& path : chosen)
            paths.push_back(path.toStdString());
        return paths;
    };
    UpdateButtons();
}

// Gives null for a number that no push button carries, such as kWizardFileList.
QPushButton* CAnmWizardFilePage::Button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

// Measures how many average characters fit: a 300 pixel viewport and a 6 pixel average give 50.
// Only entries added afterwards use the figure; texts already in the list stay as they are.
void CAnmWizardFilePage::showEvent(QShowEvent* event) {
    const int average = m_list->fontMetrics().averageCharWidth();
    if (average > 0) m_chars = m_list->viewport()->width() / average;
    CAnmWizardPage::showEvent(event);
}

void CAnmWizardFilePage::OnSetActive() {
    UpdateButtons();
}

// Until the page has been shown m_chars is 0 and the path is not shortened. The result is for
// display only and must not be used to open the file.
QString CAnmWizardFilePage::shown_path(const std::string& path) const {
    std::string shown = path;
    if (m_chars > 0) AbbreviatePath(shown, size_t(m_chars), true);
    return platform::ShownText(QString::fromStdString(shown));
}

// Reads the data stored by AddFiles, not the item's text, which may be abbreviated.
std::vector<std::string> CAnmWizardFilePage::GetPaths() const {
    std::vector<std::string> paths;
    for (int row = 0; row < m_list->count(); ++row)
        paths.push_back(m_list->item(row)->data(Qt::UserRole).toString().toStdString());
    return paths;
}

void CAnmWizardFilePage::AddFiles(const std::vector<std::string>& paths) {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // With b selected in a, b, c, adding x and y inserts at rows 1 and 2 and gives a, x, y, b, c.
    // The row is read once, before the insertions push the selected entry down.
    int row = selected.isEmpty() ? m_list->count() : m_list->row(selected.front());
    for (const std::string& path : paths) {
        auto* item = new QListWidgetItem(shown_path(path));
        item->setData(Qt::UserRole, QString::fromStdString(path));
        item->setToolTip(platform::PlainToolTip(QString::fromStdString(path)));
        m_list->insertItem(row++, item);
    }
    UpdateButtons();
}

void CAnmWizardFilePage::OnAdd() {
    // Until pictures were added, the dialog starts where the program's other file dialogs
    // start.
    const std::string folder = m_directories ? m_directories->add_image_default_directory : "";
    const std::vector<std::string> paths = chooseFiles(folder);
    if (paths.empty()) return;
    AddFiles(paths);
    // The folder is taken from the last chosen path. Without a settings object, or when the path
    // has no folder part, nothing is stored.
    if (const std::string last = GetPathFolder(paths.back()); m_directories && !last.empty()) {
        m_directories->add_image_default_directory = last;
        m_directories->Save();
    }
}

void CAnmWizardFilePage::OnDelete() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;
    const int row = m_list->row(selected.front());
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
    // Deleting row 2 of three leaves two entries, and min(2, 1) selects row 1. An emptied list has
    // no row to select.
    if (m_list->count() > 0) m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    UpdateButtons();
}

void CAnmWizardFilePage::MoveSelected(int row) {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;
    const int from = m_list->row(selected.front());
    // A selected entry means the count is at least 1, so the upper bound is never below 0. Up on
    // the first entry asks for row -1 and stays at 0.
    const int to = std::clamp(row, 0, m_list->count() - 1);
    // The target counts rows after the removal: moving a from row 0 to 1 in a, b, c leaves b, c
    // and then gives b, a, c. Taking the item out also drops its selection, which setCurrentRow
    // restores.
    if (to != from) m_list->insertItem(to, m_list->takeItem(from));
    m_list->setCurrentRow(to);
    UpdateButtons();
}

void CAnmWizardFilePage::UpdateButtons() {
    // The sheet's buttons belong to the current page. The constructor also gets here, before the
    // page is in the sheet's stack, and must leave them alone.
    if (m_sheet.GetActivePage() == this)
        m_sheet.SetWizardButtons(m_list->count() > 0 ? kAnmWizardNext : 0);
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_list->row(selected.front());
    // Row -1 stands for no selection and makes both flags false; a single entry at row 0 can move
    // neither way.
    const bool notFirst = row > 0, notLast = row >= 0 && row < m_list->count() - 1;
    Button(kWizardDeleteFile)->setEnabled(row >= 0);
    Button(kWizardStart)->setEnabled(notFirst);
    Button(kWizardUp)->setEnabled(notFirst);
    Button(kWizardDown)->setEnabled(notLast);
    Button(kWizardEnd)->setEnabled(notLast);
}
