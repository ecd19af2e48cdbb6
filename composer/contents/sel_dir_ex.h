#pragma once
// The folder chooser: a file dialog that shows folders only and answers the folder it
// shows, each part of the path in the letter case the file system keeps.

#include <QString>

#include <string>

/// `path` with each component in the case stored on disk; components not found stay as
/// given, separators and a network prefix ("//server/") are kept unchanged.
std::string CanonicalPathCase(const std::string& path);

class CSelDirEx {
  public:
    /// An empty title gives "Select Folder".
    explicit CSelDirEx(QString start = {}, QString title = {});
    /// True when the user pressed OK; the chosen folder is then `Folder()`.
    bool DoModal();
    const std::string& Folder() const { return folder_; }

  private:
    QString start_;
    QString title_;
    std::string folder_;
};
