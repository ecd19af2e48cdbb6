#include <gtest/gtest.h>

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "composer/contents/com_original_size_dlg.h"
#include "composer/contents/com_rename_dlg.h"
#include "contents_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(ContentsRenameDlg, RefusesEmptyForeignAndTakenNames) {
    TempDir dir;
    touchFile(dir.path / "a.txt");
    touchFile(dir.path / "taken.txt");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Specify a file name."},
        {"x/y", "Cannot change the file name to the specified one."},
        {"c:d", "Cannot change the file name to the specified one."},
        {"back\\slash", "Cannot change the file name to the specified one."},
        {"..", "Cannot change the file name to the specified one."},
        {"taken.txt", "Cannot change the file name to the specified one."},
    };
    for (const auto& c : cases) {
        CComRenameDlg dialog(dir.path.string(), (dir.path / "a.txt").string());
        std::vector<QString> stops;
        dialog.SetStopMessage([&](QWidget*, const QString& text) { stops.push_back(text); });
        dialog.ToField()->setText(c.name);
        dialog.OnOK();
        EXPECT_EQ(stops, std::vector<QString>{c.message}) << c.name;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
    }
    EXPECT_TRUE(fs::exists(dir.path / "a.txt"));
    EXPECT_EQ(fs::file_size(dir.path / "taken.txt"), 1u);
}

TEST(ContentsRenameDlg, RenamesWithinTheFolder) {
    TempDir dir;
    touchFile(dir.path / "a.txt");
    CComRenameDlg dialog(dir.path.string(), (dir.path / "a.txt").string());
    EXPECT_EQ(dialog.ToField()->text(), "a.txt");
    dialog.ToField()->setText("b é.txt");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(dir.path / "b é.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "a.txt"));
}

TEST(ContentsOriginalSizeDlg, SizesItselfToTheImage) {
    TempDir dir;
    writePicture(dir.path / "p.png", 100, 80);
    CComOriginalSizeDlg dialog((dir.path / "p.png").string());
    EXPECT_EQ(dialog.size(), QSize(150, 180));
    EXPECT_EQ(dialog.Frame()->geometry().size(), QSize(106, 86));
    EXPECT_EQ(dialog.Frame()->x(), 22);
    EXPECT_EQ(dialog.OkButton()->y(), 115);
    EXPECT_EQ(CComOriginalSizeDlg::FullSizeImage().size(), QSize(100, 80));

    writePicture(dir.path / "wide.png", 400, 20);
    CComOriginalSizeDlg wide((dir.path / "wide.png").string());
    EXPECT_EQ(wide.size(), QSize(430, 120));
    EXPECT_EQ(wide.Frame()->x(), 12);

    CComOriginalSizeDlg unreadable((dir.path / "missing.png").string());
    EXPECT_EQ(unreadable.size(), QSize(150, 100));
    wide.grab();
}
