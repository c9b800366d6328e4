#pragma once
// The desktop work area: the primary screen without the panels and docks that
// reserve space on it, in screen pixels (right and bottom exclusive).
// Tests set a work area of their own with SetWorkAreaForTesting.
#include "platform/system/Geometry.h"

#include <functional>
#include <optional>

class QObject;

namespace Desktop {

// The primary screen's available geometry; an empty rectangle when there is
// no screen.
CRect WorkArea();

// Use `area` as the work area; std::nullopt restores the screen's own.
void SetWorkAreaForTesting(std::optional<CRect> area);

// Calls `changed` (queued, on the user-interface thread) whenever a screen is
// added or removed or a screen's available area changes, for as long as
// `context` lives.
void WatchWorkArea(QObject* context, const std::function<void()>& changed);

} // namespace Desktop
