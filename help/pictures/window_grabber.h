#pragma once
// Pictures of the programs' windows for their manuals, taken on the offscreen platform. A
// dialog's picture is named after the help context its own Help button (or F1) asks for,
// so that each page shows the window that opens it.

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QDialog;
class QWidget;

class WindowGrabber {
  public:
    /// Pictures go to `folder` ("<context in hex>.png"); the service looks the pages up in
    /// `book` (the manual's source folder), so that a request finds its page.
    WindowGrabber(std::filesystem::path folder, const std::filesystem::path& book);

    /// The context the window's Help button (or F1) asks for; 0 when it asks for none.
    static uint32_t HelpContextOf(QWidget& window);

    /// Lets the window settle (previews are drawn by timers), then saves its picture as the
    /// page of `context`; a page already taken (the colour page of each wizard) keeps its
    /// first picture. False, with a note, when it could not be saved.
    bool Save(QWidget& window, uint32_t context);
    /// Saves the window under the context its Help button asks for.
    bool SaveByHelp(QWidget& window);

    /// Runs `open`, which shows a modal dialog; once the dialog is up, `with` runs on it
    /// (by default: save it by its Help button) and the dialog is rejected. False, with a
    /// note, when no dialog came up.
    bool WithModal(const std::function<void()>& open, std::function<void(QDialog&)> with = nullptr);

    /// What could not be taken.
    const std::vector<std::string>& Notes() const { return notes_; }
    void Note(std::string text) { notes_.push_back(std::move(text)); }

  private:
    std::filesystem::path folder_;
    std::set<uint32_t> taken_;
    std::vector<std::string> notes_;
};

/// Processes events for `ms` milliseconds (the previews' timers fire meanwhile).
void Settle(int ms = 250);

/// The main of a picture program "<program> <pictures folder> <manual folder>": on the
/// offscreen platform with private settings, runs `take` and lists what it could not take.
/// It fails only on wrong arguments: a missing picture is the manual check's to report.
int RunPictureProgram(int argc, char** argv, void (*take)(WindowGrabber& grabber));
