#pragma once
// The composer's five private clipboard formats, registered by name at start-up. Each
// number stays 0 until it is registered.

#include <cstdint>

/// A gallery template's path.
extern uint16_t CF_COM_GALLERYDROP;
/// A serialised object list.
extern uint16_t CF_COM_OBJECTLIST;
/// A colour.
extern uint16_t CF_COM_COLOR;
/// A raw image.
extern uint16_t CF_COM_RAWIMAGE;
/// An image file.
extern uint16_t CF_COM_IMAGEFILE;

/// Registers every format whose number is still 0 and keeps its number.
void RegisterClipboardFormats();
