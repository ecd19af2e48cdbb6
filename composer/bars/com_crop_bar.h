#pragma once
// The Crop bar: chooses how the canvas's region tool draws (rectangle, oval, polygon,
// freehand, or the zoom tool) and how soft the edge of a cropped region is. Choosing a kind
// puts the canvas into region mode with it; choosing it again, or hiding the bar, leaves the
// mode. Its Crop button runs the Crop command through the program's command routing, and
// the kind and the fuzziness live in the settings section "Crop Tool Dialog".

#include <QWidget>

#include <array>

#include "platform/commands/command_router.h"

class QAbstractButton;
class QSlider;
class QToolButton;

class CComCropBar : public QWidget {
  public:
    static constexpr const char* kSection = "Crop Tool Dialog";
    static constexpr int kMaxFuzziness = 10;

    /// Reads the kind and the fuzziness and checks the kind's button. The Crop button runs
    /// its command through `router` (none: the button stays disabled).
    explicit CComCropBar(platform::CommandRouter* router = nullptr, QWidget* parent = nullptr);
    /// Writes the kind (0 when none) and the fuzziness back.
    ~CComCropBar() override;

    /// 0 none, else the region type 1 to 5.
    int GetRegionKind() const { return kind_; }
    /// How far a crop grows its cut and softens its edge, 0 to 10.
    int GetFuzziness() const { return fuzziness_; }
    /// A kind's button (commands 2300 to 2304): the current kind again leaves region mode,
    /// another kind enters it or changes the region type.
    void OnChooseKind(int kind);
    /// Tells the canvas to enter region mode with `kind` (1 to 5) or to leave it (0); with
    /// `notify` tells the main window that the pane closed.
    void SetCropMode(int kind, bool notify);

    QAbstractButton* GetKindButton(int kind) const;
    QSlider* GetSlider() const { return slider_; }
    QToolButton* GetCropButton() const { return crop_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void check_kind();

    std::array<QToolButton*, 5> kinds_ = {};
    QToolButton* crop_;
    QSlider* slider_;
    int kind_ = 1;
    int fuzziness_ = 0;
};
