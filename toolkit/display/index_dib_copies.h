#pragma once
// Copies and quarter turns of palette DIBs. Each new DIB belongs to the caller; null means
// the copy could not be made.

#include "toolkit/display/kro_dib.h"

/// A 1-bit copy when the source has 1 bit per pixel and a fully opaque table, else an
/// 8-bit copy (a 1-bit table with a transparent entry is kept as 8 bits).
kroIndexDib* CloneIndexDib(const kroIndexDib& source);
/// A copy turned clockwise by 0, 90, 180 or 270 degrees at the source's depth; null for
/// any other angle.
kroIndexDib* RotateIndexDib(const kroIndexDib& source, int angle);
/// An 8-bit copy of a 1- or 8-bit DIB.
kroIndex8bDib* CreateIndex8bDibFrom(const kroIndexDib& source);
/// A 1-bit copy of a 1- or 8-bit DIB.
kroIndex1bDib* CreateIndex1bDibFrom(const kroIndexDib& source);
/// An 8-bit DIB with the source's table, turned clockwise (width and height swap for 90
/// and 270).
kroIndex8bDib* CreateRotatedIndex8bDib(const kroIndexDib& source, int angle);
/// A 1-bit source turned through an 8-bit copy and packed back to 1 bit.
kroIndex1bDib* CreateRotatedIndex1bDib(const kroIndexDib& source, int angle);
