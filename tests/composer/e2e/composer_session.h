#pragma once
// The Composer as a user meets it: the real application object with its main window, bars,
// menus and file dialogs, started on the offscreen platform with the settings in a sandbox.
// Tests drive it only through what a user can reach: menu and toolbar actions by command
// id, the mouse on the canvas at picture points, keys, and the modal dialogs the program
// opens, answered through their own widgets by scripted answers.
//
// Every modal dialog that opens while a test runs is answered: by the next scripted answer
// when there is one, else it is recorded as unexpected and closed, so that a fault that
// opens a message box fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "composer/canvas/composer_view.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/effect_palette/com_effect_button.h"
#include "composer/effect_palette/com_effect_palette_bar.h"
#include "composer/effect_palette/com_effect_view.h"
#include "composer/effects/effect_table.h"
#include "composer/res/command_ids.h"
#include "composer/shell/composer_app.h"
#include "composer/shell/main_frame.h"
#include "platform/commands/command_actions.h"
#include "platform/settings/application_title.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

/// How a scripted answer handles the modal dialog it is given.
using DialogAnswer = std::function<void(QWidget& dialog)>;

/// The button of a dialog whose text, without its mnemonic, is `text`; null when none.
inline QAbstractButton* FindButton(QWidget& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text().remove('&') == text && button->isVisible()) return button;
    return nullptr;
}

