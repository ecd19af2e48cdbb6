#pragma once
// The last page of the save wizard, one per format: the export image beside what the
// format makes of it, both sizes in bytes, the format's options, and on Finish the file.
// The preview is the decoded result of a real encoding into memory, and Finish writes those
// very bytes, encoded once from the converted image, so the count shown is the file's size.

#include <QWidget>

#include <functional>
#include <memory>

#include "composer/dialogs/com_encode_preview.h"
#include "composer/dialogs/com_image_pane.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QVBoxLayout;
class dDirectImage;
class vImageProp;

/// How a page asks for the file name: the filter and default suffix in, a path or an empty
/// string (cancelled) out. Tests put in their own.
using SaveFileChooser = std::function<QString(const QString& filter, const QString& suffix)>;
/// How a page tells the user that the file could not be written.
using SaveFailureReport = std::function<void(const QString& message)>;

class CComSaveWizardImagePage : public QWidget {
  public:
    /// Makes the source image from `export_image` (a copy) when it differs from the one the
    /// page last prepared, and builds the preview; false when the source cannot be made.
    bool SetExportImage(const dDirectImage* export_image);
    /// Asks for a name and writes the last encoding there; true when the file was written.
    bool Finish();

    void SetFileChooser(SaveFileChooser chooser) { chooser_ = std::move(chooser); }
    void SetFailureReport(SaveFailureReport report) { report_ = std::move(report); }

    /// The encoded size shown, the bytes that Finish writes and the converted picture.
    int EncodedSize() const { return int(encoder_.Bytes().size()); }
    const std::vector<uint8_t>& EncodedBytes() const { return encoder_.Bytes(); }
    CComLinkedImagePane* ExportPane() const { return export_pane_; }
    CComLinkedImagePane* ConvertedPane() const { return converted_pane_; }
    QLabel* ConvertedSizeText() const { return converted_size_; }
    QLabel* ExportSizeText() const { return export_size_; }
    QProgressBar* ConvertedGauge() const { return converted_gauge_; }
    /// True while a typed or dragged change waits for its pause before the preview follows.
    bool RefreshPending() const;
    /// Runs a waiting refresh now.
    void FlushRefresh();

  protected:
    CComSaveWizardImagePage(const QString& title, QWidget* parent);
    /// The options group of the page's format, below the panes.
    QVBoxLayout* Options() const { return options_; }

    /// Builds the converted image from the source into `converted_`; false on failure.
    virtual bool Build() = 0;
    /// A property object of the page's format filled from the controls.
    virtual std::unique_ptr<vImageProp> MakeProp() const = 0;
    /// Called just before each encoding (the GIF page sets its transparent entry).
    virtual void BeforeEncode() {}
    virtual QString Filter() const = 0;
    virtual QString Suffix() const = 0;

    /// Builds and, on success, refreshes the preview.
    void Rebuild();
    /// Encodes the converted image and shows the decoded result and the byte counts.
    bool Refresh();
    /// Refreshes once the user has paused for a second; each change restarts the wait.
    void RefreshAfterPause();

    /// A new image of the source's size; `fill` decides each pixel from the source pixel.
    bool MakeWorking(uint32_t (*fill)(uint32_t));
    bool SourceOpaque() const { return source_opaque_; }

    vImageHandle converted_;

  private:
    CComLinkedImagePane* export_pane_;
    CComLinkedImagePane* converted_pane_;
    QLabel* export_size_;
    QLabel* converted_size_;
    QProgressBar* export_gauge_;
    QProgressBar* converted_gauge_;
    QVBoxLayout* options_;
    QTimer* pause_;
    const dDirectImage* cached_ = nullptr;
    vImageHandle source_;
    bool source_opaque_ = true;
    CComEncodePreview encoder_;
    SaveFileChooser chooser_;
    SaveFailureReport report_;
};

class CComSaveWizardGifPage : public CComSaveWizardImagePage {
  public:
    explicit CComSaveWizardGifPage(QWidget* parent = nullptr);
    /// Colour buttons in their order: 8, 16, 32, 64, 128, 256 and other.
    QRadioButton* ColorButton(int index) const { return colors_[index]; }
    QSpinBox* OtherCount() const { return other_; }
    QComboBox* Dither() const { return dither_; }
    QCheckBox* Interlace() const { return interlace_; }
    QCheckBox* Transparent() const { return transparent_; }
    QLabel* IndexText() const { return index_text_; }
    /// Takes the colour at an image pixel as the transparent one (the pick button's result).
    void PickedAt(QPoint pixel);
    int ColorCount() const { return count_; }

  protected:
    bool Build() override;
    std::unique_ptr<vImageProp> MakeProp() const override;
    void BeforeEncode() override;
    QString Filter() const override;
    QString Suffix() const override { return QStringLiteral("gif"); }

  private:
    void color_chosen();
    /// The transparent palette index to use: the one under the picked point, else the
    /// reduction's own.
    int transparent_index() const;

    QRadioButton* colors_[7];
    QSpinBox* other_;
    QComboBox* dither_;
    QCheckBox* interlace_;
    QCheckBox* transparent_;
    QLabel* index_text_;
    int count_ = 256;
    int dither_type_ = 3;
    int reduced_index_ = -1;
    QPoint picked_{-1, -1};
};

class CComSaveWizardJpegPage : public CComSaveWizardImagePage {
  public:
    explicit CComSaveWizardJpegPage(QWidget* parent = nullptr);
    QSlider* Quality() const { return quality_; }
    QCheckBox* Progressive() const { return progressive_; }
    QLabel* QualityText() const { return quality_text_; }

  protected:
    bool Build() override;
    std::unique_ptr<vImageProp> MakeProp() const override;
    QString Filter() const override;
    QString Suffix() const override { return QStringLiteral("jpg"); }

  private:
    QSlider* quality_;
    QLabel* quality_text_;
    QCheckBox* progressive_;
};

class CComSaveWizardPngPage : public CComSaveWizardImagePage {
  public:
    explicit CComSaveWizardPngPage(QWidget* parent = nullptr);
    QCheckBox* Interlace() const { return interlace_; }

  protected:
    bool Build() override;
    std::unique_ptr<vImageProp> MakeProp() const override;
    QString Filter() const override;
    QString Suffix() const override { return QStringLiteral("png"); }

  private:
    QCheckBox* interlace_;
};
