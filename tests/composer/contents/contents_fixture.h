#pragma once
// A stand-in contents page around the file list, with desktop services that only record
// what the list asked for.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "composer/contents/com_contents_wnd.h"
#include "composer/contents/contents_seams.h"

class FakePage : public QWidget, public ComContentsHost {
  public:
    void SetStatusText(const QString& text) override { status = text; }
    void RecalcLayout() override { ++layouts; }
    void SelectFolderPath(const std::string& path) override { opened.push_back(path); }

    QString status;
    int layouts = 0;
    std::vector<std::string> opened;
};

/// What the list asked of the desktop, in order.
struct DesktopLog {
    std::vector<std::string> opened;
    std::vector<std::string> in_program; ///< opened in the program itself
    bool handler_found = true;           ///< what opening with the desktop answers
    std::vector<std::string> sounds;
    std::vector<std::vector<std::string>> started; ///< program, then its arguments
    std::vector<std::string> dragged;
    std::vector<QString> questions;
    std::vector<QString> stops;
    bool answer = true;
    /// Runs a dialog: called with it, returns its result.
    std::function<int(QDialog&)> dialog = [](QDialog&) { return 0; };

    ContentsServices services() {
        ContentsServices s;
        s.open_file = [this](const std::string& p) {
            opened.push_back(p);
            return handler_found;
        };
        s.open_in_program = [this](const std::string& p) { in_program.push_back(p); };
        s.start_program = [this](const std::string& p, const std::vector<std::string>& args) {
            std::vector<std::string> line{p};
            line.insert(line.end(), args.begin(), args.end());
            started.push_back(line);
            return true;
        };
        s.play_sound = [this](const std::string& p) { sounds.push_back(p); };
        s.drag_file = [this](QWidget*, const std::string& p) { dragged.push_back(p); };
        s.ask = [this](QWidget*, const QString& text) {
            questions.push_back(text);
            return answer;
        };
        s.stop = [this](QWidget*, const QString& text) { stops.push_back(text); };
        s.run_dialog = [this](QDialog& d) { return dialog(d); };
        return s;
    }
};

inline void touchFile(const std::filesystem::path& path, size_t bytes = 1) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

inline void writePicture(const std::filesystem::path& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(path.string()), "PNG");
}
