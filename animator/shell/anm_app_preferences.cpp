/*
 * Hands out one program-wide preferences object, built on the first call.
 */
#include "animator/shell/anm_app_preferences.h"

CAnmPreferences& AnmAppPreferences() {
    static CAnmPreferences preferences;
    return preferences;
}
