#pragma once
// Ray lives with the other math types (physics casts it too); this header keeps the
// render-side include working.
#include "Engine/Core/Math.h"
