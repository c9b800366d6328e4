#pragma once
// Notifiers: the people a timer notifies, each a phone number that gets a
// text message through its carrier's e-mail gateway, or an e-mail address.
#include <QString>

#include <memory>
#include <vector>

class CNotifierGroup;

class CNotifierElement {
public:
    enum Kind { None = 0, Text = 1, Email = 2 };

    void SetText(const QString& provider, const QString& addressTemplate, const QString& phone);
    void SetEmail(const QString& address);
    // Same kind and, by kind, the same provider, template and number or the
    // same address, compared exactly.
    bool operator==(const CNotifierElement& other) const;

    QString m_provider;
    QString m_template;
    QString m_phone;
    QString m_email;
    int m_kind = None;
};

// The row of the notification panel that edits one notifier.
class CNotifierRow {
public:
    virtual ~CNotifierRow() = default;
    // Ends the row's window; the group deletes the row object afterwards.
    virtual void DestroyRowWindow() {}
    CNotifierGroup* m_group = nullptr;
};

class CNotifierGroup {
public:
    explicit CNotifierGroup(CNotifierRow* row = nullptr);
    ~CNotifierGroup();
    CNotifierGroup(const CNotifierGroup&) = delete;
    CNotifierGroup& operator=(const CNotifierGroup&) = delete;

    CNotifierRow* m_row;
    CNotifierElement m_element;
};

// A timer's notifiers in panel order.
using CNotifierList = std::vector<std::unique_ptr<CNotifierGroup>>;

// A row-less group holding a copy of the element, at the end of the list.
void AppendNotifier(CNotifierList& list, const CNotifierElement& element);
// The same at the front of the list, where the panel puts the rows it adds.
void PrependNotifier(CNotifierList& list, const CNotifierElement& element);

// The recipient address of a text message: the template with the digits of
// the phone number in place of its first "%s" ("%%" stands for "%"). The
// template is never used as a printf format.
QString FormatGatewayAddress(const QString& addressTemplate, const QString& phone);

// A gateway template is usable when it holds exactly one "%s", an '@'
// followed by a domain, and no white space, CR, LF, NUL, '<' or '>'.
bool IsValidGatewayTemplate(const QString& addressTemplate);

class CControlFile;

// Appends the records of a notifier list (version 1.0, then each notifier
// in list order); false when a record could not be added (the others are).
bool WriteNotifierGroups(const CNotifierList& list, CControlFile& file);

enum class NotifierRecordsResult {
    Read = 0,      // the notifiers were appended
    NoVersion = 1, // a version record is missing
    Newer = 2,     // written by a newer version
};
// Appends the notifiers read from the records (row-less groups), e-mail
// notifiers first.
NotifierRecordsResult ReadNotifierGroups(CNotifierList& list, CControlFile& file);
