// make_samples <folder>: writes the samples below the sample folder: the still pictures into
// the folder itself, where the Composer's contents manager first shows "Sample Materials",
// and the animations that the Animator's start-up dialog offers into image/anim; on the
// offscreen platform (the text of a sample needs fonts, not a display).
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/sample_content/sample_animations.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_samples <folder>\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder = argv[1];
    std::vector<std::string> failed = WriteSamplePictures(folder);
    for (const std::string& name : WriteSampleAnimations(folder / "image" / "anim"))
        failed.push_back("image/anim/" + name);
    for (const std::string& name : failed)
        std::fprintf(stderr, "make_samples: %s could not be written\n", name.c_str());
    return failed.empty() ? 0 : 1;
}
