#pragma once
// One GUI application on the offscreen platform for the fuzz targets whose readers draw
// (text needs it). It is made at the first input and never destroyed: Qt's own exit
// handlers would run after it.

#include <QGuiApplication>

inline void EnsureOffscreenApplication() {
    static QGuiApplication* app = nullptr;
    if (app) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}
