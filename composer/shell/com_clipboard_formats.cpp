/*
 * Fills the five format numbers from a local table that pairs each variable's address with its
 * registration name.
 */
#include "composer/shell/com_clipboard_formats.h"

#include "platform/clipboard/clipboard_format.h"

uint16_t CF_COM_GALLERYDROP = 0;
uint16_t CF_COM_OBJECTLIST = 0;
uint16_t CF_COM_COLOR = 0;
uint16_t CF_COM_RAWIMAGE = 0;
uint16_t CF_COM_IMAGEFILE = 0;

void RegisterClipboardFormats() {
    struct Entry {
        uint16_t* format;
        const char* name;
    };
    const Entry entries[] = {
        {&CF_COM_GALLERYDROP, "Vesk GDROP Format"}, {&CF_COM_OBJECTLIST, "Vesk IMAGE Format"},
        {&CF_COM_COLOR, "Vesk COLOR Format"},       {&CF_COM_RAWIMAGE, "WOX JAF DIMAGE FORMAT"},
        {&CF_COM_IMAGEFILE, "Vesk KRO Format"},
    };
    for (const Entry& entry : entries)
        if (*entry.format == 0) *entry.format = platform::RegisterClipboardFormat(entry.name);
}
