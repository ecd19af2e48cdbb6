#pragma once
// Points SANE at a private configuration folder whose dll.conf names only the "test"
// backend, so scanning tests read SANE's virtual devices and never reach real hardware.
// SANE reads the folder's name once per process, so one folder serves the whole run.

#include <QTemporaryDir>

#include <fstream>

inline void UseSaneTestBackend() {
    static QTemporaryDir dir;
    static const bool written = [] {
        std::ofstream(dir.filePath("dll.conf").toStdString()) << "test\n";
        qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
        return true;
    }();
    (void)written;
}
