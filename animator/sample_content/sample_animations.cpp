/*
 * Draws the samples with QPainter as 160 x 120 pictures and writes them as PNG files through
 * QImage or as animations through a CAnmDoc. An animation's writer sets up the document's screen
 * first, because its frames are made against that screen, then gathers the frames in a vector and
 * gives them to `save`, which inserts them and writes the file. A frame that could not be made
 * travels as a null entry and is noticed there. The two public functions each pass a table of
 * names and writers to `write_samples`, which runs them in turn and collects the names of those
 * that returned false.
 */
#include "animator/sample_content/sample_animations.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/generate_transition.h"
#include "animator/transitions/transition_frames.h"
#include "core/model/image.h"

namespace {

// Pictures and screen share this one size, so a frame covers the screen exactly.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
/// Transition codes of the kind table.
constexpr int kBlend = 1;
constexpr int kWipeLeftToRight = 20;

// Gives a null pointer when no image could be made; callers check for it.
dDirectImagePtr to_image(const QImage& picture) {
    // In this format a pixel is one 32-bit value with alpha in the top byte, so a row can be read
    // as uint32_t and copied as it is.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    dDirectImagePtr image = MakeFilledImage(argb.width(), argb.height(), 0xFF000000u);
    if (!image) return image;
    // Each row is looked up on both sides, so padding at the end of a row in either image does no
    // harm.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + argb.width(), image->pixels(y));
    }
    return image;
}

/// A w x h screen of an endless animation, a white background and its own palettes.
void set_screen(CAnmDoc& doc) {
    AttributeFrame* screen = doc.GetAttributeFrame();
    // Entry 0 is black and entry 1 white; the background index below refers to entry 1, so the two
    // must change together.
    dColormap map(2);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 255, 255, 255, 255);
    screen->SetColormap(map);
    screen->SetGlobalPalette(true);
    screen->SetBackgroundIndex(1);
    screen->SetAutoSize(false);
    screen->SetWidth(kWidth);
    screen->SetHeight(kHeight);
    screen->SetInfinite(true);
}

/// A frame of the whole screen showing `picture`, shown for `delay` hundredths.
std::unique_ptr<ImageFrame> frame_of(CAnmDoc& doc, const QImage& picture, int delay) {
    const dDirectImagePtr image = to_image(picture);
    std::unique_ptr<ImageFrame> frame =
        image ? MakeTransitionFrame(*doc.GetAttributeFrame(), image.get(), TransitionOptions{})
              : nullptr;
    // A missing frame is passed on as null instead of being reported here.
    if (frame) frame->SetDelay(delay);
    return frame;
}

// Returns false at the first null frame, before anything is inserted or written, so a sample is
// never saved with a picture missing.
bool save(CAnmDoc& doc, std::vector<std::unique_ptr<ImageFrame>>& frames,
          const std::filesystem::path& path) {
    std::vector<AnmFrame*> raw;
    for (auto& frame : frames) {
        if (!frame) return false;
        frame->SetOwner(doc.GetAttributeFrame());
        raw.push_back(frame.release());
    }
    doc.InsertFrames(raw, nullptr, false);
    return doc.FileSaveAs(path);
}

// Draws the ball at time `t`, from 0 (on the ground at the left) through 0.5 (highest) to 1 (on
// the ground at the right).
QImage ball_picture(double t) {
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    picture.fill(QColor(235, 242, 250));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(0, kHeight - 16, kWidth, 16, QColor(120, 170, 90));
    // One bounce per loop: the height follows a parabola, the ball squashes on the ground.
    const double height = 4 * t * (1 - t);
    // The ground's top edge is at 104 and the ball's radius is 14, so the centre is at 90 when the
    // height is 0 and at 20 when it is 1.
    const double y = kHeight - 16 - 14 - height * 70;
    // With the 14 frames of `write_ball` only the first and last are squashed: the second has t =
    // 1/13 and already a height of about 0.28.
    const double squash = height < 0.08 ? 0.75 : 1.0;
    const double x = 30 + 100 * t;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    // The shadow shrinks as the ball rises, from a half-width of 16.8 on the ground to 8.4 at the
    // top.
    painter.drawEllipse(QPointF(x, kHeight - 14), 14 * (1.2 - height * 0.6), 4);
    // The gradient's centre lies up and left of the ball's, which puts the highlight there.
    QRadialGradient shine(QPointF(x - 5, y - 5), 18);
    shine.setColorAt(0, QColor(255, 210, 200));
    shine.setColorAt(1, QColor(210, 40, 40));
    painter.setBrush(shine);
    // The squashed ball is wider and flatter, 18.7 by 10.5, and its centre drops by 3.5, so its
    // lowest point stays on the ground at 104.
    painter.drawEllipse(QPointF(x, y + 14 * (1 - squash)), 14 / squash, 14 * squash);
    return picture;
}

// Day and night share the same hills and differ in colours and in the place of the sun or moon, so
// a transition between them keeps the scene in place.
QImage landscape(bool night) {
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, night ? QColor(10, 20, 60) : QColor(80, 150, 230));
    sky.setColorAt(1, night ? QColor(60, 50, 110) : QColor(240, 220, 170));
    // The picture's pixels are uninitialised until here, so the sky has to come first and cover
    // all of it.
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(night ? QColor(240, 240, 210) : QColor(255, 230, 90));
    painter.drawEllipse(QPointF(night ? 40 : 120, 34), 16, 16);
    if (night) {
        // A second disc in the colour of the upper sky, moved right and up, covers part of the
        // moon and leaves a crescent.
        painter.setBrush(QColor(10, 20, 60));
        painter.drawEllipse(QPointF(47, 29), 14, 14);
    }
    painter.setBrush(night ? QColor(20, 50, 40) : QColor(70, 150, 70));
    // Both hills reach below the picture's lower edge (80 + 90 is 170, against a height of 120),
    // so only their tops show.
    painter.drawEllipse(QRectF(-40, 80, 150, 90));
    painter.setBrush(night ? QColor(15, 40, 35) : QColor(50, 120, 60));
    painter.drawEllipse(QRectF(60, 90, 150, 80));
    return picture;
}

