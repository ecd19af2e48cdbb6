#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "composer/contents/com_rename_dlg.h"
#include "composer/contents/contents_entries.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"
#include "contents_fixture.h"
#include "platform/messages/main_window.h"
#include "platform/save/replace_file.h"
#include "platform/settings/settings_store.h"
#include "support/busy_machine.h"
#include "support/settings_sandbox.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

/// Records the gallery layout messages the list sends to the main window.
class LayoutWindow : public platform::MessageTarget {
  public:
    LayoutWindow() {
        on_message(WM_COM_GALLERYLAYOUT, [this](platform::WPARAM w, platform::LPARAM) {
            senders.push_back(reinterpret_cast<const QWidget*>(w));
            return platform::LRESULT(0);
        });
        platform::SetMainWindow(this);
    }
    ~LayoutWindow() override { platform::SetMainWindow(nullptr); }
    std::vector<const QWidget*> senders;
};

/// The items of a menu by command, submenus included.
std::map<int, QAction*> commands(QMenu& menu) {
    std::map<int, QAction*> out;
    for (QAction* action : menu.actions()) {
        if (action->menu())
            for (auto [id, sub] : commands(*action->menu()))
                out[id] = sub;
        else if (!action->isSeparator())
            out[action->data().toInt()] = action;
    }
    return out;
}

/// A picture read that holds each file until the test lets it through, then reads it. So
/// that a window that waits for it fails its test rather than hangs, a held read also goes
/// on once the busy-machine wait has passed.
class ReadGate {
  public:
    /// The read, for the window's services; it keeps the gate alive.
    static ContentsServices::ReadPictureFn Reader(const std::shared_ptr<ReadGate>& gate) {
        return [gate](const std::string& path, const std::function<bool()>&) {
            {
                std::unique_lock<std::mutex> hold(gate->lock_);
                gate->asked_.push_back(path);
                ++gate->waiting_;
                gate->changed_.wait_for(hold,
                                        std::chrono::milliseconds(test_support::kBusyMachineWaitMs),
                                        [&] { return gate->all_ || gate->open_.count(path) != 0; });
                --gate->waiting_;
            }
            return ContentsServices::ReadPicture(path, {});
        };
    }
    /// Lets the reads of that file through, or every read when no file is named.
    void Open(const std::string& path = {}) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (path.empty()) all_ = true;
        open_.insert(path);
        changed_.notify_all();
    }
    /// The reads held now.
    int Waiting() {
        const std::lock_guard<std::mutex> hold(lock_);
        return waiting_;
    }
    /// The files asked for, in order.
    std::vector<std::string> Asked() {
        const std::lock_guard<std::mutex> hold(lock_);
        return asked_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::set<std::string> open_;
    bool all_ = false;
    int waiting_ = 0;
    std::vector<std::string> asked_;
};

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, test_support::kBusyMachineWaitMs);
}

} // namespace

class ContentsWnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ThePreferences().gallery_size = 1; // 48-pixel cells
        ThePreferences().gallery_show_name = 1;
        ThePreferences().gallery_show_status = 0;
        makeWindow(log.services());
    }
    void TearDown() override {
        if (gate) gate->Open();
        page.reset();
    }

    void makeWindow(const ContentsServices& services) {
        page = std::make_unique<FakePage>();
        wnd = new CComContentsWnd(page.get(), services);
        page->resize(420, 320);
        wnd->resize(400, 300);
        page->show(); // a list lays its cells out over its shown size
    }
    /// A new window whose picture reads wait for the gate.
    void useGate() {
        gate = std::make_shared<ReadGate>();
        ContentsServices services = log.services();
        services.read_picture = ReadGate::Reader(gate);
        makeWindow(services);
    }
    /// The entry's picture once its read has come back; null when it cannot be read.
    const QImage* loaded(size_t index) {
        wnd->Thumbnail(index);
        EXPECT_TRUE(waitFor([&] { return !wnd->IsThumbnailPending(index); })) << index;
        return wnd->Thumbnail(index);
    }

    /// Shows the folder with all files.
    void show(int filter = 7) { wnd->ShowFolder(dir.path.string() + "/", 1000, filter, 0); }
    /// The centre of the visible cell of an entry.
    QPoint cellOf(const std::string& name) {
        const auto& names = wnd->Names();
        const auto at = std::find(names.begin(), names.end(), name);
        const auto rects = wnd->CellRects();
        const size_t index = size_t(at - names.begin()) - size_t(wnd->FirstRow() * wnd->Columns());
        return index < rects.size() ? rects[index].center() : QPoint(-100, -100);
    }
    std::map<int, QAction*> menuAt(const std::string& name, QMenu& menu) {
        const QPoint point = cellOf(name);
        wnd->SelectAt(point);
        wnd->ContextMenuFor(point, menu);
        return commands(menu);
    }
    std::string path(const std::string& name) const { return (dir.path / name).string(); }

    SettingsSandbox sandbox;
    TempDir dir;
    DesktopLog log;
    std::unique_ptr<FakePage> page;
    CComContentsWnd* wnd = nullptr;
    std::shared_ptr<ReadGate> gate;
};

