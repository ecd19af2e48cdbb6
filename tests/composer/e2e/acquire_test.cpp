// File > Acquire from SANE's virtual test device.

#include "composer_session.h"
#include "support/sane_test_backend.h"
#include "toolkit/twain/twain_source_dlg.h"

namespace {

using Acquire = ComposerSession;

TEST_F(Acquire, APictureScannedFromTheTestDeviceIsANewSelectedObjectInOneStep) {
    UseSaneTestBackend();
    Answer([](QWidget& dialog) {
        auto* sources = dynamic_cast<CQarTwainSourceDlg*>(&dialog);
        ASSERT_NE(sources, nullptr) << dialog.metaObject()->className();
        QComboBox* devices = sources->GetComboBox();
        const int test = devices->findText("test:0");
        ASSERT_GE(test, 0);
        devices->setCurrentIndex(test);
        Press("Open Image")(dialog);
    });
    Choose(ID_PASTE_TWAIN);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc()->GetObjectStack().GetCount() == 1; }, 5000));
    const ObjectLook scanned = LookOf(doc()->GetObjectStack().GetHead());
    EXPECT_GT(scanned.w, 0);
    EXPECT_GT(scanned.h, 0);
    EXPECT_EQ(doc()->GetSelection().GetHead(), doc()->GetObjectStack().GetHead());
    EXPECT_EQ(history().GetPosition(), 1);
    Choose(ID_EDIT_UNDO);
    EXPECT_TRUE(doc()->GetObjectStack().IsEmpty());
}

} // namespace
