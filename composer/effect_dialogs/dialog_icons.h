#pragma once
// The small pictures of the effect dialogs, drawn here at 16 x 16 by their resource ids:
// the swap toggle's two states (935 plain, 938 swapped), the six gradient shapes (936
// circle, 941 square, 939 radiate, 937 linear, 942 wave, 940 linear spectrum) and the
// colour switch of the Emboss and Outline dialogs (945).

#include <QPixmap>

/// The picture of `id`, or a null pixmap for an id without one.
QPixmap DialogIcon(int id);