QImage title_card(const QString& text, const QColor& paper, const QColor& ink) {
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    picture.fill(paper);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text the same whatever resolution the platform reports.
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return picture;
}

/// The transition `kind` in `count` frames from `start` to `end`, lasting a second.
bool add_transition(CAnmDoc& doc, std::vector<std::unique_ptr<ImageFrame>>& frames,
                    const QImage& start, const QImage& end, int kind, int count) {
    // The request holds plain pointers, so these two must live until the transition has been
    // generated.
    const dDirectImagePtr from = to_image(start);
    const dDirectImagePtr to = to_image(end);
    TransitionRequest request;
    request.attribute = doc.GetAttributeFrame();
    request.start = from.get();
    request.end = to.get();
    request.kind = kind;
    request.frames = count;
    request.seconds = 1;
    TransitionFrames made;
    // The null checks come first, so the generator is not called without both pictures. Its text
    // callback does nothing, and on failure `frames` is left as it was.
    if (!from || !to || !GenerateTransition(made, request, [](const std::string&) {})) return false;
    for (auto& frame : made)
        frames.push_back(std::move(frame));
    return true;
}

bool write_ball(const std::filesystem::path& path) {
    CAnmDoc doc;
    set_screen(doc);
    std::vector<std::unique_ptr<ImageFrame>> frames;
    constexpr int kFrames = 14;
    // Dividing by 13 instead of 14 makes the last frame reach t = 1, so the ball lands. A loop
    // lasts 14 x 6 = 84 hundredths.
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(frame_of(doc, ball_picture(double(i) / (kFrames - 1)), 6));
    return save(doc, frames, path);
}

/// One transition of a sample: its kind and its number of frames.
struct Step {
    int kind;
    int frames;
};

/// Two pictures, each shown for `delay` hundredths, joined by `there` from the first to
/// the second and by `back` from the second to the first, so the loop runs on smoothly.
bool write_pair(const std::filesystem::path& path, const QImage& first, const QImage& second,
                int delay, Step there, Step back) {
    CAnmDoc doc;
    set_screen(doc);
    std::vector<std::unique_ptr<ImageFrame>> frames;
    // The order of the calls is the order of play: first picture, way there, second picture, way
    // back. A transition that fails ends the sample before a file is written.
    frames.push_back(frame_of(doc, first, delay));
    if (!add_transition(doc, frames, first, second, there.kind, there.frames)) return false;
    frames.push_back(frame_of(doc, second, delay));
    if (!add_transition(doc, frames, second, first, back.kind, back.frames)) return false;
    return save(doc, frames, path);
}

// Blends from day to night and wipes back; with 1.5 seconds for each picture and one for each
// transition, a loop takes about five seconds.
bool write_day_and_night(const std::filesystem::path& path) {
    return write_pair(path, landscape(false), landscape(true), 150, {kBlend, 8},
                      {kWipeLeftToRight, 8});
}

// Used for the still picture and for the animation's first picture, so both look alike.
QImage welcome_card() {
    return title_card(QStringLiteral("Welcome"), QColor(250, 240, 200), QColor(170, 60, 30));
}

bool write_welcome(const std::filesystem::path& path) {
    return write_pair(
        path, welcome_card(),
        title_card(QStringLiteral("to the Animator"), QColor(40, 90, 150), QColor(255, 255, 255)),
        120, {kWipeLeftToRight, 10}, {kBlend, 6});
}

bool save_picture(const QImage& picture, const std::filesystem::path& path) {
    // The format is named outright, so the file's extension does not decide it.
    return picture.save(QString::fromStdString(path.string()), "PNG");
}

bool write_day(const std::filesystem::path& path) {
    return save_picture(landscape(false), path);
}

bool write_night(const std::filesystem::path& path) {
    return save_picture(landscape(true), path);
}

bool write_welcome_card(const std::filesystem::path& path) {
    return save_picture(welcome_card(), path);
}

/// One sample file: its name and what writes it.
struct Sample {
    // Joined to the folder to make the path, and returned as it stands when the writer fails.
    const char* name;
    bool (*write)(const std::filesystem::path&);
};

std::vector<std::string> write_samples(const std::filesystem::path& folder,
                                       std::initializer_list<Sample> samples) {
    // Taking the error code keeps a failure from throwing; a folder that could not be made shows
    // up as samples that could not be written.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::string> failed;
    // A failed sample does not stop the ones after it.
    for (const Sample& sample : samples)
        if (!sample.write(folder / sample.name)) failed.push_back(sample.name);
    return failed;
}

} // namespace

std::vector<std::string> WriteSamplePictures(const std::filesystem::path& folder) {
    return write_samples(
        folder,
        {{"day.png", write_day}, {"night.png", write_night}, {"welcome.png", write_welcome_card}});
}

std::vector<std::string> WriteSampleAnimations(const std::filesystem::path& folder) {
    return write_samples(folder, {{"ball.gif", write_ball},
                                  {"day-and-night.gif", write_day_and_night},
                                  {"welcome.gif", write_welcome}});
}
