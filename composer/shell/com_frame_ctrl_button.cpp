/*
 * Stores a control type and state and paints them with the current Qt style; the base class's
 * painting is replaced, so text and icon are not drawn.
 */
#include "composer/shell/com_frame_ctrl_button.h"

#include <QStyleOption>
#include <QStylePainter>

CComFrameCtrlButton::CComFrameCtrlButton(QWidget* parent) : QPushButton(parent) {}

void CComFrameCtrlButton::SetFrameControl(int type, int state) {
    type_ = type;
    state_ = state;
}

int CComFrameCtrlButton::DrawnState() const {
    return isDown() ? state_ | DFCS_PUSHED : state_;
}

void CComFrameCtrlButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    const int state = DrawnState();
    option.state |= (state & DFCS_PUSHED) ? QStyle::State_Sunken : QStyle::State_Raised;
    // Changes the look alone; the widget still takes clicks.
    if (state & DFCS_INACTIVE) option.state &= ~QStyle::State_Enabled;
    painter.drawPrimitive(QStyle::PE_PanelButtonBevel, option);
    if (type_ != DFC_SCROLL) return;
    static constexpr QStyle::PrimitiveElement kArrows[] = {
        QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowLeft,
        QStyle::PE_IndicatorArrowRight};
    // The low two bits pick the arrow: 0x0202 is a pushed left arrow, since 0x0202 & 3 is 2.
    painter.drawPrimitive(kArrows[state & 3], option);
}
