/*
 * Holds the one preferences object, built with its defaults at the first call.
 */
#include "animator/settings/anm_app_preferences.h"

CAnmPreferences& AnmAppPreferences() {
    static CAnmPreferences preferences;
    return preferences;
}
