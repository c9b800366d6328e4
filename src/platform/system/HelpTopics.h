#pragma once
// Help: one HTML page per help context id in the help folder of the program's
// data, opened in the user's browser.
//
//     <program data>/help/<context id in lower-case hexadecimal>.html
//     <program data>/help/index.html        the table of contents
//
// e.g. context 0x10080 is "help/10080.html". Only regular files inside the
// help folder are opened (a link that leads outside is refused).
//
// User-interface thread only.
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace HelpTopics {

QString HelpFolder();
// The page of `contextId`, or an empty string when there is none.
QString TopicPage(uint32_t contextId);

// Opens the page of `contextId`; false when there is no page (the caller may
// show the contents then) or when it cannot be opened, which the user is
// told in a message box with the page's path.
bool ShowTopic(uint32_t contextId);
// The same for the contents; a missing contents page is told as well.
bool ShowContents();

// Tests: receives the URL that would open the browser; answers whether it
// opened. Empty function: the desktop's own opener.
void SetOpenerForTesting(std::function<bool(const QUrl&)> opener);

} // namespace HelpTopics