TEST_F(ContentsWnd, ShowsTheFolderWithoutItsTrailingSlashAndSelectsByClick) {
    touchFile(dir.path / "b.txt", 1023);
    touchFile(dir.path / "A.txt");
    show();
    EXPECT_EQ(wnd->Folder(), dir.path.string());
    EXPECT_EQ(wnd->Names(), (std::vector<std::string>{"A.txt", "b.txt"}));
    EXPECT_EQ(page->status.toStdString(), dir.path.string());

    QTest::mouseClick(wnd->viewport(), Qt::LeftButton, {}, cellOf("b.txt"));
    EXPECT_EQ(wnd->SelectedPath(), path("b.txt"));
    EXPECT_EQ(page->status.toStdString(), path("b.txt"));
    EXPECT_EQ(log.dragged, std::vector<std::string>{path("b.txt")});
    EXPECT_EQ(wnd->ToolTipFor(1), "b.txt  File Size: 1023bytes");

    wnd->ClearSelection();
    EXPECT_TRUE(wnd->SelectedPath().empty());
    EXPECT_FALSE(wnd->SelectedRect().isValid());
    EXPECT_EQ(page->status.toStdString(), dir.path.string());
}

TEST_F(ContentsWnd, LaysCellsOutByTheCellPitch) {
    for (int i = 0; i < 25; ++i)
        touchFile(dir.path / ("f" + std::to_string(100 + i) + ".txt"));
    show();
    const int width = wnd->viewport()->width();
    const int height = wnd->viewport()->height();
    // 48-pixel cells: columns every 63 pixels from x = 5, rows of 88 pixels.
    EXPECT_EQ(wnd->Columns(), std::max(1, (width - 5 + 62) / 63 - 1));
    EXPECT_EQ(wnd->VisibleRows(), (height + 87) / 88);
    EXPECT_EQ(wnd->TotalRows(), (25 + wnd->Columns() - 1) / wnd->Columns());
    const auto rects = wnd->CellRects();
    ASSERT_GE(rects.size(), 2u);
    EXPECT_EQ(rects[0], QRect(10, 10, 48, 48));
    EXPECT_EQ(rects[1], QRect(73, 10, 48, 48));

    wnd->resize(4, 300);
    EXPECT_EQ(wnd->Columns(), 1);
}

TEST_F(ContentsWnd, ScrollingStopsWithTheLastRowAtTheTop) {
    for (int i = 0; i < 40; ++i)
        touchFile(dir.path / ("f" + std::to_string(100 + i) + ".txt"));
    show();
    QScrollBar* bar = wnd->verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(wnd->FirstRow(), wnd->TotalRows() - 1);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(wnd->FirstRow(), 0);
    // The first visible cell shows the entry of the first visible row.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    wnd->SelectAt(wnd->CellRects().front().center());
    EXPECT_EQ(wnd->SelectedPath(), path(wnd->Names()[size_t(wnd->Columns())]));
}

TEST_F(ContentsWnd, CachesLargePicturesReducedButReportsTheirFullSize) {
    writePicture(dir.path / "big.png", 640, 480);
    writePicture(dir.path / "mid.png", 300, 200);
    touchFile(dir.path / "broken.gif", 10);
    show(0);
    ASSERT_EQ(wnd->Names(), (std::vector<std::string>{"big.png", "broken.gif", "mid.png"}));
    const QImage* big = loaded(0);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), QSize(128, 96));
    EXPECT_TRUE(wnd->ToolTipFor(0).startsWith("big.png  Image Size: 640x480, File Size:"));
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(wnd->Thumbnail(2)->size(), QSize(300, 200));

    EXPECT_EQ(loaded(1), nullptr);
    EXPECT_TRUE(wnd->IsThumbnailMissing("BROKEN.gif"));
    EXPECT_EQ(wnd->ToolTipFor(1), "broken.gif  (Cannot open the image) File Size: 10bytes");
    wnd->grab(); // painting an unreadable image draws its stand-in
}

