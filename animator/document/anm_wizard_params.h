#pragma once
// What the animation wizard hands the document for one build: the image files in their
// order, how frames of different sizes are aligned, the repetition and the delay.

#include <functional>
#include <string>
#include <vector>

struct CAnmWizardParams {
    /// The files of the last build, in list order; the sheet replaces them when its list
    /// changed.
    std::vector<std::string> paths;
    /// 0..8, the cell of the placement grid in reading order.
    int placement = 0;
    bool loopForever = false;
    /// Times the animation plays when it does not loop for ever; 1..65535 is taken.
    int loopCount = 1;
    int delayMs = 0;
    /// Set when `paths` differ from those the document's frames were read from: the files
    /// are read again.
    bool listChanged = true;
    /// Told the index of each file once it is read; empty: nobody listens.
    std::function<void(int index)> progress;
};
