#pragma once
// The program's own help window: a page of the manual (Markdown with links and pictures)
// beside a search over the book's pages, with back and forward through the pages shown and
// the book's contents and index one click away; Escape closes it.

#include <QMainWindow>

#include <filesystem>

class QAction;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace platform {

class HelpWindow : public QMainWindow {
  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// The one help window of the program, made on first use and deleted when the
    /// application quits. It never keeps the program running on its own.
    static HelpWindow& Shared();

    /// Shows a page and brings the window to the front. Asked from a modal dialog, the
    /// window is modal itself, so that it can be read while the dialog waits.
    void ShowPage(const std::filesystem::path& page);
    /// Lists the pages of the shown book that hold every word of `query`.
    void Search(const QString& query);

    QTextBrowser* Browser() const { return browser_; }
    QLineEdit* SearchField() const { return search_; }
    QListWidget* Results() const { return results_; }
    QAction* BackAction() const { return back_; }
    QAction* ForwardAction() const { return forward_; }
    QAction* ContentsAction() const { return contents_; }
    QAction* IndexAction() const { return index_; }

  private:
    /// Opens a page of the shown book by file name ("contents.md").
    void open_in_book(const char* name);
    void show_result(int row);

    std::filesystem::path book_;
    QTextBrowser* browser_;
    QLineEdit* search_;
    QListWidget* results_;
    QAction* back_;
    QAction* forward_;
    QAction* contents_;
    QAction* index_;
};

} // namespace platform
