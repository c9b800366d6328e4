#pragma once
// A child window with an optional caption strip: a titled panel that a click
// on its caption collapses to the caption and expands again. The base of the
// settings panels and of the lists.
#include "platform/system/Accessible.h"
#include "platform/system/Wnd.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class CDC;
class CKestrumWnd;

// The caption of a collapsible panel as the keyboard sees it: a stop of the
// Tab round lying over the caption strip (the frame's focus ring marks it
// there), that Space or Enter opens or closes as a click on the caption
// does. The mouse goes through it to the panel.
class CPanelCaptionKey : public QWidget, public IAccessibleControl {
    Q_OBJECT

public:
    explicit CPanelCaptionKey(CKestrumWnd* panel);

    // --- IAccessibleControl: a button named by the caption, that expands --
    QAccessible::Role AccessibleRole() const override { return QAccessible::PushButton; }
    QString AccessibleName() const override;
    void AddAccessibleState(QAccessible::State& state) const override;
    bool AccessiblePress() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    CKestrumWnd* Panel() const;
};

class CKestrumWnd : public CWnd, public IAccessibleControl {
    Q_OBJECT

public:
    CKestrumWnd();
    ~CKestrumWnd() override;

    // Lays the panel out for a width. Base: a collapsed panel becomes
    // width x (caption height + 2); an expanded one is left to derived panels.
    virtual void Layout(int width);
    // The height Layout(width) will give the panel, told before it is laid
    // out; -1 when only laying it out tells (the base).
    virtual int HeightForWidth(int /*width*/) const { return -1; }
    // Rebuilds the caption text. Base: the title.
    virtual void UpdateCaption();

    // --- IAccessibleControl: a group named by its caption -------------------
    QAccessible::Role AccessibleRole() const override { return QAccessible::Grouping; }
    QString AccessibleName() const override;
    void AddAccessibleState(QAccessible::State& state) const override;

    void SetTitle(const QString& text);
    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetCaption() const { return m_strCaption; }
    // A panel that is not collapsible is always expanded. A change tells the
    // parent with WM_PANEL_LAYOUT_CHANGED; collapsing moves the focus to it.
    void SetExpanded(int expanded);
    int IsExpanded() const { return m_bExpanded; }

    // Change batches: the first open batch sets the sidebar's relayout
    // guard, the last close clears it.
    void BeginUpdate();
    void EndUpdate();

    void DrawCaption(CDC* dc);
    int GetCaptionHeight() const { return m_bPlain ? 0 : m_nCaptionTextHeight + 2 * 2; }
    const CRect& GetCaptionRect() const { return m_rcCaption; }
    // Where the caption's text is drawn: after the expand mark, word-wrapped
    // onto more lines when the panel is narrower than the text.
    CRect CaptionTextRect() const;
    // Whether a press at a client point lies in the caption's hit area.
    bool HitsCaption(CPoint point) const;
    // The caption's stop of the Tab round (collapsible panels only).
    QWidget* GetCaptionKey() const { return m_pCaptionKey; }

    int m_bCollapsible = 0;
    int m_bExpanded = 1;
    int m_nCaptionHitWidth = -1; // -1: the whole caption reacts
    int m_bPlain = 0;
    int m_nUpdateBatch = 0;
    QString m_strCaption;
    QString m_strTitle;
    int m_bHighlighted = 0;
    int m_bShownInBar = 1;
    int m_nCaptionTextWidth = 0;
    int m_nCaptionTextHeight = 0;
    CRect m_rcCaption;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* e) override;

    // Fills the client area below the caption with the panel background.
    void EraseBelowCaption(CDC* dc);
    // Measures the caption's text for the panel's width (its present width
    // when -1); the caption strip grows by a line for each wrapped line.
    void MeasureCaption(int width = -1);

private:
    // What the caption strip's picture was drawn from: the picture is drawn
    // again only when one of these changes.
    struct CaptionLook {
        QRect strip;
        QRect text;
        QString caption;
        QFont font;
        QColor back;
        QColor ink;
        bool collapsible = false;
        bool expanded = false;
        bool operator==(const CaptionLook&) const = default;
    };
    void PlaceCaptionKey();
    CPanelCaptionKey* m_pCaptionKey = nullptr; // a child, deleted with the panel

    CaptionLook CurrentCaptionLook() const;
    QImage DrawCaptionPicture(const CaptionLook& look) const;
    // The picture of a look, drawn unless one of the last few shown.
    const QImage& CaptionPicture(const CaptionLook& look);

    // The strip's last pictures, the latest first: a caption that counts
    // something goes back to a text it showed a few changes ago (a list
    // whose rows follow a text being typed and erased).
    static constexpr size_t kKeptCaptionPictures = 8;
    std::vector<std::pair<CaptionLook, QImage>> m_captionPictures;
};
