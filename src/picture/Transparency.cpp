#include "picture/Transparency.h"
