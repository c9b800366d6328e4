#pragma once
// Collects the D-Bus messages of a signal a test subscribed to.
#include <QDBusMessage>
#include <QList>
#include <QObject>

class DBusSink : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> messages;
public slots:
    void OnMessage(const QDBusMessage& message) { messages << message; }
};
