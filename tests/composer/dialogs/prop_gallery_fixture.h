#pragma once
// A small installation for the property page tests: settings in a sandbox whose top
// folder holds a gallery with the outline and effect strips, button and frame shapes (TIFF)
// in their categories, and a texture picture (JPEG).

#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "formats/tiff/tiff_image_file.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

class PropGallery {
  public:
    PropGallery() {
        top_ = sandbox_.folder() / "suite";
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        key.set_value("Top", platform::RegistryValue::string(top_.string()));
        for (int i = 0; i < 5; ++i)
            gif(user() / "Logo/Outline" / ("outline" + std::to_string(i) + ".gif"));
        for (int i = 0; i < 7; ++i)
            gif(user() / "Logo/Effect" / ("effect" + std::to_string(i) + ".gif"));
        picture(user() / "Button/Circle/ring.tif");
        picture(user() / "Button/Nature/leaf.tif");
        picture(user() / "Button/Nature/tree.tif");
        picture(user() / "Frame/Flat/plain.tif");
        picture(user() / "Frame/Solid/bevel.tif");
        picture(gallery() / "Texture/brick.jpg");
    }

    std::filesystem::path gallery() const { return top_ / "Gallery"; }
    std::filesystem::path user() const { return gallery() / "Data"; }
    const std::filesystem::path& folder() const { return sandbox_.folder(); }

    /// A 20 x 16 grey shape, opaque inside a transparent border; TIFF files through the
    /// image library's writer, other kinds through Qt's.
    static void picture(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        QImage image(20, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 18; ++x)
                image.setPixel(x, y, qRgba(100 + x * 5, 120, 140, 255));
        if (path.extension() != ".tif") {
            image.save(QString::fromStdString(path.string()));
            return;
        }
        dDirectImagePtr shape(dCreateDirectImage());
        shape->set_dimension(image.width(), image.height(), nullptr);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(shape->pixels(y), image.constScanLine(y), size_t(image.width()) * 4);
        dTIFImageFile file;
        file.set_image(shape.get(), true);
        file.write(path.c_str());
    }

    /// A 1 x 1 GIF.
    static void gif(const std::filesystem::path& path) {
        static const unsigned char bytes[] = {
            'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0,  0,
            0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D',  1,    0,    ';'};
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }

  private:
    SettingsSandbox sandbox_;
    std::filesystem::path top_;
};
