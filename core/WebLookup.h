#pragma once

#include <QString>
#include <QUrl>

// The address that searches the web for a therapy's name: the search base
// address (a setting that ends where the search text begins) followed by the
// name, percent-encoded so that "&", "#", "+" or "?" in a name are searched for
// rather than read as parts of the address. Only an http or https base is
// accepted; any other base (a file, a program, an empty setting) gives an
// empty QUrl, which the caller does not open.
QUrl webLookupUrl(const QString &baseAddress, const QString &name);

// The search base address in force: the Settings.ini key "WebSearchAddress"
// when it holds one, otherwise the built-in address. Read at every lookup, as
// other readers of the settings file do when they start their work.
QString webSearchBaseAddress();

// The maker's web site, linked from the welcome page: the Settings.ini key
// "WebSiteAddress" when it holds an http or https address, otherwise the
// built-in one.
QUrl webSiteUrl();
