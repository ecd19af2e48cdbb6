#pragma once
// The file dialog with an image preview: a Qt file dialog (our own widgets, not the
// desktop's) with, beside the file list, a preview of the selected image shrunk to fit
// (never enlarged), a line with its size ("%d x %d") and a Preview switch. Callers set the
// switch before showing the dialog and keep its final state in their settings.

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

/// The preview area: the image of the current selection, centred, shrunk to fit.
class CQarPreviewStatic : public QWidget {
  public:
    explicit CQarPreviewStatic(QWidget* parent = nullptr);

    /// Reads the file (any format the toolkit reads, metafiles included); false, and no
    /// image shown, when it cannot be read.
    bool LoadPreview(const QString& path);
    /// Shows nothing; the last image is kept for nothing.
    void ClearPreview();
    void SetShow(bool show);
    /// The image's size when one is loaded and shown.
    bool GetImageSize(int* width, int* height) const;
    const QImage& GetImage() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool show_ = false;
    bool loaded_ = false;
    QImage image_;
};

class CQarPreviewFileDialog : public QFileDialog {
  public:
    /// An open (or save) dialog with the given default extension, file name and filter;
    /// an empty filter gives the default list of the composer's image types.
    CQarPreviewFileDialog(bool open, const QString& default_extension, const QString& file_name,
                          const QString& filter, QWidget* parent = nullptr);

    bool GetShowPreview() const { return show_preview_; }
    void SetShowPreview(bool show);

    /// A new selection: a file of a known kind is previewed, anything else clears the
    /// preview; an empty path (a folder) keeps what is shown.
    void OnFileNameChange(const QString& path);
    /// Shows the size line for a shown image, hides it otherwise.
    void UpdateSizeText();

    /// The filter of every type the composer opens, "All Image Files" first (the documents
    /// and every picture the loader reads, as Open lists them) and "All Files" last.
    static QString DefaultFilter();

    CQarPreviewStatic* Preview() const { return preview_; }
    QLabel* SizeLine() const { return size_line_; }
    QCheckBox* PreviewBox() const { return preview_box_; }

  private:
    CQarPreviewStatic* preview_;
    QLabel* size_line_;
    QCheckBox* preview_box_;
    bool show_preview_ = true;
};
