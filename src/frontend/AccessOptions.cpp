/*
 * Builds an independent snapshot of the stored flags, so a setting changed later shows only after
 * another Read; a stored 2 counts as off.
 */
#include "frontend/AccessOptions.h"

#include "frontend/SettingsKeys.h"
#include "platform/PreferenceStore.h"

AccessOptions AccessOptions::Read(const PreferenceStore& store) {
    AccessOptions o;
    o.suitMarks = store.GetInt(SettingsKeys::SuitMarksValue, 0) == 1;
    o.largeText = store.GetInt(SettingsKeys::LargeTextValue, 0) == 1;
    o.reducedMotion = store.GetInt(SettingsKeys::ReducedMotionValue, 0) == 1;
    o.confirmDiscard = store.GetInt(SettingsKeys::ConfirmDiscardValue, 0) == 1;
    return o;
}
