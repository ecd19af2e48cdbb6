/*
 * Turns the numbered keys into names and passes single values to and from the settings store,
 * under the section in `section_name_`. Flags go through the integer calls, so they share their
 * storage form.
 */
#include "animator/settings/anm_settings.h"

#include "animator/res/anm_strings.h"
#include "platform/settings/settings_store.h"

bool CAnmSettings::GetBool(uint32_t key, bool default_value) const {
    return GetInt(key, default_value ? 1 : 0) != 0;
}

int32_t CAnmSettings::GetInt(uint32_t key, int32_t default_value) const {
    // The store holds unsigned values; the casts here and in `WriteInt` cancel out, so -1 is
    // stored as 0xFFFFFFFF and read back as -1.
    return int32_t(
        ReadAppRegistryDword(section_name_, LoadAnmString(key), uint32_t(default_value), false));
}

std::string CAnmSettings::GetString(uint32_t key, const std::string& default_value) const {
    return ReadAppRegistryString(section_name_, LoadAnmString(key), default_value, false);
}

void CAnmSettings::WriteBool(uint32_t key, bool value) const {
    WriteInt(key, value ? 1 : 0);
}

void CAnmSettings::WriteInt(uint32_t key, int32_t value) const {
    WriteAppRegistryDword(section_name_, LoadAnmString(key), uint32_t(value));
}

void CAnmSettings::WriteString(uint32_t key, const std::string& text) const {
    // This call takes the whole key path, so the program's key is put in front of the section
    // here.
    WriteRegistryString(GetAppRegistryKey() + "\\" + section_name_, LoadAnmString(key), text);
}
