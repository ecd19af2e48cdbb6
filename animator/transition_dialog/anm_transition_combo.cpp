/*
 * Fills a combo box from TransitionKindTable and paints its list rows through a delegate that asks
 * the combo for each mark. FillKindList keeps item index and table row equal, so KindFromIndex can
 * turn a row back into its code. LoadIcons has to run before FillKindList, because each item is
 * given its icon as it is added.
 */
#include "animator/transition_dialog/anm_transition_combo.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "animator/transitions/transition_kinds.h"

namespace {

constexpr int kIconSize = 16;
constexpr int kGap = 4;

/// Draws one kind: its mark, then its name with the highlight behind the text only.
class KindDelegate : public QAbstractItemDelegate {
  public:
    explicit KindDelegate(CAnmTransitionCombo* combo)
        : QAbstractItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // An invalid index has row -1, which stands for no table row.
        if (index.row() < 0) return;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& colours = option.palette;
        const QBrush brush = colours.brush(selected ? QPalette::Highlight : QPalette::Base);
        // Behind the mark the list keeps the window colour.
        painter->fillRect(option.rect, colours.brush(QPalette::Base));
        QRect area = option.rect.adjusted(kGap, 0, 0, 0);
        // A row of 16 pixels or less puts the mark at its top; a row of 20 moves it down (20 - 15)
        // / 2 = 2 pixels.
        const int drop = area.height() <= kIconSize ? 0 : (area.height() - 15) / 2;
        // The inner save and restore limit the clip to the mark, so a mark taller than the row
        // cannot paint over its neighbours.
        painter->save();
        painter->setClipRect(area);
        m_combo->IconOfRow(index.row())
            .paint(painter, QRect(area.left(), area.top() + drop, kIconSize, kIconSize));
        painter->restore();
        area.setLeft(area.left() + kIconSize + kGap);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int textWidth = option.fontMetrics.horizontalAdvance(text);
        // Shrinking the area to the text keeps highlight and focus frame off the rest of the row.
        // In a row starting at 0 the text starts at 24, so a 50 pixel name ends the area at 74; a
        // longer name keeps the row's edge and is cut there.
        if (area.left() + textWidth < area.right()) area.setRight(area.left() + textWidth);
        painter->fillRect(area, brush);
        painter->setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = area;
            focus.palette = colours;
            focus.state = option.state;
            m_combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        // A name 50 pixels wide asks for 4 + 16 + 4 + 50 + 4 = 78 pixels.
        return {kGap + kIconSize + kGap + option.fontMetrics.horizontalAdvance(text) + kGap,
                CAnmTransitionCombo::kItemHeight};
    }

  private:
    CAnmTransitionCombo* m_combo;
};

} // namespace

CAnmTransitionCombo::CAnmTransitionCombo(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(kIconSize, kIconSize));
    setItemDelegate(new KindDelegate(this));
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CAnmTransitionCombo::LoadIcons() {
    m_filterIcon = QIcon(QStringLiteral(":/icons/181.svg"));
    m_plainIcon = QIcon(QStringLiteral(":/icons/182.svg"));
}

const QIcon& CAnmTransitionCombo::IconOfRow(int row) const {
    return IsFilterKind(KindFromIndex(row)) ? m_filterIcon : m_plainIcon;
}

int CAnmTransitionCombo::FillKindList(int stored) {
    int selected = 0;
    for (size_t row = 0; row < TransitionKindTable.size(); ++row) {
        const TransitionKindRow& kind = TransitionKindTable[row];
        // The closed box shows the mark too, through the item's icon.
        addItem(IconOfRow(int(row)), QString::fromUtf8(kind.name));
        if (kind.code == stored) selected = int(row);
    }
    // Adding the first item has already made row 0 current, so a listener may hear index changes
    // while the list is being filled.
    setCurrentIndex(selected);
    // The code is read back from the chosen row, so an unknown stored code is replaced by the one
    // the list shows.
    return KindFromIndex(selected);
}