/// Presses the button named `text` as a user would; a missing button fails the test and
/// closes the dialog, so that the test goes on to its own failure.
inline DialogAnswer Press(const QString& text) {
    return [text](QWidget& dialog) {
        QAbstractButton* button = FindButton(dialog, text);
        if (!button) {
            ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in "
                          << dialog.metaObject()->className();
            if (auto* box = qobject_cast<QDialog*>(&dialog)) box->reject();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

/// Answers a file dialog: picks the file type whose filter text starts with `type` (when
/// given), types `name` and presses the dialog's accept button.
inline DialogAnswer ChooseFile(const std::filesystem::path& name, const QString& type = {}) {
    return [name, type](QWidget& widget) {
        auto* dialog = qobject_cast<QFileDialog*>(&widget);
        if (!dialog) {
            ADD_FAILURE() << "a file dialog was expected, not " << widget.metaObject()->className();
            if (auto* other = qobject_cast<QDialog*>(&widget)) other->reject();
            return;
        }
        if (!type.isEmpty()) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            const int index = types ? types->findText(type, Qt::MatchStartsWith) : -1;
            EXPECT_GE(index, 0) << "no file type " << type.toStdString();
            if (index >= 0) {
                // What a user's pick in the list sends.
                types->setCurrentIndex(index);
                emit types->activated(index);
                emit types->textActivated(types->itemText(index));
            }
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!edit || !buttons) {
            ADD_FAILURE() << "the file dialog has no name field or buttons";
            dialog->reject();
            return;
        }
        edit->setText(QString::fromStdString(name.string()));
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "the file dialog has no accept button";
        dialog->reject();
    };
}

class ComposerSession : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetApplicationTitle("Glyphon Designer");
        u_local_machine_registry::retry_pause = std::chrono::milliseconds(0);
        watcher_.setInterval(10);
        QObject::connect(&watcher_, &QTimer::timeout, [this] { answer_modal(); });
        watcher_.start();
        ASSERT_TRUE(app.InitInstance({"Composer"}));
    }
    void TearDown() override {
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were not used";
        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(" | ").toStdString();
        watcher_.stop();
    }

    CMainFrame* frame() const { return app.GetMainFrame(); }
    CComposerDoc* doc() const { return app.GetDocument(); }
    CComposerView* view() const { return app.GetView(); }
    CQarUndoManager& history() const { return doc()->GetUndoManager(); }
    std::filesystem::path file(const char* name) const { return sandbox.folder() / name; }

    /// The next modal dialog gets `answer`.
    void Answer(DialogAnswer answer) { answers_.push_back(std::move(answer)); }
    /// The next modal dialog is a message box: its text is kept in `messages` and the
    /// button named `button` pressed.
    void AnswerMessage(const QString& button = QStringLiteral("OK")) {
        Answer([this, button](QWidget& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages << box->text();
            Press(button)(dialog);
        });
    }

    /// The menu action bound to a command id (a toolbar's when no menu has it).
    QAction* Action(uint32_t id) const {
        QAction* found = nullptr;
        std::function<void(const QMenu*)> search = [&](const QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (found) return;
                if (action->menu())
                    search(action->menu());
                else if (platform::CommandIdOf(action) == id)
                    found = action;
            }
        };
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu()) search(top->menu());
        if (found) return found;
        for (QAction* action : frame()->findChildren<QAction*>())
            if (platform::CommandIdOf(action) == id) return action;
        return nullptr;
    }
    /// Whether the command's action is enabled after an update pass (as when its menu
    /// opens, and as every bar's buttons are updated while the program waits for input).
    bool Enabled(uint32_t id) {
        frame()->Actions().update_all();
        Idle();
        QAction* action = Action(id);
        return action && action->isEnabled();
    }
    /// Chooses the command as a user would: it must be enabled.
    void Choose(uint32_t id) {
        QAction* action = Action(id);
        ASSERT_NE(action, nullptr) << "no action for command " << id;
        ASSERT_TRUE(Enabled(id)) << "command " << id << " (" << action->text().toStdString()
                                 << ") is disabled";
        action->trigger();
        settle();
    }

    CComEffectPaletteBar* EffectPalette() const {
        return dynamic_cast<CComEffectPaletteBar*>(
            frame()->GetBar(FrameBar::EffectPalette)->widget());
    }
    /// Shows the page of an effect on the Effect Palette with a click on its tab; the
    /// effect's button, null when there is none.
    CComEffectButton* ShowEffect(int32_t id) {
        CComEffectPaletteBar* palette = EffectPalette();
        const EffectInfo* info = FindEffectInfo(id);
        if (!palette || !info) return nullptr;
        QTabBar* tabs = palette->GetTabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(info->page).center());
        return palette->GetView()->FindButton(id);
    }
    /// Picks an effect on the palette: its page's tab, then its button.
    void PickEffect(int32_t id) {
        CComEffectButton* button = ShowEffect(id);
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EffectPalette()->OnUpdateControls(); // what the idle pass does
    }

    /// The viewport point that shows canvas point (x, y).
    QPoint CanvasPoint(int x, int y) const {
        dPoint at(x, y);
        view()->DocToClientPoint(at);
        return QPoint(at.x, at.y);
    }
    /// A left click on the canvas at picture point (x, y).
    void ClickCanvas(int x, int y, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, CanvasPoint(x, y));
        settle();
    }
    /// Presses the left button at the first point, moves through the others and releases
    /// at the last one.
    void DragCanvas(const std::vector<QPoint>& points) {
        QWidget* target = view()->viewport();
        const QPoint first = CanvasPoint(points.front().x(), points.front().y());
        QTest::mousePress(target, Qt::LeftButton, {}, first);
        QPoint at = first;
        for (size_t i = 1; i < points.size(); ++i) {
            at = CanvasPoint(points[i].x(), points[i].y());
            QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        settle();
    }

    /// Lets the program wait for input once: its idle pass updates every bar's buttons.
    static void Idle() {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    /// Lets queued work (repaints, posted messages, idle updates) run.
    static void settle() { QCoreApplication::processEvents(); }

    /// Writes a w x h picture whose pixels all differ from their neighbours, so that any
    /// effect changes it. `format` is a Qt image format name ("PNG", "JPG").
    static void WritePicture(const std::filesystem::path& path, int w, int h,
                             const char* format = "PNG") {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5) & 255, (x * y) & 255));
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), format));
    }
    /// The shown pixels of an object, row after row.
    static std::vector<uint32_t> Pixels(const CComDib* image) {
        std::vector<uint32_t> all;
        const dDirectImage* shown = image ? image->GetImage(kShownImage) : nullptr;
        if (!shown) return all;
        for (int y = 0; y < shown->height(); ++y)
            all.insert(all.end(), shown->pixels(y), shown->pixels(y) + shown->width());
        return all;
    }
    /// What a user sees of an object: its kind, place, size and shown pixels.
    struct ObjectLook {
        std::string kind;
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint32_t> pixels;
        bool operator==(const ObjectLook&) const = default;
        friend void PrintTo(const ObjectLook& look, std::ostream* out) {
            *out << look.kind << " " << look.w << "x" << look.h << " at " << look.x << "," << look.y
                 << " (" << look.pixels.size() << " pixels)";
        }
    };
    static ObjectLook LookOf(const CComDib* object) {
        const dPoint at = object->GetPosition();
        const dSize size = object->GetSize();
        return {
            object->GetRuntimeClass()->m_lpszClassName, at.x, at.y, size.w, size.h, Pixels(object)};
    }
    /// The looks of the document's objects from the top of the stack down.
    std::vector<ObjectLook> Objects() const {
        std::vector<ObjectLook> looks;
        for (const CComDib* object : doc()->GetObjectStack())
            looks.push_back(LookOf(object));
        return looks;
    }
    /// The picture at the top of the stack; null when the top is not a picture.
    CComImage* TopPicture() const {
        const CComObList& stack = doc()->GetObjectStack();
        return stack.IsEmpty() ? nullptr : dynamic_cast<CComImage*>(stack.GetHead());
    }
    /// Writes a w x h picture, opens it and selects it with a click, as a user starts most
    /// work on a photo; the picture, null when any step failed.
    CComImage* OpenPicture(int w, int h, const char* name = "photo.png") {
        WritePicture(file(name), w, h);
        Open(file(name));
        ClickCanvas(w / 2, h / 2);
        CComImage* picture = TopPicture();
        EXPECT_NE(picture, nullptr);
        EXPECT_EQ(doc()->GetSelectedImage(), picture);
        return doc()->GetSelectedImage() == picture ? picture : nullptr;
    }
    /// File > Open through the real file dialog.
    void Open(const std::filesystem::path& path) {
        Answer(ChooseFile(path));
        Choose(ID_FILE_OPEN);
    }

    SettingsSandbox sandbox;
    CComposerApp app;
    /// The texts of the message boxes answered by `AnswerMessage`.
    QStringList messages;
    /// What opened without a scripted answer.
    QStringList unexpected;

  private:
    void answer_modal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled_) return;
        // A dialog whose answer opened another one is in front again once that one closes
        // (a wizard after its file dialog): while its answer runs, it is not new.
        for (const QPointer<QWidget>& answering : answering_)
            if (answering == modal) return;
        handled_ = modal;
        if (!answers_.empty()) {
            // Answered outside the watcher's own tick: a timer never fires inside its own
            // handler, and an answer may open the next dialog (Finish opens a file dialog).
            QTimer::singleShot(0, modal, [this, modal, answer = std::move(answers_.front())] {
                answering_.emplace_back(modal);
                answer(*modal);
                answering_.pop_back();
            });
            answers_.pop_front();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        unexpected << QString::fromLatin1(modal->metaObject()->className()) + ": " +
                          (box ? box->text() : modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer watcher_;
    std::deque<DialogAnswer> answers_;
    QPointer<QWidget> handled_;
    std::vector<QPointer<QWidget>> answering_; ///< dialogs whose answers run, innermost last
};
