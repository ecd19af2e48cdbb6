/*
 * Runs scanning sessions from start to end against the SANE test devices. RecordingSession
 * overrides the session's hooks and stores the states, errors and images they deliver. The tests
 * start an acquisition, let the queued event run through processEvents or call ProcessMessage
 * themselves, and then compare the records. The client tests put functions in place of the message
 * box and the source chooser, and one holds the device search to see that the window stays alive.
 * Tests that look for devices call UseSaneTestBackend before they create a session.
 */
#include "toolkit/twain/twain_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstdlib>
#include <cstring>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "formats/bmp/packed_bitmap.h"
#include "support/held_sane_search.h"
#include "support/sane_test_backend.h"

namespace {

/// A session that records its hooks and keeps the images.
class RecordingSession : public CQarTwainSession {
  public:
    // The images belong to the session from OnImage on and are released here, so a test must not
    // use them after it.
    ~RecordingSession() override {
        for (dImage* image : images)
            dDestroyImage(image);
    }
    std::vector<int> states;
    std::vector<int> errors;
    std::vector<dImage*> images;
    // The answer of CanEnableSource: false makes the acquisition fail after the source has been
    // opened.
    bool enable = true;
    // The value for the scan source option; null leaves the device's setting alone. Only the
    // pointer is kept, so the text has to outlive the acquisition.
    const char* paper_source = nullptr;

  protected:
    // Runs when the source is open but not yet enabled, so there is a handle to set options on
    // before the scan starts.
    bool CanEnableSource() override {
        // The test device's default resolution gives a single pixel: scan at 50 dpi.
        set_option(SANE_NAME_SCAN_RESOLUTION, nullptr, 50);
        if (paper_source) set_option(SANE_NAME_SCAN_SOURCE, paper_source, 0);
        return enable;
    }
    void OnImage(HGLOBAL dib) override {
        // The hook owns the block: it is read into an image first and freed afterwards.
        images.push_back(dCreateImage(dib));
        dWin::GlobalFree(dib);
    }
    void OnStateChanged(int state) override { states.push_back(state); }
    void OnError(int code) override { errors.push_back(code); }

  private:
    /// Sets a string option to `text`, or a number option to `number`.
    void set_option(const char* name, const char* text, int number) {
        auto handle = static_cast<SANE_Handle>(GetSourceHandle());
        // In SANE option 0 holds the number of options, so the search starts at 1.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
            // The descriptor is null past the last option, so an unknown name ends the loop as a
            // failure. The assertion leaves only this function; the test itself goes on.
            ASSERT_NE(option, nullptr) << name;
            // The name can be null, and strcmp must not be given that.
            if (!option->name || std::strcmp(option->name, name) != 0) continue;
            // SANE expects a buffer of the option's full size; the zero fill ends a shorter text.
            std::string value(size_t(option->size), '\0');
            if (text) {
                // Overwrites in place and keeps the buffer's length. The text must be shorter than
                // the option's size for a NUL to remain.
                value.replace(0, std::strlen(text), text);
            } else {
                // A fixed-point option counts in 1/65536, so 50 is passed as 3276800; an integer
                // option takes 50 as it is.
                const SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(number) : number;
                std::memcpy(value.data(), &word, sizeof word);
            }
            ASSERT_EQ(sane_control_option(handle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr),
                      SANE_STATUS_GOOD);
            return;
        }
    }
};

} // namespace

