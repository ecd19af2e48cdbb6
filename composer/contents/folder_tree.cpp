/*
 * Shows folders as a tree that reads the disk one level at a time. An item carries its path in its
 * data, and expanding it reads its sub-folders once and marks it as filled. Selecting a path walks
 * down from a top-level item and fills each level on the way, so a folder the user has not opened
 * yet can still be reached.
 */
#include "composer/contents/folder_tree.h"
#include "platform/messages/wait_cursor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QHeaderView>

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

const QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

bool has_sub_folder(const QString& path) {
    // Stops at the first hit, so a large folder is not listed in full just to choose its
    // indicator.
    return QDirIterator(path, kFolders).hasNext();
}

/// The child named `name`: an exact match first, else one that differs only in case.
QTreeWidgetItem* child_named(QTreeWidgetItem* parent, const QString& name) {
    QTreeWidgetItem* folded = nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        const QString text = child->text(0).trimmed();
        if (text == name) return child;
        // Only remembers the first match that ignores case and goes on, because a later child may
        // match exactly: with Docs before docs, "docs" gives the second.
        if (!folded && text.compare(name, Qt::CaseInsensitive) == 0) folded = child;
    }
    return folded;
}

} // namespace

CComFolderTree::CComFolderTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { FillChildren(item); });
}

QString CComFolderTree::ItemPath(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toString() : QString();
}

QTreeWidgetItem* CComFolderTree::MakeItem(const QString& name, const QString& path) {
    static const QFileIconProvider icons;
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, kPathRole, path);
    item->setIcon(0, icons.icon(QFileIconProvider::Folder));
    // The indicator has to show while the item has no children yet, or the user would have no
    // arrow to open it with and so to fill it.
    item->setChildIndicatorPolicy(has_sub_folder(path) ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void CComFolderTree::FillRoot() {
    clear();
    addTopLevelItem(MakeItem(QDir::home().dirName(), QDir::homePath()));
    addTopLevelItem(MakeItem(tr("File System"), "/"));
    // The item must already be in the tree here, since expanding it is what emits itemExpanded and
    // fills the home folder.
    topLevelItem(0)->setExpanded(true);
}

void CComFolderTree::FillChildren(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    // Set before the read, so a folder that turns out empty counts as filled too and is not read
    // again until FillRoot makes new items.
    item->setData(0, kFilledRole, true);
    platform::CWaitCursor wait;
    QDir folder(ItemPath(item));
    const QFileInfoList entries =
        folder.entryInfoList(kFolders, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    QList<QTreeWidgetItem*> children;
    for (const QFileInfo& entry : entries)
        children.append(MakeItem(entry.fileName(), entry.absoluteFilePath()));
    item->addChildren(children);
    if (children.isEmpty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

bool CComFolderTree::GetSelectedPath(std::string& path) const {
    const QString found = ItemPath(currentItem());
    if (found.isEmpty()) return false;
    path = found.toStdString();
    return true;
}

bool CComFolderTree::SelectFolderPath(const std::string& path) {
    const QString wanted = QDir::cleanPath(QString::fromStdString(path));
    // An empty or relative path is refused, as the items hold absolute paths.
    if (!wanted.startsWith('/')) return false;
    // Start from the top-level item with the longest path that holds the wanted folder.
    QTreeWidgetItem* start = nullptr;
    QString start_path;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QString top = ItemPath(topLevelItem(i));
        // The added slash keeps /home/al from holding /home/alice. The root is tested by itself
        // because "/" plus a slash would match no cleaned path.
        const bool holds = wanted == top || top == "/" || wanted.startsWith(top + "/");
        if (holds && top.size() > start_path.size()) {
            start = topLevelItem(i);
            start_path = top;
        }
    }
    if (!start) return false;
    QTreeWidgetItem* item = start;
    // From /home/ann, the path /home/ann/a/b leaves "/a/b", which splits into a and b. The
    // top-level folder itself leaves nothing, so the loop is skipped and that item is selected.
    const QString rest = wanted.mid(start_path.size());
    for (const QString& component : rest.split('/', Qt::SkipEmptyParts)) {
        item->setExpanded(true);
        // The lookup below needs the children even if expanding emitted no signal; when it did,
        // the filled mark makes this call return at once.
        FillChildren(item);
        item = child_named(item, component);
        // The levels opened so far stay open, but the current item has not been changed.
        if (!item) return false;
    }
    item->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item, QAbstractItemView::PositionAtTop);
    return true;
}
