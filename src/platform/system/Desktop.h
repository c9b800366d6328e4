#pragma once
// The desktop work area: the primary screen without the panels and docks that
// reserve space on it, in screen pixels (right and bottom exclusive).
// Tests set a work area of their own with SetWorkAreaForTesting.
#include "platform/system/Geometry.h"

#include <optional>

namespace Desktop {

// The primary screen's available geometry; an empty rectangle when there is
// no screen.
CRect WorkArea();

// Use `area` as the work area; std::nullopt restores the screen's own.
void SetWorkAreaForTesting(std::optional<CRect> area);

} // namespace Desktop
