// make_gallery <folder>: draws the starter gallery into <folder> (the "Gallery" folder of
// a build or an installation).

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "composer/gallery_content/gallery_content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_gallery <gallery folder>\n", stderr);
        return 2;
    }
    // Logos render their text with Qt's fonts, which need an application but no screen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const std::string failed = WriteGallery(std::filesystem::absolute(argv[1]));
    if (failed.empty()) return 0;
    std::fprintf(stderr, "make_gallery: %s could not be written\n", failed.c_str());
    return 1;
}
