#pragma once
// The contents manager's folder tree: the home folder and the whole file system, folders
// only, filled one level at a time as the user opens items.

#include <QTreeWidget>

#include <string>

class CComFolderTree : public QTreeWidget {
  public:
    explicit CComFolderTree(QWidget* parent = nullptr);

    /// Rebuilds the tree from its top level and opens the first top-level item.
    void FillRoot();
    /// Fills an item's sub-folders the first time it opens; later openings keep them.
    void FillChildren(QTreeWidgetItem* item);
    /// The selected folder's path; false when nothing with a path is selected.
    bool GetSelectedPath(std::string& path) const;
    /// Opens the tree along an absolute path and selects its folder; false when a step of
    /// the path has no item.
    bool SelectFolderPath(const std::string& path);

    static QString ItemPath(const QTreeWidgetItem* item);

  private:
    QTreeWidgetItem* MakeItem(const QString& name, const QString& path);
};
