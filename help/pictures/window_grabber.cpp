#include "help/pictures/window_grabber.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/help/help_key.h"
#include "platform/help/help_service.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"

namespace {

/// The widest picture a page shows at its size in the help window.
constexpr int kMaxPictureWidth = 760;

} // namespace

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

WindowGrabber::WindowGrabber(std::filesystem::path folder, const std::filesystem::path& book)
    : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    platform::HelpService& help = platform::HelpService::instance();
    help.set_folder(book);
    // Requests are only recorded: no help window opens over the dialogs.
    help.set_opener([](const std::filesystem::path&) { return true; });
}

uint32_t WindowGrabber::HelpContextOf(QWidget& window) {
    platform::HelpService& help = platform::HelpService::instance();
    help.WinHelp(0, platform::HELP_QUIT); // forget the last request
    platform::AnswerHelpKey(&window);
    const platform::HelpRequest asked = help.last_request();
    return asked.command == platform::HELP_CONTEXT ? asked.data : 0;
}

bool WindowGrabber::Save(QWidget& window, uint32_t context) {
    if (context && !taken_.insert(context).second) return true; // pages shared by wizards
    Settle();
    char name[32];
    std::snprintf(name, sizeof name, "%x.png", unsigned(context));
    const std::filesystem::path path = folder_ / name;
    QPixmap picture = window.grab();
    // Wide windows are shown smaller, so that a page never needs a sideways scroll.
    if (picture.width() > kMaxPictureWidth)
        picture = picture.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation);
    if (context && picture.save(QString::fromStdString(path.string()))) return true;
    Note("no picture of \"" + window.windowTitle().toStdString() + "\" as " + name);
    return false;
}

bool WindowGrabber::SaveByHelp(QWidget& window) {
    return Save(window, HelpContextOf(window));
}

bool WindowGrabber::WithModal(const std::function<void()>& open,
                              std::function<void(QDialog&)> with) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen) return;
        seen = true;
        poll.stop();
        if (with)
            with(*dialog);
        else
            SaveByHelp(*dialog);
        if (dialog) dialog->reject();
    });
    poll.start();
    open();
    poll.stop();
    if (!seen) Note("a dialog did not come up");
    return seen;
}

int RunPictureProgram(int argc, char** argv, void (*take)(WindowGrabber& grabber)) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <pictures folder> <manual folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on what it cannot do (raise a window...) say nothing
    // about the pictures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.startsWith(QStringLiteral("This plugin does not")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // The programs' settings go to a private folder, never the user's.
    std::string settings =
        (std::filesystem::temp_directory_path() / "tramlight-pictures-XXXXXX").string();
    if (!::mkdtemp(settings.data())) return 1;
    ::setenv(platform::kSettingsRootVariable, settings.c_str(), 1);
    // The suite's folder is the build's: the gallery and the samples it made are there.
    platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
    platform::RegistryKey top;
    top.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
    top.set_value("Top", platform::RegistryValue::string(TRAMLIGHT_BUILD_FOLDER));
    top.close();
    // A dialog that never comes up or never goes must not hold the build.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(3));
        std::fputs("picture program: timed out\n", stderr);
        std::_Exit(0);
    }).detach();
    {
        QApplication app(argc, argv);
        WindowGrabber grabber(argv[1], argv[2]);
        take(grabber);
        for (const std::string& note : grabber.Notes())
            std::fprintf(stderr, "%s: %s\n", argv[0], note.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(settings, ec);
    return 0;
}
