// Placeholder until the unit is written.
#include "app/AssetStore.h"
namespace AssetStore {
void setFolderOverride(const QString &) {}
}
