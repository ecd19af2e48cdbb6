// Copy in one process and paste in another through a real X clipboard: each test starts an
// X server of its own (Xvfb) and two copies of this program on it, a writer that puts data
// on the clipboard and stays to serve it, and a reader that pastes it. The writer copies
// either two objects, as the Composer does, or a bare PNG picture, as a browser or another
// image program does.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

#include "composer/document/com_data_source.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/picture_file_bytes.h"
#include "support/busy_machine.h"

namespace {

constexpr const char* kRoleVariable = "QUOR_CLIPBOARD_CHILD";
constexpr const char* kDoneVariable = "QUOR_CLIPBOARD_DONE";

/// Runs the event loop until `done` holds or `ms` pass; the last answer of `done`.
bool wait_for(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

bool is_role(const char* role) {
    return qgetenv(kRoleVariable) == role;
}

/// Starts this program on the display to run the child test `test` as `role`.
QProcess* start_child(const char* role, const char* test, const QString& display,
                      const QString& done) {
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QUOR_TEST_PLATFORM", "xcb");
    env.insert(kRoleVariable, role);
    env.insert(kDoneVariable, done);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ClipboardChild.") + test});
    return child;
}

/// Runs the writer and the reader child tests on an X server of their own; both must pass.
void copy_and_paste_across_processes(const char* writer_test, const char* reader_test) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) GTEST_SKIP() << "needs Xvfb";
    const int number = 70 + int(::getpid() % 200);
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.start(xvfb, {display, "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    ASSERT_TRUE(server.waitForStarted(test_support::kBusyMachineWaitMs));
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    ASSERT_TRUE(wait_for([&] { return QFile::exists(socket); }, test_support::kBusyMachineWaitMs));

    const QString done = QStringLiteral("/tmp/quor-clipboard-done-%1").arg(::getpid());
    QFile::remove(done);
    std::unique_ptr<QProcess> writer(start_child("writer", writer_test, display, done));
    std::unique_ptr<QProcess> reader(start_child("reader", reader_test, display, done));
    EXPECT_TRUE(reader->waitForFinished(test_support::kBusyMachineWaitMs));
    EXPECT_EQ(reader->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader->exitCode(), 0);
    EXPECT_TRUE(writer->waitForFinished(test_support::kBusyMachineWaitMs));
    EXPECT_EQ(writer->exitCode(), 0);
    QFile::remove(done);
    server.terminate();
    server.waitForFinished(5000);
}

/// Serves the clipboard until the reader says it is done.
void serve_until_done() {
    const QString done = qEnvironmentVariable(kDoneVariable);
    EXPECT_TRUE(wait_for([&] { return QFile::exists(done); }, test_support::kBusyMachineWaitMs));
}

/// Waits until the clipboard offers `mime`; false when it does not in time.
bool clipboard_offers(const QString& mime) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return wait_for([&] { return clipboard->mimeData() && clipboard->mimeData()->hasFormat(mime); },
                    test_support::kBusyMachineWaitMs);
}

} // namespace

TEST(ClipboardChild, Writer) {
    if (!is_role("writer")) GTEST_SKIP() << "runs as the writer of the two-process test";
    CComposerDoc doc(8);
    doc.SetCanvasSize(100, 100);
    doc.OnNewDocument();
    doc.InsertObject(MakeObject<CComImage>(10, 10, 30, 20, 0xFF0000FF));
    doc.InsertObject(MakeObject<CComImage>(6, 4, 50, 40, 0xFFFF0000));
    doc.SelectObject(doc.GetObjectStack().GetHead());
    doc.ToggleSelection(doc.GetObjectStack().GetTail());
    ASSERT_NE(doc.CreateDataSource(true), nullptr);
    serve_until_done();
}

TEST(ClipboardChild, Reader) {
    if (!is_role("reader")) GTEST_SKIP() << "runs as the reader of the two-process test";
    ASSERT_TRUE(clipboard_offers(ComFormatMime(kObjectListFormat)));
    QClipboard* clipboard = QGuiApplication::clipboard();
    CComposerDoc doc(8);
    doc.SetCanvasSize(100, 100);
    doc.OnNewDocument();
    EXPECT_TRUE(CComposerDoc::CanPaste(clipboard->mimeData()));
    EXPECT_TRUE(doc.Paste(clipboard->mimeData(), nullptr));
    QFile(qEnvironmentVariable(kDoneVariable)).open(QIODevice::WriteOnly);
    ASSERT_EQ(doc.GetObjectStack().GetCount(), 2);
    const RECT bottom = BoundOf(*doc.GetObjectStack().GetTail());
    const RECT top = BoundOf(*doc.GetObjectStack().GetHead());
    EXPECT_EQ(bottom.left, 0);
    EXPECT_EQ(bottom.top, 0);
    EXPECT_EQ(top.left, 20);
    EXPECT_EQ(top.top, 20);
    EXPECT_EQ(doc.GetSelection().GetCount(), 2);
}

// Another program's copy of a picture: nothing but a PNG file under "image/png".
TEST(ClipboardChild, PngWriter) {
    if (!is_role("writer")) GTEST_SKIP() << "runs as the writer of the two-process test";
    const QByteArray png = PictureFileBytes(4, 3, QColor(0, 160, 80), "PNG");
    ASSERT_FALSE(png.isEmpty());
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data); // the clipboard owns it
    serve_until_done();
}

TEST(ClipboardChild, PngReader) {
    if (!is_role("reader")) GTEST_SKIP() << "runs as the reader of the two-process test";
    ASSERT_TRUE(clipboard_offers(QStringLiteral("image/png")));
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    CComposerDoc doc(8);
    doc.SetCanvasSize(100, 100);
    doc.OnNewDocument();
    EXPECT_TRUE(CComposerDoc::CanPaste(offered));
    const bool pasted = doc.Paste(offered, nullptr);
    QFile(qEnvironmentVariable(kDoneVariable)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(doc.GetObjectStack().GetCount(), 1);
    const CComDib* picture = doc.GetObjectStack().GetHead();
    EXPECT_EQ(BoundOf(*picture), (RECT{0, 0, 4, 3}));
    const dDirectImage* image = picture->GetImage(kSourceImage);
    EXPECT_EQ(image->pixels(0)[0] >> 24, 0u);
    EXPECT_EQ(image->pixels(2)[3], 0xFF00A050u);
    EXPECT_EQ(doc.GetSelection().GetCount(), 1);
}

TEST(ClipboardAcrossProcesses, CopyInOneProcessPasteInAnother) {
    copy_and_paste_across_processes("Writer", "Reader");
}

TEST(ClipboardAcrossProcesses, APictureCopiedInAnotherProgramPastesAsAPicture) {
    copy_and_paste_across_processes("PngWriter", "PngReader");
}
