/*
 * Lays out what the wizard pages share, a picture at the top left and an empty column that takes
 * the remaining width, which derived constructors fill through Body().
 */
#include "animator/shell/anm_wizard_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

CAnmWizardPage::CAnmWizardPage(CAnmWizardSheet& sheet, const QString& caption)
    : m_sheet(sheet), m_caption(caption) {
    auto* layout = new QHBoxLayout(this);
    auto* strip = new QLabel(this);
    strip->setPixmap(QPixmap(":/icons/169.svg"));
    strip->setAlignment(Qt::AlignTop);
    layout->addWidget(strip);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
}
