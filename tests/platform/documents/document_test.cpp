/*
 * Checks how a CDocument tells its views of changes and what its file commands do to the file and
 * to the document in memory when they succeed, are refused or fail. The view tests use bare
 * documents. The others write real files in a temporary folder, with the text passing through
 * TextDocument::Serialize in both directions. The fixture's callbacks play the user: a test sets
 * the answers before it runs a command and then reads the questions and failures recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/documents/document.h"
#include "support/temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

/// A document of one text; loading the text "bad" fails as an unreadable part would.
class TextDocument : public CDocument {
  public:
    // Storing "bad" or "huge" succeeds, which is how the tests make a file that fails to load. On
    // loading, the member is assigned before the exception is thrown, so an empty text after a
    // failed open shows that the contents were cleared.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            if (failStore) throw CArchiveException(CArchiveException::genericException);
            ar.WriteString(text);
            return;
        }
        text = ar.ReadString();
        if (text == "bad") throw CArchiveException(CArchiveException::badIndex);
        if (text == "huge") throw std::bad_alloc();
    }
    // The count lets a test tell contents that were never discarded from contents that merely look
    // the same.
    void DeleteContents() override {
        text.clear();
        ++deletes;
    }
    std::string text;
    bool failStore = false;
    int deletes = 0;
};

/// Records every hint it is told.
class RecordingView : public CView {
  public:
    void OnUpdate(CView* sender, intptr_t hint, CObject* object) override {
        seen.emplace_back(sender, hint, object);
    }
    std::vector<std::tuple<CView*, intptr_t, CObject*>> seen;
};

// Gives the raw bytes, and an empty string when the file cannot be opened.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DocumentTest : public testing::Test {
  protected:
    TempDir scratch;
    // Must stay below scratch: members are initialised in the order they are declared, and this
    // one is made from the path of scratch.
    fs::path dir = scratch.path;

    void SetUp() override {
        // The callbacks capture the fixture and read answer and savePath when they are called, so
        // a test can change either between two commands.
        doc.SetPrompts(
            {[this](const std::string& title) {
                 asked.push_back(title);
                 return answer;
             },
             [this](const std::string&) { return savePath; },
             [this](DocumentFailure failure, const fs::path& path, const std::string& detail) {
                 failures.emplace_back(failure, path);
                 details.push_back(detail);
                 // A failure reported without an explanation fails whichever test caused it.
                 EXPECT_FALSE(detail.empty());
             }});
    }

    TextDocument doc;
    SaveAnswer answer = SaveAnswer::yes;
    // Empty stands for a user who chose no path.
    std::optional<fs::path> savePath;
    std::vector<std::string> asked;
    std::vector<std::pair<DocumentFailure, fs::path>> failures;
    std::vector<std::string> details;
};

TEST(DocumentViews, UpdateReachesEveryViewButTheSenderInOrder) {
    CDocument doc;
    RecordingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    CObject* object = &doc;
    // The sender is skipped, so this hint reaches b alone; the null sender of the next call leaves
    // nobody out. Hence one record in a and two in b.
    doc.UpdateAllViews(&a, 6, object);
    doc.UpdateAllViews(nullptr, 1);
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], std::make_tuple(static_cast<CView*>(nullptr), intptr_t(1),
                                         static_cast<CObject*>(nullptr)));
    ASSERT_EQ(b.seen.size(), 2u);
    EXPECT_EQ(b.seen[0], std::make_tuple(static_cast<CView*>(&a), intptr_t(6), object));
    EXPECT_EQ(a.GetDocument(), &doc);
}

TEST(DocumentViews, ViewsAndDocumentsLetGoOfEachOther) {
    RecordingView outliving;
    {
        CDocument doc;
        doc.AddView(&outliving);
        {
            RecordingView shortLived;
            doc.AddView(&shortLived);
            EXPECT_EQ(doc.GetViews().size(), 2u);
        }
        // The destructor of shortLived took it off the list while the document lived on.
        EXPECT_EQ(doc.GetViews(), std::vector<CView*>{&outliving});
        CDocument other;
        other.AddView(&outliving); // moves it
        EXPECT_TRUE(doc.GetViews().empty());
        EXPECT_EQ(outliving.GetDocument(), &other);
    }
    // Here the document went first, and the view must not keep a pointer to it.
    EXPECT_EQ(outliving.GetDocument(), nullptr);
}

TEST_F(DocumentTest, SavesAndOpensThroughSerialize) {
    const fs::path path = dir / "a.txt";
    doc.text = "hello";
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.FileSaveAs(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "a.txt");

    TextDocument other;
    // A second document does the opening, so the text can only have come from the file.
    ASSERT_TRUE(other.FileOpen(path));
    EXPECT_EQ(other.text, "hello");
    EXPECT_EQ(other.GetPathName(), path);
    EXPECT_FALSE(other.IsModified());
    // Nothing but the document is left in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(DocumentTest, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    const fs::path path = dir / "a.txt";
    doc.text = "first";
    ASSERT_TRUE(doc.FileSaveAs(path));
    const std::string before = file_text(path);

    doc.text = "second";
    doc.SetModifiedFlag();
    // Serialize now throws while storing, after the save has begun.
    doc.failStore = true;
    EXPECT_FALSE(doc.FileSave());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(file_text(path), before);

    doc.failStore = false;
    // Storing works again, so this failure comes from the folder that does not exist. The document
    // must keep its earlier path.
    EXPECT_FALSE(doc.FileSaveAs(dir / "missing folder" / "b.txt"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], std::make_pair(DocumentFailure::save, path));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(DocumentTest, SavesKeepTheModeWriteThroughLinksAndRefuseReadOnlyFiles) {
    auto mode_of = [](const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The mask drops the file type bits, so the result compares directly with a mode such as
        // 0600.
        return st.st_mode & 07777;
    };
    const fs::path path = dir / "private.txt";
    doc.text = "first";
    ASSERT_TRUE(doc.FileSaveAs(path));
    ::chmod(path.c_str(), 0600);
    // Since a save renames a temporary file into place, the mode has to be carried over to the new
    // file.
    doc.text = "second";
    ASSERT_TRUE(doc.FileSave());
    EXPECT_EQ(mode_of(path), 0600u);

    const fs::path link = dir / "link.txt";
    fs::create_symlink(path.filename(), link);
    doc.text = "through the link";
    ASSERT_TRUE(doc.FileSaveAs(link));
    // A rename onto the link's own path would have put a regular file here and left private.txt
    // with the old text.
    EXPECT_TRUE(fs::is_symlink(link));
    TextDocument other;
    ASSERT_TRUE(other.FileOpen(path));
    EXPECT_EQ(other.text, "through the link");

    // Refused by its mode bits even when the tests run as root.
    ::chmod(path.c_str(), 0444);
    const std::string before = file_text(path);
    doc.text = "third";
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.FileSaveAs(path));
    EXPECT_EQ(file_text(path), before);
    EXPECT_EQ(mode_of(path), 0444u);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0], "the file or its folder is read-only");
    // The two entries are private.txt and link.txt; the refused save left no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(DocumentTest, RunningOutOfMemorySaysSo) {
    const fs::path path = dir / "huge.txt";
    doc.text = "huge";
    ASSERT_TRUE(doc.FileSaveAs(path));
    EXPECT_FALSE(doc.FileOpen(path));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0], "there is not enough memory");
}

TEST_F(DocumentTest, OpenThatFailsWhileLoadingLeavesANewDocument) {
    const fs::path bad = dir / "bad.txt";
    doc.text = "bad";
    ASSERT_TRUE(doc.FileSaveAs(bad));
    // Differs from the text in the file, so the check below can tell old contents from cleared
    // ones.
    doc.text = "kept";

    EXPECT_FALSE(doc.FileOpen(bad));
    EXPECT_EQ(doc.text, "");
    EXPECT_EQ(doc.GetPathName(), fs::path());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], std::make_pair(DocumentFailure::open, bad));
}

TEST_F(DocumentTest, OpenOfAnUnreadableFileLeavesTheDocumentAsItWas) {
    const fs::path path = dir / "a.txt";
    doc.text = "kept";
    ASSERT_TRUE(doc.FileSaveAs(path));
    // Earlier commands may already have cleared the contents, so only a change from this count
    // matters.
    const int deletes = doc.deletes;
    // Neither a missing file nor a folder gets as far as loading, so unlike a failure inside
    // Serialize these leave text and path alone.
    for (const fs::path& unreadable : {dir / "missing.txt", dir}) {
        EXPECT_FALSE(doc.FileOpen(unreadable));
        EXPECT_EQ(doc.text, "kept");
        EXPECT_EQ(doc.deletes, deletes);
        EXPECT_EQ(doc.GetPathName(), path);
    }
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(DocumentTest, SaveModifiedAsksOnlyWhenModifiedAndFollowsTheAnswer) {
    EXPECT_TRUE(doc.FileClose());
    EXPECT_TRUE(asked.empty());

    doc.text = "x";
    doc.SetModifiedFlag();
    answer = SaveAnswer::cancel;
    EXPECT_FALSE(doc.FileNew());
    EXPECT_EQ(doc.text, "x");

    answer = SaveAnswer::no;
    EXPECT_TRUE(doc.FileClose());
    EXPECT_EQ(doc.text, "");
    // Cancelling kept the modified flag, so the second command asked again.
    EXPECT_EQ(asked, (std::vector<std::string>{"Untitled", "Untitled"}));
}

TEST_F(DocumentTest, SavingAnUntitledDocumentAsksForAPath) {
    doc.text = "x";
    doc.SetModifiedFlag();
    answer = SaveAnswer::yes;
    EXPECT_FALSE(doc.FileClose()); // no path chosen: not saved, not closed
    EXPECT_EQ(doc.text, "x");

    savePath = dir / "chosen.txt";
    EXPECT_TRUE(doc.FileClose());
    // The stored string has one byte ahead of its text, which the comparison skips.
    EXPECT_EQ(file_text(*savePath).substr(1), "x");
}

} // namespace