TEST_F(ContentsWnd, SizeAndNameCommandsAnnounceTheSharedSettingOnce) {
    LayoutWindow main;
    touchFile(dir.path / "a.txt");
    show();
    wnd->OnCommand(ID_CONTENTS_SIZE_128);
    EXPECT_EQ(wnd->CellSize(), 128);
    EXPECT_EQ(ThePreferences().gallery_size, 5);
    wnd->OnCommand(ID_CONTENTS_SHOW_NAMES);
    EXPECT_FALSE(wnd->ShowNames());
    EXPECT_EQ(ThePreferences().gallery_show_name, 0);
    EXPECT_EQ(main.senders, (std::vector<const QWidget*>{wnd, wnd}));

    wnd->SyncDisplaySettings(wnd); // its own change comes back: nothing to do
    ThePreferences().gallery_size = 0;
    ThePreferences().gallery_show_name = 1;
    wnd->SyncDisplaySettings(nullptr);
    EXPECT_EQ(wnd->CellSize(), 32);
    EXPECT_TRUE(wnd->ShowNames());
    EXPECT_EQ(main.senders.size(), 2u);
}

TEST_F(ContentsWnd, ShowStatusTogglesThePagesStatusLine) {
    wnd->OnCommand(ID_CONTENTS_SHOW_STATUS);
    EXPECT_TRUE(wnd->ShowsStatus());
    EXPECT_EQ(page->layouts, 1);
    EXPECT_EQ(ThePreferences().gallery_show_status, 1);
}

TEST_F(ContentsWnd, PlaysOnlyLowerCaseWaveFilesAndGraysStopForOthers) {
    touchFile(dir.path / "song.wav");
    touchFile(dir.path / "song.WAV");
    show();
    QMenu lower;
    EXPECT_TRUE(menuAt("song.wav", lower).at(ID_CONTENTS_STOP)->isEnabled());
    wnd->OnCommand(ID_CONTENTS_PLAY);
    QMenu upper;
    EXPECT_FALSE(menuAt("song.WAV", upper).at(ID_CONTENTS_STOP)->isEnabled());
    wnd->OnCommand(ID_CONTENTS_PLAY);
    EXPECT_EQ(log.sounds, std::vector<std::string>{path("song.wav")});
    EXPECT_EQ(log.opened, std::vector<std::string>{path("song.WAV")});
    wnd->OnCommand(ID_CONTENTS_STOP);
    EXPECT_EQ(log.sounds.back(), "");
}

TEST_F(ContentsWnd, MenusFollowTheEntryUnderThePointer) {
    writePicture(dir.path / "anim.gif", 4, 4);
    writePicture(dir.path / "pic.png", 4, 4);
    touchFile(dir.path / "bad.png");
    touchFile(dir.path / "s&s.mid");
    touchFile(dir.path / "run.js");
    touchFile(dir.path / "notes.txt");
    fs::create_directory(dir.path / "App");
    for (const char* name : {"App.htm", "App.class", "App.gif"})
        touchFile(dir.path / "App" / name);
    show(6);
    for (const char* name : {"anim.gif", "pic.png", "bad.png"})
        loaded(size_t(std::find(wnd->Names().begin(), wnd->Names().end(), name) -
                      wnd->Names().begin()));

    const struct {
        const char* name;
        int menu;
        bool rename;
    } cases[] = {
        {"pic.png", kMenuImage, true},   {"bad.png", kMenuNoCell, false},
        {"s&s.mid", kMenuSound, true},   {"run.js", kMenuScript, true},
        {"notes.txt", kMenuOther, true}, {"App", kMenuApplet, false},
    };
    for (const auto& c : cases) {
        QMenu menu;
        const QPoint point = cellOf(c.name);
        wnd->SelectAt(point);
        EXPECT_EQ(wnd->ContextMenuFor(point, menu), c.menu) << c.name;
        const auto items = commands(menu);
        EXPECT_EQ(items.count(ID_CONTENTS_RENAME), c.rename ? 1u : 0u) << c.name;
        EXPECT_EQ(items.count(ID_CONTENTS_REFRESH), 1u) << c.name;
    }
    QMenu sound;
    EXPECT_EQ(menuAt("s&s.mid", sound).at(ID_CONTENTS_RENAME)->text(), "&Rename s&&s.mid");

    QMenu gif, png, none;
    EXPECT_TRUE(menuAt("anim.gif", gif).at(ID_CONTENTS_OPEN_ANIMATOR)->isEnabled());
    const auto png_items = menuAt("pic.png", png);
    EXPECT_FALSE(png_items.at(ID_CONTENTS_OPEN_ANIMATOR)->isEnabled());
    EXPECT_TRUE(png_items.at(ID_CONTENTS_SIZE_32 + 1)->isChecked());
    EXPECT_TRUE(png_items.at(ID_CONTENTS_SHOW_NAMES)->isChecked());
    EXPECT_FALSE(png_items.at(ID_CONTENTS_SHOW_STATUS)->isChecked());
    EXPECT_EQ(wnd->ContextMenuFor(QPoint(2, 2), none), kMenuNoCell);
}

