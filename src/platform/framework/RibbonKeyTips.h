#pragma once
// Key tips of the ribbon: the keyboard's way into it. Shown (by Alt or F10 in
// the frame), small labels name a key or two over every reachable element;
// typing a tip's keys runs the element: a command is sent, a category opens
// and shows its own tips, the application menu opens with tips over its
// items, a list or edit takes the focus, a menu drops down. Escape steps back
// one level and leaves from the top; the focus returns to where it was.
//
// User-interface thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class CRibbonBar;
class QLabel;

// One element offered a tip: its text (an "&" marks its access letter) and
// the tip it was given, empty to have one chosen.
struct KeyTipSlot {
    QString text;
    QString tip;
};

// Gives every slot without a tip one that is neither the start of another
// tip nor starts with one: its access letter, else the first letter of one of
// its words, else any letter or digit of its text, else a letter and a digit.
void AssignKeyTips(std::vector<KeyTipSlot>& entries);

// What running a tip's element leaves behind.
enum class KeyTipOutcome {
    Done,       // the tips close and the focus goes back
    FocusMoved, // the tips close; the element took the focus
    NextLevel,  // the tips of the level now shown replace these
    Refused,    // the element is disabled: the tips stay
    MenuStays,  // the tips close; the application menu stays open, a menu drops from it
};

struct KeyTipTarget {
    QString tip;
    QPointer<QWidget> anchor; // the tip shows under it while it is visible
    std::function<KeyTipOutcome()> run;
};

class CRibbonKeyTips : public QObject {
    Q_OBJECT

public:
    enum class Level { Off, Top, Category, AppMenu };

    explicit CRibbonKeyTips(CRibbonBar* bar);
    ~CRibbonKeyTips() override;

    bool IsShown() const { return m_level != Level::Off; }
    // Shows the top level's tips, the ribbon taking the focus.
    void Show();
    // Closes every tip and gives the focus back.
    void Hide();
    // Closes the tips and leaves the focus and any open menu as they are (a click elsewhere).
    void Dismiss() { Close(false, false); }
    // Shows the tips of a level (the elements of that level are shown).
    void Enter(Level level);
    // A key while the tips are shown (a virtual key); false when it is not
    // theirs (the tips are closed and the key goes on).
    bool HandleKey(unsigned vk);
    // The tips shown now, in element order.
    QStringList ShownTips() const;

private:
    void Close(bool closeAppMenu, bool restoreFocus);
    void Back();
    void Rebuild();
    void Place();
    void ClearLabels();

    CRibbonBar* m_bar;
    Level m_level = Level::Off;
    QString m_typed;
    std::vector<KeyTipTarget> m_targets;
    std::vector<QPointer<QLabel>> m_labels;
    QPointer<QWidget> m_restoreFocus;
    QPointer<QWidget> m_afterMenu; // where the focus goes when the application menu left open closes
};
