#pragma once
// What the contents file list asks of the desktop: opening a file with its handler,
// starting a program, playing a sound, dragging a file out, asking the user, running a
// modal dialog and reading a cell's picture. Each is a replaceable function, so that the
// list's commands can be tested without a desktop.

#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

class QDialog;
class QWidget;

struct ContentsServices {
    using ReadPictureFn =
        std::function<QImage(const std::string& path, const std::function<bool()>& dropped)>;

    /// Opens a data file with the desktop's handler; true when it was handed over.
    std::function<bool(const std::string& path)> open_file;
    /// Opens a picture or document in this program, which reports its own failures; when
    /// unset, such files go to the desktop's handler like any other.
    std::function<void(const std::string& path)> open_in_program;
    /// Starts a program detached, with its arguments as they are (never through a shell).
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>
        start_program;
    /// Plays a sound file in the background; an empty path stops the sound that plays.
    std::function<void(const std::string& path)> play_sound;
    /// Drags the file out to other programs (copy or move); returns when the drag ends.
    std::function<void(QWidget* source, const std::string& path)> drag_file;
    /// A Yes/No question with the question icon; true for Yes.
    std::function<bool(QWidget* parent, const QString& text)> ask;
    /// A stop message with an OK button.
    std::function<void(QWidget* parent, const QString& text)> stop;
    /// Runs a dialog modally and returns its result.
    std::function<int(QDialog& dialog)> run_dialog;
    /// Reads a cell's picture file whole, on a thread of its own (never the window's); null
    /// when it cannot be read. `dropped` answers true once nobody waits for the picture any
    /// more, and the read may stop there. Every set of services reads the files themselves
    /// unless a test puts another reader in.
    ReadPictureFn read_picture = &ContentsServices::ReadPicture;

    /// The real picture read of `read_picture`.
    static QImage ReadPicture(const std::string& path, const std::function<bool()>& dropped);

    /// The desktop's real services.
    static ContentsServices Desktop();
};
