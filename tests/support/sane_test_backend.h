#pragma once
// Points SANE at a private configuration folder whose dll.conf names only the "test"
// backend, so scanning tests read SANE's virtual devices and never reach real hardware.
// SANE reads the folder's name once per process, so one folder serves the whole run.

#include <QTemporaryDir>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

/// Keeps SANE's "test" backend loaded for the rest of the process. SANE unloads its backends
/// when it closes, and the leak check at exit could then name no library for what the
/// backend's reader keeps; loaded, its leaks carry its name (scripts/lsan.supp).
inline void KeepSaneTestBackendLoaded() {
    void* sane_init = dlsym(RTLD_DEFAULT, "sane_init");
    Dl_info library{};
    if (!sane_init || !dladdr(sane_init, &library) || !library.dli_fname) return;
    const std::filesystem::path backend =
        std::filesystem::path(library.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
    dlopen(backend.c_str(), RTLD_LAZY | RTLD_NODELETE);
}

inline void UseSaneTestBackend() {
    static QTemporaryDir dir;
    static const bool written = [] {
        std::ofstream(dir.filePath("dll.conf").toStdString()) << "test\n";
        qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
        KeepSaneTestBackendLoaded();
        return true;
    }();
    (void)written;
}
