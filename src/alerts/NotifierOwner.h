#pragma once
// What the notification panel needs of the timer whose notifiers it edits.
// The timer window implements it; the panel never owns the timer.
#include "core/Notifier.h"

#include <QString>

class CWnd;

class INotifierOwner {
public:
    virtual ~INotifierOwner() = default;
    // The timer's notifier list, edited in place (the timer owns the groups).
    virtual CNotifierList& Notifiers() = 0;
    virtual QString NotifierOwnerTitle() const = 0;
    // The notifiers changed: mark the sheet modified with reason 10 unless
    // the timer suppresses modification marks.
    virtual void NotifiersModified() = 0;
    // The timer's window, as the application hub names it when it closes; a
    // dialog about the notifiers ends with it.
    virtual CWnd* NotifierOwnerWnd() = 0;
};

// The sheet's modification reason for notifier changes.
inline constexpr int kModifiedReasonNotifiers = 10;
