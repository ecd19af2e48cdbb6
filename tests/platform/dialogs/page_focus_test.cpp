#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/dialogs/page_focus.h"

// The first control Tab reaches: labels and disabled or hidden controls are passed over,
// and a row of radio buttons is entered at the one that is on.
TEST(PageFocus, TheFirstControlTabReachesAndOfARadioRowTheOneThatIsOn) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel(QStringLiteral("Choose:")));
    auto* hidden = new QLineEdit;
    auto* disabled = new QLineEdit;
    disabled->setEnabled(false);
    auto* first = new QRadioButton(QStringLiteral("&GIF"));
    auto* second = new QRadioButton(QStringLiteral("&JPEG"));
    auto* after = new QPushButton(QStringLiteral("Pick..."));
    for (QWidget* w : std::initializer_list<QWidget*>{hidden, disabled, first, second, after})
        layout->addWidget(w);
    hidden->hide();
    first->setChecked(true);
    EXPECT_EQ(platform::FirstPageControl(&page), first);
    second->setChecked(true);
    EXPECT_EQ(platform::FirstPageControl(&page), second);

    QWidget empty;
    new QVBoxLayout(&empty);
    EXPECT_EQ(platform::FirstPageControl(&empty), nullptr);
    platform::FocusFirstPageControl(&empty); // nothing to give the keys to: no change
    platform::FocusFirstPageControl(nullptr);
}
