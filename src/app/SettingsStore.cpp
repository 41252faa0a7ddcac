// Placeholder until the unit is written.
#include "app/SettingsStore.h"
SettingsStore::SettingsStore() {}
SettingsStore::SettingsStore(const QString &n) : m_programName(n) {}
void SettingsStore::setLocationOverride(const QString &) {}
bool SettingsStore::readBool(const QString &, bool d) const { return d; }
QString SettingsStore::readText(const QString &, const QString &d) const { return d; }
int SettingsStore::readInt(const QString &, int d) const { return d; }
bool SettingsStore::saveBool(const QString &, bool) { return false; }
bool SettingsStore::saveText(const QString &, const QString &) { return false; }
bool SettingsStore::saveInt(const QString &, int) { return false; }
int SettingsStore::readWindowInt(const QString &, const QString &, int d) const { return d; }
bool SettingsStore::saveWindowInt(const QString &, const QString &, int) { return false; }
