#pragma once
// The ring around the control that has the keyboard focus in one top-level
// window, drawn over everything else so that every control shows where the
// keys go, whether or not it draws a focus mark of its own. It shows once a
// key is pressed in the window and hides at a mouse press there (the mouse
// user sees where he clicked); it follows the focus and the control's moves.
//
// User-interface thread only.
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class CFocusMark : public QWidget {
    Q_OBJECT

public:
    // A child of `window`, a top-level widget.
    explicit CFocusMark(QWidget* window);
    ~CFocusMark() override;

    // The control the ring is drawn around while shown, else nullptr.
    QWidget* MarkedWidget() const;
    // Ring thickness, and how far it stands out of the control.
    static constexpr int kWidth = 2;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Follow(QWidget* focus);
    void SchedulePlace();
    void Place();

    QPointer<QWidget> m_target;
    std::vector<QPointer<QWidget>> m_watched; // the target and its parents
    bool m_keyboard = false;
    bool m_placePending = false;
    std::array<QColor, 4> m_colours; // top, bottom, left, right: each to stand out from what is beside it
    QPointer<QWidget> m_colourFor; // the control it was chosen around
};
