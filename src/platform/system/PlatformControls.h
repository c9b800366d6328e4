#pragma once
// The platform's own controls, as child windows that talk to their parent
// with WM_COMMAND notifications (control id in the low word of wParam, the
// code in the high word, the control's handle in lParam) and WM_VSCROLL /
// WM_HSCROLL:
//
//  CEdit       single-line edit; EN_CHANGE on every change of its text, typed or
//              set by SetWindowText/ReplaceSel; EN_SETFOCUS/EN_KILLFOCUS.
//  CComboBox   list of strings with item data; CBN_SELCHANGE only when the
//              user changes the selection (SetCurSel is
//              silent), CBN_SELENDOK, CBN_DROPDOWN/CBN_CLOSEUP, CBN_SETFOCUS/
//              CBN_KILLFOCUS, CBN_EDITCHANGE for the editable kind.
//  CScrollBar  range, page and position as in SCROLLINFO; sends SB_ codes to
//              its parent and moves only when the parent sets the position.
//  CButton     push button, check box, radio button, group box (BN_CLICKED).
//  CStatic     text or picture.
//
// Each hosts a Qt widget (HostWidget): key and mouse input reach the control's
// message handlers first, so a subclass can vet or swallow them (OnChar,
// OnKeyDown, OnLButtonDown ...) before the default handling runs.
#include "platform/system/Button.h"
#include "platform/system/ComboBox.h"
#include "platform/system/Edit.h"
#include "platform/system/MultiLineEdit.h"
#include "platform/system/ScrollBar.h"
#include "platform/system/SpinButtonCtrl.h"
#include "platform/system/Static.h"
