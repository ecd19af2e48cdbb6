// Tab goes around every wizard and sheet of the Composer and comes back, on each page.

#include <gtest/gtest.h>

#include "composer/dialogs/com_new_canvas_dlg.h"
#include "composer/dialogs/com_object_prop_sheet.h"
#include "composer/dialogs/com_preference_sheet.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/dialogs/prop_gallery_fixture.h"
#include "composer/settings/com_preferences.h"
#include "support/tab_cycle.h"

TEST(TabCycle, ComesAroundOnEveryPageOfTheObjectWizardsAndSheets) {
    // Declared ahead of the dialogs so that it outlives them.
    PropGallery gallery;
    for (const int kind : {kPropLogo, kPropButton, kPropFrame}) {
        // The wizards show no tabs: their pages follow one another.
        CComWizardDialog wizard(QStringLiteral("Wizard"), nullptr, kind);
        CComPropDialog sheet(nullptr, kind);
        // The casts give both dialogs one pointer type, which the braced list needs, so the wizard
        // and the sheet go through the same loop.
        for (CComPropSheet* dialog :
             {static_cast<CComPropSheet*>(&wizard), static_cast<CComPropSheet*>(&sheet)}) {
            // The page count is asked of the dialog, so pages added later are walked without a
            // change here.
            for (int page = 0; page < dialog->GetPageCount(); ++page) {
                dialog->SetActivePage(page);
                EXPECT_EQ(WalkTabAround(*dialog), "")
                    << dialog->windowTitle().toStdString() << ", page " << page;
            }
            dialog->hide();
        }
    }
}

// No page is switched here, so each walk starts on the page its dialog opens with.
TEST(TabCycle, ComesAroundInTheOtherSheetsAndDialogs) {
    PropGallery gallery;
    CComposerPreferences preferences;
    CComPreferenceSheet preference_sheet(preferences, nullptr, nullptr);
    CComObjectPropSheet object_sheet(nullptr);
    CComNewCanvasDlg new_canvas;
    // Three unrelated dialog types meet in their common base QDialog, which is enough for the walk
    // and the title.
    for (QDialog* dialog :
         {static_cast<QDialog*>(&preference_sheet), static_cast<QDialog*>(&object_sheet),
          static_cast<QDialog*>(&new_canvas)}) {
        // The window title names the failing dialog.
        EXPECT_EQ(WalkTabAround(*dialog), "") << dialog->windowTitle().toStdString();
        dialog->hide();
    }
}
