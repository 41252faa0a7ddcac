#include "picture/ScaledView.h"
