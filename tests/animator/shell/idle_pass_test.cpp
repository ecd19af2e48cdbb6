// The Animator's idle pass, with an animation open, shows states it keeps in memory: it looks
// at no file and throws no exception, however often it runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "animator/document/anm_doc.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_startup_dialog.h"
#include "animator/views/view_fixtures.h"
#include "platform/commands/command_actions.h"
#include "platform/idle/idle_updates.h"
#include "support/libc_interposition.h"
#include "support/settings_sandbox.h"
#include "support/temp_dir.h"

namespace {

std::atomic<bool> idle_pass_watching{false};
std::atomic<int> idle_pass_file_calls{0};
std::atomic<int> idle_pass_throws{0};

} // namespace

#if QUOR_INTERPOSE_LIBC
namespace {

template <class Function> Function idle_pass_real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void idle_pass_file_call() {
    if (idle_pass_watching) ++idle_pass_file_calls;
}

} // namespace

// Every way the program looks at a file by name, counted while a test watches.
extern "C" int stat(const char* path, struct stat* st) noexcept {
    static auto real = idle_pass_real<int (*)(const char*, struct stat*)>("stat");
    idle_pass_file_call();
    return real(path, st);
}

extern "C" int lstat(const char* path, struct stat* st) noexcept {
    static auto real = idle_pass_real<int (*)(const char*, struct stat*)>("lstat");
    idle_pass_file_call();
    return real(path, st);
}

extern "C" int statx(int folder, const char* path, int flags, unsigned mask,
                     struct statx* st) noexcept {
    static auto real =
        idle_pass_real<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
    idle_pass_file_call();
    return real(folder, path, flags, mask, st);
}

extern "C" int access(const char* path, int mode) noexcept {
    static auto real = idle_pass_real<int (*)(const char*, int)>("access");
    idle_pass_file_call();
    return real(path, mode);
}

extern "C" int open(const char* path, int flags, ...) {
    static auto real = idle_pass_real<int (*)(const char*, int, ...)>("open");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    idle_pass_file_call();
    return real(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    static auto real = idle_pass_real<int (*)(int, const char*, int, ...)>("openat");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    idle_pass_file_call();
    return real(folder, path, flags, mode);
}

// Every exception the program's own code throws, counted while a test watches (the type is
// a `std::type_info*`, declared as the compiler declares the function itself).
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    static auto real = idle_pass_real<void (*)(void*, void*, void (*)(void*))>("__cxa_throw");
    if (idle_pass_watching) ++idle_pass_throws;
    real(object, type, destroy);
    __builtin_unreachable();
}
#endif

TEST(AnimatorIdlePass, LooksAtNoFileAndThrowsNothing) {
    if (!QUOR_INTERPOSE_LIBC) GTEST_SKIP() << "the sanitizer runtime owns these functions";
    // No machine settings file, as on most machines: reading a machine setting fails.
    SettingsSandbox settings;
    TempDir folder;
    CAnmDoc source;
    anm_view_test::MakeThreeFrames(source);
    const std::string path = folder.file("three.gif");
    ASSERT_TRUE(source.FileSaveAs(path));

    CAnmApp app;
    AnmAppPrompts prompts;
    prompts.message = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    app.SetPrompts(prompts);
    ASSERT_TRUE(app.InitInstance({"Animator", QString::fromStdString(path)}));
    ASSERT_NE(app.GetActive().doc, nullptr);
    platform::RunIdleUpdate();

    idle_pass_watching = true;
    for (int pass = 0; pass < 20; ++pass)
        platform::RunIdleUpdate();
    idle_pass_watching = false;
    EXPECT_EQ(idle_pass_file_calls, 0);
    EXPECT_EQ(idle_pass_throws, 0);

    // Open Sample File still shows whether the installation has its samples.
    QAction* open_sample = nullptr;
    for (QAction* action : app.GetMainFrame()->menuBar()->actions().front()->menu()->actions())
        if (platform::CommandIdOf(action) == ID_ANM_OPEN_SAMPLE) open_sample = action;
    ASSERT_NE(open_sample, nullptr);
    EXPECT_EQ(open_sample->isEnabled(), SampleFolderExists());
}
