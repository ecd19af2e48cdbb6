#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "composer/gallery/gallery_item.h"
#include "composer/gallery/gallery_tab.h"
#include "support/settings_sandbox.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

std::vector<std::string> titles(const std::vector<CComGalleryItem>& items) {
    std::vector<std::string> out;
    for (const CComGalleryItem& item : items)
        out.push_back(item.GetTitle());
    return out;
}

} // namespace

TEST(GalleryScan, TakesTheMaskedFilesSortedByNameWithoutCase) {
    SettingsSandbox sandbox;
    const fs::path folder = sandbox.folder() / "Button";
    fs::create_directories(folder / "sub.png");
    for (const char* name : {"beta.PNG", "Alpha.gif", "gamma.bmp", "notes.txt", "delta.jpg"})
        touch(folder / name);
    touch(folder / (std::string(260, 'l') + ".png")); // a full path over 260 characters

    std::vector<CComGalleryItem> items;
    ScanGalleryFolder(items, folder.string(), 1, kGalleryPNG | kGalleryGIF);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Alpha", "beta"}));
    ScanGalleryFolder(items, folder.string(), 2, 0);
    ASSERT_EQ(items.size(), 7u); // two, then every file of the folder, the folder left out
    EXPECT_EQ(items[2].GetTitle(), "Alpha");
    EXPECT_EQ(items[6].GetTitle(), "notes");
    EXPECT_EQ(items[6].GetId(), 6);
    EXPECT_EQ(items[6].GetIndex(), 6);
    EXPECT_EQ(items[6].GetFolderIndex(), 4);
    EXPECT_EQ(items[6].GetGroup(), 2);

    ScanGalleryFolder(items, (sandbox.folder() / "missing").string(), 3, 0);
    EXPECT_EQ(items.size(), 7u);
    EXPECT_EQ(FindGalleryItem(items, "/elsewhere/BETA.bmp"), &items[1]);
    EXPECT_EQ(FindGalleryItem(items, "omega.png"), nullptr);
}

TEST(GalleryItem, AGroupFilterShowsItsGroupAndPicksItsCell) {
    CComGalleryItem item(2, 0, 0, 0, "/g/one.png");
    item.SetCells(QRect(0, 0, 10, 10), QRect(20, 0, 10, 10));
    EXPECT_TRUE(item.HitTest(QPoint(5, 5)));
    item.SetGroupFilter(2);
    EXPECT_FALSE(item.HitTest(QPoint(5, 5)));
    EXPECT_TRUE(item.HitTest(QPoint(25, 5)));
    item.SetGroupFilter(3);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_FALSE(item.HitTest(QPoint(25, 5)));
    item.SetGroupFilter(0);
    EXPECT_TRUE(item.IsVisible());
    EXPECT_TRUE(item.HitTest(QPoint(5, 5)));
}

TEST(GalleryTab, FivePagesInTheirOrderWithTheirToolTips) {
    CComGalleryTab tab;
    tab.InsertTabs();
    ASSERT_EQ(tab.count(), 5);
    const char* titles[] = {"Logo", "Button", "Frame", "Background", "Other"};
    const char* tips[] = {"Logo", "Button", "Photo Frame", "Background", "Other"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tab.tabText(i), titles[i]);
        EXPECT_EQ(tab.tabToolTip(i), tips[i]);
        EXPECT_NE(tab.GetView(i), nullptr);
    }
    EXPECT_EQ(tab.tabPosition(), QTabWidget::South);
}

TEST(GalleryView, ShowsTheItemsOfItsFoldersAndScansAgainOnRelayout) {
    SettingsSandbox sandbox;
    const fs::path grade = sandbox.folder() / "Grade", texture = sandbox.folder() / "Texture";
    fs::create_directories(grade);
    fs::create_directories(texture);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((texture / "brick.png").string())));
    touch(grade / "sunset.grd");

    CComGalleryView view({{grade.string(), 2}, {texture.string(), 3}});
    ASSERT_EQ(view.count(), 2);
    EXPECT_EQ(view.item(0)->text(), "sunset");
    EXPECT_EQ(view.item(1)->text(), "brick");
    EXPECT_TRUE(view.item(0)->icon().isNull()); // not a picture: a title only
    EXPECT_FALSE(view.item(1)->icon().isNull());
    EXPECT_EQ(view.Items()[1].GetGroup(), 3);

    touch(grade / "dawn.grd");
    view.Relayout();
    EXPECT_EQ(view.count(), 3);
    EXPECT_EQ(view.item(0)->text(), "dawn");
}
