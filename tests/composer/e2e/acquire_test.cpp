// File > Acquire from SANE's virtual test device.

#include <QFile>
#include <QStatusBar>

#include "composer_session.h"
#include "support/busy_machine.h"
#include "support/sane_test_backend.h"
#include "toolkit/twain/twain_source_dlg.h"

namespace {

using Acquire = ComposerSession;

TEST_F(Acquire, APictureScannedFromTheTestDeviceIsANewSelectedObjectInOneStep) {
    // This has to come before the command, which makes SANE read its configuration.
    UseSaneTestBackend();
    Answer([](QWidget& dialog) {
        auto* sources = dynamic_cast<CQarTwainSourceDlg*>(&dialog);
        ASSERT_NE(sources, nullptr) << dialog.metaObject()->className();
        // The whole title fits, and the devices show by maker and model.
        EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
        QComboBox* devices = sources->GetComboBox();
        const int test = devices->findData("test:0");
        // Returning alone would leave the modal dialog open, since the session does not answer the
        // same dialog twice; it is rejected first.
        if (test < 0) {
            ADD_FAILURE() << "no device test:0";
            sources->reject();
            return;
        }
        EXPECT_EQ(devices->itemText(test), "Noname frontend-tester (test:0)");
        devices->setCurrentIndex(test);
        Press("Open Image")(dialog);
    });
    Choose(ID_PASTE_TWAIN);
    // The picture may arrive after Choose has returned, so events keep running until the object is
    // there or the time is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc()->GetObjectStack().GetCount() == 1; },
                                test_support::kBusyMachineWaitMs));
    const ObjectLook scanned = LookOf(doc()->GetObjectStack().GetHead());
    EXPECT_GT(scanned.w, 0);
    EXPECT_GT(scanned.h, 0);
    EXPECT_EQ(doc()->GetSelection().GetHead(), doc()->GetObjectStack().GetHead());
    // The scan is the only step in the history, so the single undo below must empty the stack.
    EXPECT_EQ(history().GetPosition(), 1);
    EXPECT_TRUE(frame()->GetStatusText().isEmpty());
    Choose(ID_EDIT_UNDO);
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());
}

TEST_F(Acquire, WithNoScannerItSaysSoInsteadOfAnEmptyList) {
    UseSaneTestBackend();
    // SANE reads its list of backends when it starts for this window: none, for once.
    const QString backends = QString::fromUtf8(qgetenv("SANE_CONFIG_DIR")) + "/dll.conf";
    // A failed open returns from this lambda only; the test itself goes on.
    const auto list_backends = [&](const char* names) {
        QFile conf(backends);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(names);
    };
    list_backends("");
    AnswerMessage();
    Choose(ID_PASTE_TWAIN);
    // The list is put back before the assertion below, which can leave the test early; a later
    // test that reads this file would otherwise find no backend.
    list_backends("test\n");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("No scanner or camera was found"))
        << messages[0].toStdString();
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());
}

} // namespace
