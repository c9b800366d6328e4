/*
 * Keeps the tray icon's tip, handler and added flag whether or not a tray exists, and creates a
 * QSystemTrayIcon only when one does. The icon's activation reasons are mapped to mouse-message
 * codes and passed to the handler through Clicked.
 */
#include "platform/system/TrayIcon.h"

#include <QSystemTrayIcon>

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon() { Remove(); }

bool TrayIcon::IsSystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Add(const QIcon& icon, const QString& tip, Handler onClick)
{
    Remove();
    m_tip = tip.left(kMaxTipChars);
    m_onClick = std::move(onClick);
    m_added = true;
    if (!IsSystemTrayAvailable())
        return;
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(m_tip);
    // The connection's context is the icon itself, so the connection ends when Remove destroys the
    // icon.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger: Clicked(kLeftButtonDown); break;
                         case QSystemTrayIcon::DoubleClick: Clicked(kLeftButtonDoubleClick); break;
                         case QSystemTrayIcon::Context: Clicked(kRightButtonDown); break;
                         case QSystemTrayIcon::MiddleClick: Clicked(kMiddleButtonDown); break;
                         default: break;
                         }
                     });
    m_icon->show();
}

void TrayIcon::Remove()
{
    if (m_icon) {
        m_icon->hide();
        m_icon.reset();
    }
    m_added = false;
    m_tip.clear();
    m_onClick = nullptr;
}

void TrayIcon::ClickForTesting(unsigned mouseMessage) { Clicked(mouseMessage); }

void TrayIcon::Clicked(unsigned mouseMessage)
{
    // Nothing fires after Remove or before Add.
    if (!m_added || !m_onClick)
        return;
    // The copy keeps the callable alive if it calls Remove, which clears m_onClick while the
    // handler is still running.
    Handler handler = m_onClick; // the handler may remove the icon
    handler(mouseMessage);
}
