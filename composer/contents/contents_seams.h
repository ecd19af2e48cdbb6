#pragma once
// The two halves of the template gallery's contents manager talk through these: the page
// (folder tree, location combo, bookmarks, status line) and its file list window.

#include <QString>
#include <QWidget>

#include <string>

/// What the contents page asks of its file list window.
class ComContentsList {
  public:
    virtual ~ComContentsList() = default;
    /// Shows a folder with a filter code; the page passes capacity 1000 and reserved 0.
    virtual void ShowFolder(const std::string& path, int capacity, int filter, int reserved) = 0;
    /// Drops the selection and shows the folder on the page's status line.
    virtual void ClearSelection() = 0;
    /// Adopts the program-wide cell size and name setting unless `source` is this window.
    virtual void SyncDisplaySettings(const QWidget* source) = 0;
    /// Whether the page shows its status line.
    virtual bool ShowsStatus() const = 0;
};

/// What the file list window asks of its page (its parent window).
class ComContentsHost {
  public:
    virtual ~ComContentsHost() = default;
    /// The page's status line.
    virtual void SetStatusText(const QString& text) = 0;
    /// Lays the page's children out again (after the status flag changed).
    virtual void RecalcLayout() = 0;
    /// Opens a folder or drive dropped onto the list.
    virtual void SelectFolderPath(const std::string& path) = 0;
};
