// make_samples <folder>: writes the sample animations that the Animator's start-up dialog
// offers, on the offscreen platform (the text of a sample needs fonts, not a display).
#include <QGuiApplication>

#include <cstdio>

#include "animator/sample_content/sample_animations.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_samples <folder>\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<std::string> failed = WriteSampleAnimations(argv[1]);
    for (const std::string& name : failed)
        std::fprintf(stderr, "make_samples: %s could not be written\n", name.c_str());
    return failed.empty() ? 0 : 1;
}
