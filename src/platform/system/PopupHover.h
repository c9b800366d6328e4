#pragma once
// The hover look of the controls under the pointer when a popup opens.
class QWidget;

namespace PopupHover {

// The watch that ends the hover of the controls under the pointer when a
// popup (a menu, a list that drops down, a collapsed ribbon group) opened:
// once the last popup has closed, each of them that the pointer is no longer
// over is told that the pointer left it. While a popup holds the pointer,
// the window system does not tell the window below when the pointer leaves
// a control, so the control that opened the popup kept its hover look after
// it closed. The message pump tells it of every widget shown or hidden.
void WindowShownOrHidden(QWidget* w, bool shown);

} // namespace PopupHover
