#pragma once
// The loader's reader of Windows, placeable and enhanced metafiles: the picture rendered at
// its own size, transparent where nothing is drawn, recorded as file kind 11.

class vGeneric;

bool vReadMetafileFile(vGeneric& loader, const char* path);
bool vReadMetafileMemory(vGeneric& loader, const unsigned char* data, int size);
