#include "composer/contents/contents_services.h"

#include <climits>
#include <memory>

#include <QDesktopServices>
#include <QDialog>
#include <QDrag>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "composer/gallery/gallery_thumbnail.h"
#include "platform/files/process_start.h"

namespace {

/// Plays through the machine's ALSA player when there is one; otherwise nothing sounds.
class SoundPlayer {
  public:
    void play(const std::string& path) {
        stop();
        if (path.empty()) return;
        const QString player = QStandardPaths::findExecutable("aplay");
        if (player.isEmpty()) return;
        process_ = std::make_unique<QProcess>();
        process_->start(player, {"-q", QString::fromStdString(path)});
    }

  private:
    void stop() {
        if (!process_) return;
        process_->kill();
        process_->waitForFinished(1000);
        process_.reset();
    }

    std::unique_ptr<QProcess> process_;
};

} // namespace

ContentsServices ContentsServices::Desktop() {
    ContentsServices services;
    services.open_file = [](const std::string& path) {
        return !path.empty() &&
               QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    services.start_program = [](const std::string& program,
                                const std::vector<std::string>& arguments) {
        return platform::StartProgram(program, arguments);
    };
    services.play_sound = [](const std::string& path) {
        static SoundPlayer player;
        player.play(path);
    };
    services.drag_file = [](QWidget* source, const std::string& path) {
        if (path.empty()) return;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDrag drag(source);
        drag.setMimeData(data);
        drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    };
    services.ask = [](QWidget* parent, const QString& text) {
        // Every question asked here is before a step that cannot be undone (a file deleted
        // or overwritten): Enter answers No, which keeps the file.
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    services.stop = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QString(), text);
    };
    services.run_dialog = [](QDialog& dialog) { return dialog.exec(); };
    return services;
}

QImage ContentsServices::ReadPicture(const std::string& path,
                                     const std::function<bool()>& dropped) {
    // The readers report their progress as they decode: a read nobody waits for stops at
    // its next report rather than decoding a large picture to the end.
    const dMonitorArg monitor(
        [](const dMonitorCallData*, void* user) {
            const auto& is_dropped = *static_cast<const std::function<bool()>*>(user);
            return is_dropped && is_dropped() ? 0 : 1;
        },
        const_cast<std::function<bool()>*>(&dropped));
    return LoadGalleryThumbnail(path, QSize(INT_MAX, INT_MAX), &monitor);
}
