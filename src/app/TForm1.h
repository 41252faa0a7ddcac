#pragma once
// Temporary: the old name while a change in flight still uses it.
#include "app/MainWindow.h"
using TForm1 = MainWindow;
