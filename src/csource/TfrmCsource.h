#pragma once
// Temporary: the old name while a change in flight still uses it.
#include "csource/CSourceWindow.h"
using TfrmCsource = CSourceWindow;