// A file another program adds or removes shows after the menu's Refresh or F5.
TEST_F(ContentsWnd, RefreshAndF5ListTheFolderAgain) {
    touchFile(dir.path / "a.txt");
    show(6);
    touchFile(dir.path / "b.txt");
    EXPECT_EQ(wnd->Names(), std::vector<std::string>{"a.txt"});
    QMenu menu;
    const auto items = menuAt("a.txt", menu);
    ASSERT_EQ(items.count(ID_CONTENTS_REFRESH), 1u);
    EXPECT_TRUE(items.at(ID_CONTENTS_REFRESH)->text().endsWith("\tF5"));
    wnd->OnCommand(ID_CONTENTS_REFRESH);
    EXPECT_EQ(wnd->Names(), (std::vector<std::string>{"a.txt", "b.txt"}));

    fs::remove(dir.path / "a.txt");
    QTest::keyClick(wnd, Qt::Key_F5);
    EXPECT_EQ(wnd->Names(), std::vector<std::string>{"b.txt"});
}

TEST_F(ContentsWnd, StartsTheAnimatorWithThePathAsOneArgument) {
    fs::create_directory(dir.path / "with blanks");
    writePicture(dir.path / "with blanks" / "my anim.gif", 4, 4);
    wnd->ShowFolder((dir.path / "with blanks").string(), 1000, 0, 0);
    wnd->SelectAt(wnd->CellRects().front().center());
    wnd->OnCommand(ID_CONTENTS_OPEN_ANIMATOR);
    ASSERT_EQ(log.started.size(), 1u);
    EXPECT_TRUE(log.started[0][0].ends_with("/bin/Animator"));
    EXPECT_EQ(log.started[0][1], (dir.path / "with blanks" / "my anim.gif").string());
    EXPECT_TRUE(wnd->SelectedPath().empty()); // every command ends the selection
}

TEST_F(ContentsWnd, DoubleClickOpensFilesButLeavesScriptsAndAppletsToTheirCommands) {
    touchFile(dir.path / "doc.txt");
    touchFile(dir.path / "run.js");
    show();
    QTest::mouseDClick(wnd->viewport(), Qt::LeftButton, {}, cellOf("doc.txt"));
    QTest::mouseDClick(wnd->viewport(), Qt::LeftButton, {}, cellOf("run.js"));
    // The script goes to its text-editor command, which hands it to the desktop too.
    EXPECT_EQ(log.opened, (std::vector<std::string>{path("doc.txt"), path("run.js")}));
}

TEST_F(ContentsWnd, DoubleClickOpensPicturesAndDocumentsInTheProgramAndReportsNoHandler) {
    writePicture(dir.path / "photo.png", 8, 8);
    touchFile(dir.path / "card.mif");
    touchFile(dir.path / "notes.odt");
    show();
    for (const char* name : {"photo.png", "card.mif", "notes.odt"})
        QTest::mouseDClick(wnd->viewport(), Qt::LeftButton, {}, cellOf(name));
    EXPECT_EQ(log.in_program, (std::vector<std::string>{path("photo.png"), path("card.mif")}));
    EXPECT_EQ(log.opened, std::vector<std::string>{path("notes.odt")});
    EXPECT_TRUE(log.stops.empty());

    log.handler_found = false; // a desktop with nothing set to open the file
    QTest::mouseDClick(wnd->viewport(), Qt::LeftButton, {}, cellOf("notes.odt"));
    ASSERT_EQ(log.stops.size(), 1u);
    EXPECT_TRUE(log.stops[0].startsWith("notes.odt cannot be opened"))
        << log.stops[0].toStdString();
}

