#pragma once
// A widget's background filled with one colour from its own paint event.
//
// A colour set on a container's palette flows into every widget below it
// (their fields, scroll bars and buttons would take it as their own window
// colour); a solid fill paints the same pixels and leaves the palette of the
// container, and so of everything below it, as it was. The widget is marked
// opaque: nothing beneath it is painted first.
//
// User-interface thread only.
#include <QColor>

class QWidget;

// Fills `widget` with `colour` (replacing an earlier fill) and repaints it.
void SetSolidFill(QWidget* widget, const QColor& colour);
// The fill in force, or an invalid colour when there is none.
QColor SolidFill(const QWidget* widget);
