#pragma once
// Acts from inside a menu's, box's or dialog's own event loop, as a timer or
// a posted message does: polls until a popup (a menu) or a modal window is
// up, then runs `act` once with it. A loop still up `limitMs` after that is
// ended by the probe (a menu closed, a dialog rejected) and counted as
// rescued, so that a loop which should have ended fails the test instead of
// hanging it.
#include "platform/system/Dialog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

#include "TestSupport.h"

class LoopProbe {
public:
    enum Kind { Popup, Modal };

    LoopProbe(Kind kind, std::function<void(QWidget*)> act, int limitMs = 5000)
        : m_kind(kind), m_act(std::move(act)), m_limitMs(limitMs)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(10);
        m_clock.start();
    }
    ~LoopProbe() { m_poll.stop(); }
    LoopProbe(const LoopProbe&) = delete;
    LoopProbe& operator=(const LoopProbe&) = delete;

    bool Acted() const { return m_acted; }
    bool Rescued() const { return m_rescued; }

    static QWidget* Up(Kind kind)
    {
        return kind == Popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    }

private:
    void Poll()
    {
        QWidget* up = Up(m_kind);
        if (!m_acted) {
            if (up && up->isVisible()) {
                m_acted = true;
                m_clock.restart();
                m_act(up);
            } else if (m_clock.elapsed() > m_limitMs) {
                m_poll.stop(); // nothing ever came up
            }
            return;
        }
        if (!up) {
            m_poll.stop();
            return;
        }
        if (m_clock.elapsed() > m_limitMs) {
            m_rescued = true;
            m_poll.stop();
            if (auto* menu = qobject_cast<QMenu*>(up))
                menu->close();
            else if (auto* dlg = qobject_cast<CDialog*>(up))
                dlg->EndDialog(-2);
            else if (auto* box = qobject_cast<QDialog*>(up))
                box->reject();
            else
                up->close();
        }
    }

    Kind m_kind;
    std::function<void(QWidget*)> m_act;
    int m_limitMs;
    QTimer m_poll;
    QElapsedTimer m_clock;
    bool m_acted = false;
    bool m_rescued = false;
};