// A picture that cannot be read is read once a visit: painting again (a tooltip, the
// pointer, a scroll) does not decode it again, which for a large or hostile file would hold
// the program for as long each time. Showing the folder again reads it afresh.
TEST_F(ContentsWnd, APictureThatCannotBeReadIsTriedOnceAVisit) {
    touchFile(dir.path / "later.png", 10);
    show(0);
    wnd->grab();
    EXPECT_EQ(loaded(0), nullptr);
    writePicture(dir.path / "later.png", 40, 30);
    wnd->grab();
    EXPECT_EQ(wnd->Thumbnail(0), nullptr);
    EXPECT_FALSE(wnd->IsThumbnailPending(0));
    EXPECT_TRUE(wnd->IsThumbnailMissing("later.png"));
    show(0);
    ASSERT_NE(loaded(0), nullptr);
    EXPECT_EQ(wnd->Thumbnail(0)->size(), QSize(40, 30));
    EXPECT_FALSE(wnd->IsThumbnailMissing("later.png"));
}

// The window never waits for a picture: while one is read (held by the test), the paint
// returns with an empty square in the cell and no image size in its tooltip, and a click on
// another cell selects it. The picture is drawn when it comes.
TEST_F(ContentsWnd, PaintingNeverWaitsForAPicture) {
    writePicture(dir.path / "photo.png", 640, 480);
    touchFile(dir.path / "notes.txt", 5);
    useGate();
    show();
    const size_t photo = 1; // after notes.txt
    const QPoint centre = cellOf("photo.png");
    const QImage pending = wnd->viewport()->grab().toImage();
    ASSERT_TRUE(waitFor([&] { return gate->Asked().size() == 1; }));
    EXPECT_EQ(gate->Waiting(), 1); // the paint came back while the read is held
    EXPECT_TRUE(wnd->IsThumbnailPending(photo));
    EXPECT_EQ(pending.pixelColor(centre), QColor(Qt::white)); // no warning icon
    EXPECT_EQ(wnd->ToolTipFor(photo), "photo.png " + QString::fromStdString(FileSizeText(
                                                         fs::file_size(dir.path / "photo.png"))));

    QTest::mouseClick(wnd->viewport(), Qt::LeftButton, {}, cellOf("notes.txt"));
    EXPECT_EQ(wnd->SelectedPath(), path("notes.txt"));
    EXPECT_EQ(gate->Waiting(), 1);

    gate->Open();
    ASSERT_TRUE(waitFor([&] { return !wnd->IsThumbnailPending(photo); }));
    ASSERT_TRUE(wnd->Thumbnail(photo));
    EXPECT_EQ(wnd->Thumbnail(photo)->size(), QSize(128, 96));
    EXPECT_TRUE(wnd->ToolTipFor(photo).startsWith("photo.png  Image Size: 640x480, File Size:"));
    EXPECT_EQ(wnd->viewport()->grab().toImage().pixelColor(centre), QColor(Qt::red));
    EXPECT_EQ(gate->Asked().size(), 1u);
}

// A picture asked for in one visit of a folder and read after the next visit began is
// never put into the new visit's cache, even where an entry of the same index waits for
// its own picture; the other folder shows while the first read is held.
TEST_F(ContentsWnd, APictureOfAnEarlierVisitNeverLandsInTheNext) {
    const TempDir other;
    writePicture(dir.path / "same.png", 40, 30);
    writePicture(other.path / "same.png", 20, 10);
    QThreadPool::globalInstance()->waitForDone(); // no read of an earlier test under way
    useGate();
    show(0);
    wnd->grab();
    ASSERT_TRUE(waitFor([&] { return gate->Waiting() == 1; }));
    wnd->ShowFolder(other.path.string(), 1000, 0, 0);
    EXPECT_EQ(wnd->Folder(), other.path.string());
    wnd->grab();
    ASSERT_TRUE(waitFor([&] { return gate->Waiting() == 2; }));
    ASSERT_TRUE(wnd->IsThumbnailPending(0));

    // The first read comes back while the second waits; whatever it sent is handled.
    gate->Open(path("same.png"));
    ASSERT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 1; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(wnd->IsThumbnailPending(0));

    gate->Open((other.path / "same.png").string());
    ASSERT_TRUE(waitFor([&] { return !wnd->IsThumbnailPending(0); }));
    ASSERT_TRUE(wnd->Thumbnail(0));
    EXPECT_EQ(wnd->Thumbnail(0)->size(), QSize(20, 10));
}