TEST(TwainSession, AcquiresOneFrameFromTheTestDeviceAndClosesTheSource) {
    UseSaneTestBackend();
    RecordingSession session;
    ASSERT_TRUE(session.IsTwainAvailable());
    ASSERT_TRUE(session.Acquire());
    // Acquire returns with the source enabled and no image delivered; the frame comes with the
    // event processed below.
    EXPECT_EQ(session.GetState(), 5);
    EXPECT_EQ(session.GetUserInterface().ShowUI, 1);
    EXPECT_EQ(session.GetUserInterface().ModalUI, 0);
    QCoreApplication::processEvents(); // the source reports its frame ready
    // Fatal, as the lines below index the list.
    ASSERT_EQ(session.images.size(), 1u);
    ASSERT_NE(session.images[0], nullptr);
    EXPECT_GT(session.images[0]->width(), 10);
    EXPECT_GT(session.images[0]->height(), 10);
    EXPECT_TRUE(session.errors.empty());
    // The close request brings the session back to an open manager.
    EXPECT_EQ(session.GetState(), 3);
    // The way up opens the manager (3) and the source (4), enables it (5) and transfers (6, 7). On
    // the way down 6 is not reported: 7 goes straight to 5.
    const std::vector<int> expected = {2, 3, 4, 5, 6, 7, 5, 4, 3};
    EXPECT_EQ(session.states, expected);
}

TEST(TwainSession, DeliversEveryPageOfAFeederInOneTransfer) {
    UseSaneTestBackend();
    RecordingSession session;
    session.paper_source = "Automatic Document Feeder";
    ASSERT_TRUE(session.Acquire());
    // Called directly, without the event loop, to show that a single call fetches all the pages.
    EXPECT_TRUE(session.ProcessMessage());
    EXPECT_EQ(session.images.size(), 10u); // the test device's feeder holds ten pages
    EXPECT_EQ(session.GetState(), 3);
    EXPECT_FALSE(session.ProcessMessage()); // the queued event finds the source closed
}

TEST(TwainSession, FailedAcquisitionsReportAndReturnToTheirStartState) {
    UseSaneTestBackend();
    // Acquire has to undo just what it opened itself: a manager that was open before the call
    // stays open after the failure.
    for (const bool manager_open : {false, true}) {
        RecordingSession session;
        session.enable = false; // the source is declined once open
        if (manager_open) {
            ASSERT_TRUE(session.OpenSourceManager());
        }
        const int start = session.GetState();
        EXPECT_FALSE(session.Acquire());
        // Exactly one report is expected, so a failure told twice would fail here.
        EXPECT_EQ(session.errors, std::vector<int>{kTwainSourceFailed});
        EXPECT_EQ(session.GetState(), start);
    }
}

TEST(TwainSession, ListsSourcesAndOpensOnlyAListedName) {
    UseSaneTestBackend();
    RecordingSession session;
    std::string name;
    std::vector<std::string> names;
    for (bool more = session.GetFirstSourceName(nullptr, &name); more;
         more = session.GetNextSourceName(&name))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"test:0", "test:1"}));
    // Both the end of the list and an error would stop the loop above; the return code tells them
    // apart.
    EXPECT_EQ(session.GetLastReturnCode(), TWRC_ENDOFLIST);

    std::string default_name;
    EXPECT_TRUE(session.GetDefaultSourceName(nullptr, &default_name));
    EXPECT_EQ(default_name, "test:0");
    // Asking for names has opened the manager and left it open, with no source opened.
    EXPECT_EQ(session.GetState(), 3);

    // A name gone from the list opens nothing and starts nothing.
    std::vector<std::string> offered;
    session.SetSourceChooser([&](const std::vector<std::string>& list, const std::string&,
                                 QWidget*) -> std::optional<std::string> {
        offered = list;
        return std::string("test:9");
    });
    session.SelectSourceAndAcquire();
    EXPECT_EQ(offered, names);
    EXPECT_EQ(session.GetState(), 3);
    EXPECT_TRUE(session.images.empty());

    session.SetSourceChooser([](const std::vector<std::string>&, const std::string&,
                                QWidget*) -> std::optional<std::string> { return "test:1"; });
    session.SelectSourceAndAcquire();
    EXPECT_EQ(session.GetSourceName(), "test:1");
    // The chosen source is only enabled at this point; its image arrives with the events processed
    // next.
    EXPECT_EQ(session.GetState(), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(session.images.size(), 1u);
}

