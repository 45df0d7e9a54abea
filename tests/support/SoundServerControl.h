#pragma once

#include <QString>
#include <QStringList>

// Changes what the test's own sound server (PrivateSoundServer) offers while
// a test runs, as a practitioner's computer does when headphones are plugged
// in or switched off: sinks come and go, and the default changes. Each
// returns false, with the reason in *error, when pactl refuses.
namespace SoundServerControl {

// The server's null sink without rewinds (exact starts), and one that
// rewinds as a sound card's sink does (what a stream closed too early loses).
inline const QString PlainSink = QStringLiteral("ci_sink");
inline const QString RewindingSink = QStringLiteral("ci_rewinding_sink");

bool pactl(const QStringList &arguments, QString *output = nullptr, QString *error = nullptr);
// A null sink of that name; `rewinds` false gives one like PlainSink.
bool loadNullSink(const QString &name, bool rewinds, QString *error = nullptr);
bool unloadSink(const QString &name, QString *error = nullptr);
bool loadModule(const QString &module, QString *error = nullptr);
// The server's default sink becomes `name` (waits until the server says so,
// within seconds).
bool makeDefault(const QString &name, QString *error = nullptr);
// Waits until the server lists `name` (or no longer does).
bool waitUntilListed(const QString &name, bool listed, QString *error = nullptr);

} // namespace SoundServerControl