// The window's end waits for no read under way, and a read that comes back after it does
// no harm.
TEST_F(ContentsWnd, TheWindowsEndWaitsForNoRead) {
    writePicture(dir.path / "photo.png", 40, 30);
    useGate();
    show();
    wnd->grab();
    ASSERT_TRUE(waitFor([&] { return gate->Waiting() == 1; }));
    page.reset();
    EXPECT_EQ(gate->Waiting(), 1);
    gate->Open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(gate->Waiting(), 0);
}

// The real read of a cell's picture stops once nobody waits for it, so a dropped visit's
// large photo does not go on decoding.
TEST_F(ContentsWnd, AReadNobodyWaitsForStops) {
    for (const char* name : {"photo.png", "photo.jpg"}) {
        const QImage picture(640, 480, QImage::Format_RGB32);
        ASSERT_TRUE(picture.save(QString::fromStdString(path(name)))) << name;
        EXPECT_EQ(ContentsServices::ReadPicture(path(name), [] { return false; }).size(),
                  QSize(640, 480))
            << name;
        EXPECT_TRUE(ContentsServices::ReadPicture(path(name), [] { return true; }).isNull())
            << name;
    }
}

TEST_F(ContentsWnd, DeleteAsksAndRemovesOnlyWhatIsSelected) {
    touchFile(dir.path / "a.txt");
    touchFile(dir.path / "b.txt");
    fs::create_directory(dir.path / "App");
    for (const char* name : {"App.html", "App.jar"})
        touchFile(dir.path / "App" / name);
    show(6);

    log.answer = false;
    wnd->SelectAt(cellOf("a.txt"));
    wnd->OnCommand(ID_CONTENTS_DELETE);
    EXPECT_TRUE(fs::exists(dir.path / "a.txt"));
    ASSERT_EQ(log.questions.size(), 1u);
    EXPECT_EQ(log.questions[0],
              "Are you sure you want to delete this file?\n\na.txt\n\nIt cannot be undone.");

    log.answer = true;
    wnd->SelectAt(cellOf("a.txt"));
    wnd->OnCommand(ID_CONTENTS_DELETE);
    wnd->SelectAt(cellOf("App"));
    wnd->OnCommand(ID_CONTENTS_DELETE);
    EXPECT_FALSE(fs::exists(dir.path / "a.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "App"));
    EXPECT_EQ(wnd->Names(), std::vector<std::string>{"b.txt"});

    wnd->OnCommand(ID_CONTENTS_DELETE); // nothing selected: nothing asked
    EXPECT_EQ(log.questions.size(), 3u);
}

// The desktop's question comes before a file is deleted or overwritten for good: Enter
// answers No, which keeps the file.
TEST(ContentsServicesQuestion, EnterKeepsTheFile) {
    const ContentsServices services = ContentsServices::Desktop();
    QString default_button;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (box->defaultButton()) default_button = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(
        services.ask(nullptr, QStringLiteral("Are you sure you want to delete this file?")));
    EXPECT_EQ(default_button, QStringLiteral("&No"));
}

TEST_F(ContentsWnd, DropsCopyInOpenFoldersAndAskBeforeOverwriting) {
    TempDir other;
    touchFile(other.path / "new.txt", 3);
    touchFile(other.path / "same.txt", 7);
    touchFile(dir.path / "same.txt", 1);
    touchFile(dir.path / "here.txt", 2);
    // The overwritten file's other name sees the new bytes too.
    const auto link = other.path / "link to same.txt";
    fs::create_hard_link(dir.path / "same.txt", link);
    wnd->DropPaths({(other.path / "new.txt").string()}); // no folder shown yet
    EXPECT_FALSE(fs::exists("/new.txt"));
    show();

    wnd->DropPaths({path("here.txt"), other.path.string(), (other.path / "new.txt").string()});
    EXPECT_EQ(page->opened, std::vector<std::string>{other.path.string()});
    EXPECT_EQ(fs::file_size(dir.path / "new.txt"), 3u);
    EXPECT_TRUE(log.questions.empty());
    EXPECT_EQ(wnd->Names().size(), 3u);

    log.answer = false;
    wnd->DropPaths({(other.path / "same.txt").string()});
    EXPECT_EQ(fs::file_size(dir.path / "same.txt"), 1u);
    log.answer = true;
    wnd->DropPaths({(other.path / "same.txt").string()});
    EXPECT_EQ(fs::file_size(dir.path / "same.txt"), 7u);
    EXPECT_EQ(fs::file_size(link), 7u);
    ASSERT_EQ(log.questions.size(), 2u);
    EXPECT_EQ(log.questions[0], "same.txt : \n\nThis file already exists. Do you want to "
                                "overwrite it?");
    EXPECT_FALSE(fs::exists(dir.path / "same.txt.copying"));
}

TEST_F(ContentsWnd, ADropThatCannotBeCopiedSaysWhy) {
    TempDir other;
    touchFile(other.path / "full.txt", 5);
    touchFile(dir.path / "full.txt", 2);
    show();
    // A full disk: the file that was there stays as it was.
    platform::SetReplaceFileWriter([](int, std::span<const uint8_t>) { return ENOSPC; });
    log.answer = true;
    wnd->DropPaths({(other.path / "full.txt").string()});
    platform::SetReplaceFileWriter(nullptr);
    EXPECT_EQ(fs::file_size(dir.path / "full.txt"), 2u);
    // A file that went away between the drag and the drop.
    wnd->DropPaths({(other.path / "gone.txt").string()});
    EXPECT_FALSE(fs::exists(dir.path / "gone.txt"));
    ASSERT_EQ(log.stops.size(), 2u);
    EXPECT_TRUE(log.stops[0].startsWith("full.txt could not be copied into this folder:\n"))
        << log.stops[0].toStdString();
    EXPECT_TRUE(
        log.stops[0].contains(QString::fromStdString(std::system_category().message(ENOSPC))));
    EXPECT_TRUE(log.stops[1].startsWith("gone.txt could not be copied into this folder:\n"))
        << log.stops[1].toStdString();
}

TEST_F(ContentsWnd, RenameRunsTheDialogAndShowsTheFolderAgain) {
    touchFile(dir.path / "old.txt");
    show();
    wnd->SelectAt(cellOf("old.txt"));
    log.dialog = [](QDialog& dialog) {
        auto& rename = dynamic_cast<CComRenameDlg&>(dialog);
        EXPECT_EQ(rename.Name(), "old.txt");
        rename.ToField()->setText("new.txt");
        rename.OnOK();
        return dialog.result();
    };
    wnd->OnCommand(ID_CONTENTS_RENAME);
    EXPECT_EQ(wnd->Names(), std::vector<std::string>{"new.txt"});
}

TEST_F(ContentsWnd, CancelledColourDialogKeepsTheColourButTakesTheCustomColours) {
    log.dialog = [](QDialog&) {
        QColorDialog::setCustomColor(3, QColor(1, 2, 3));
        return int(QDialog::Rejected);
    };
    wnd->OnCommand(ID_CONTENTS_BACKGROUND);
    EXPECT_EQ(wnd->Background(), 0xFFFFFFu);
    log.dialog = [](QDialog& dialog) {
        dynamic_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    wnd->OnCommand(ID_CONTENTS_BACKGROUND);
    EXPECT_EQ(wnd->Background(), 0x302010u);
    page.reset(); // the list saves its settings when it goes
    EXPECT_EQ(ReadAppRegistryDword("Settings\\Contents Mgr", "Background", 0, false), 0x302010u);
    EXPECT_EQ(ReadAppRegistryDword("Settings\\Contents Mgr\\CustomColor", "Color3", 0, false),
              0x030201u);
}

TEST_F(ContentsWnd, OpensWithTheStoredSizeIndex) {
    ThePreferences().gallery_size = 5;
    CComContentsWnd big(nullptr, log.services());
    EXPECT_EQ(big.CellSize(), 128);
    ThePreferences().gallery_size = 9;
    CComContentsWnd odd(nullptr, log.services());
    EXPECT_EQ(odd.CellSize(), 80);
}