TEST(TwainSession, DropToStateUnwindsAnOpenSource) {
    UseSaneTestBackend();
    RecordingSession session;
    ASSERT_TRUE(session.OpenSourceManager());
    ASSERT_TRUE(session.OpenDefaultSource());
    ASSERT_TRUE(session.EnableSource());
    // One call goes from the enabled source down to state 1, closing source and manager on the
    // way.
    EXPECT_TRUE(session.DropToState(1));
    EXPECT_EQ(session.GetState(), 1);
    // Runs whatever event enabling the source left in the queue; with the session unwound it must
    // deliver no image.
    QCoreApplication::processEvents();
    EXPECT_TRUE(session.images.empty());
}

namespace {

/// A client whose failures are heard by the test.
class ReportingClient : public CQarTwainClient {
  public:
    using CQarTwainClient::CQarTwainClient;
    using CQarTwainClient::OnError;
};

TEST(TwainClient, TellsEachFailureInTheProgramsWords) {
    QWidget frame;
    ReportingClient client(frame, {"manager", "source", "enable", "none", "other"});
    QStringList shown;
    client.SetMessageBox([&](const QString& text) { shown << text; });
    // 99 has no message of its own and gets the last one, as kTwainScanFailed does.
    const int codes[] = {kTwainManagerFailed, kTwainSourceFailed, kTwainEnableFailed,
                         kTwainNoSource,      kTwainScanFailed,   99};
    for (int code : codes)
        client.OnError(code);
    EXPECT_EQ(shown, QStringList({"manager", "source", "enable", "none", "other", "other"}));
}

TEST(TwainClient, TheWindowRunsWhileItLooksForScannersAndCancelChoosesNoSource) {
    UseSaneTestBackend();
    QWidget frame;
    ReportingClient client(frame, {"manager", "source", "enable", "none", "other"});
    QStringList shown;
    // Collects the texts, so no real box opens and waits for a click.
    client.SetMessageBox([&](const QString& text) { shown << text; });
    std::vector<std::string> offered;
    client.SetSourceChooser([&](const std::vector<std::string>& names, const std::string&,
                                QWidget*) -> std::optional<std::string> {
        offered = names;
        return std::nullopt;
    });
    // The window's timers run while the search waits, and they find the dialog and cancel.
    bool ran_during_search = false;
    QStringList dialog_texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Latched: one tick during the held search is enough, and later ticks cannot set it back
        // to false.
        ran_during_search = ran_during_search || HeldSaneSearch::Waiting();
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog opens, or after it has closed, find nothing to do.
        if (!dialog) return;
        // The texts are taken before the click closes the dialog. A dialog that stayed open would
        // add its label again on the next tick and fail the comparison below.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            dialog_texts << label->text();
        // Qt marks a button's shortcut key with &, which is removed before the comparison.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().remove('&') == "Cancel") button->click();
    });
    poll.start(10);
    // Held before Acquire starts the search and released after it returns, so the search cannot
    // finish first and only the cancel can end the wait.
    HeldSaneSearch::Hold();
    client.Acquire(&frame);
    HeldSaneSearch::Release();
    // A poll left running would also cancel the dialog of the second Acquire.
    poll.stop();
    EXPECT_TRUE(ran_during_search);
    EXPECT_EQ(dialog_texts, QStringList{"Looking for scanners..."});
    // The chooser was never reached, or it would have stored the list it was given.
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(shown.isEmpty()); // cancelled is no source chosen, not "none found"
    EXPECT_EQ(client.GetState(), 3);

    // The next search waits for the one given up on and lists afresh.
    client.Acquire(&frame);
    EXPECT_EQ(offered, (std::vector<std::string>{"test:0", "test:1"}));
    // This time the chooser ran and returned no name, which is not reported as a failure either.
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
