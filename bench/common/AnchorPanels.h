#pragma once
// The plain-Qt anchors' stand-in for a sheet's tool windows: framed panels
// the size of a count-down with a title and two lines each, in rows of four.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

inline QWidget* FramedPanels(QWidget* parent, int count)
{
    auto* content = new QWidget(parent);
    auto* grid = new QGridLayout(content);
    for (int i = 0; i < count; ++i) {
        auto* panel = new QFrame(content);
        panel->setFrameShape(QFrame::Box);
        panel->setFixedSize(331, 102);
        auto* lines = new QGridLayout(panel);
        lines->addWidget(new QLabel(QStringLiteral("%1) Count Down Timer").arg(i + 1), panel), 0, 0);
        lines->addWidget(new QLabel(QStringLiteral("00:05:00.0"), panel), 1, 0);
        lines->addWidget(new QLabel(QStringLiteral("Remain: 00:05:00.0"), panel), 2, 0);
        grid->addWidget(panel, i / 4, i % 4);
    }
    return content;
}
