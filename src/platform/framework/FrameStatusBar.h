#pragma once
// The status bar of the main frame: panes by id in two parts. Panes of the
// left part stretch to share the room left over; panes of the right part
// are as wide as their fixed width, their widest expected text (set with
// SetPaneWidthText) or their present text, whichever is largest, and are
// separated by thin rules. Each pane keeps a label for customisation lists.
//
// User-interface thread only.
#include "platform/framework/FrameLook.h"
#include "platform/system/Accessible.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

class CStatusBar : public QWidget, public IAccessibleControl {
    Q_OBJECT

public:
    enum class Part { Left, Right };

    explicit CStatusBar(QWidget* parent = nullptr);

    void AddPane(unsigned id, const QString& label, Part part, int fixedWidth = 0, Qt::Alignment align = Qt::AlignLeft);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    // Sets the text; false when there is no such pane.
    bool SetPaneText(unsigned id, const QString& text);
    QString GetPaneText(unsigned id) const;
    QString GetPaneLabel(unsigned id) const;
    void SetPaneWidthText(unsigned id, const QString& widest);
    // The pane's rectangle in the bar (empty when hidden or unknown).
    QRect PaneRect(unsigned id) const;

    void SetLook(const FrameLook& look);

    // --- IAccessibleControl: a status bar whose panes are static texts -------
    QAccessible::Role AccessibleRole() const override { return QAccessible::StatusBar; }
    QString AccessibleName() const override { return QStringLiteral("Status"); }
    int AccessiblePartCount() const override { return GetPaneCount(); }
    // Named by the pane's text, or by its label while the text is empty.
    AccessiblePart AccessiblePartAt(int index) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Pane {
        unsigned id;
        QString label;
        Part part;
        int fixedWidth;
        Qt::Alignment align;
        QString text;
        QString widest;
        QRect rect;
        int minWidth; // a right pane's width whatever its text (set by Layout)
    };
    const Pane* Find(unsigned id) const;
    Pane* Find(unsigned id);
    void Layout();
    // Lays the panes out when the bar's size, its font or its panes changed
    // since they were last laid out.
    void EnsureLaidOut() const;
    int RightPaneWidth(const Pane& pane) const;

    std::vector<Pane> m_panes;
    FrameLook m_look;
    // What the panes were last laid out for; {-1, -1} after a pane was added
    // or widened: a frame adds its panes one by one before it is first shown.
    QSize m_laidOutSize{-1, -1};
    QFont m_laidOutFont;
};
