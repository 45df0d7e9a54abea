/*
 * Builds the outgoing feedback text, turns it into one byte per character, and reads the server's
 * reply. host() and port() read the settings file on every call and fall back to the defaults when
 * the host is blank or the port is outside 1..65535. parseReply() sorts a received reply by its
 * first ":"-separated word, and replyIsWhole() tells a reader, as bytes pile up, when no further
 * byte could change that result.
 */
#include "FeedbackMessage.h"

#include "ProductVersion.h"
#include "SettingsFile.h"

#include <QSettings>
#include <QStringList>
#include <QVector>

namespace FeedbackMessage {

const char *const HostKey = "FeedbackHost";
const char *const PortKey = "FeedbackPort";
const char *const DefaultHost = "feedback.example.invalid";

QString host()
{
    const QString configured =
        SettingsFile::text(*SettingsFile::open(), QString::fromLatin1(HostKey)).trimmed();
    return configured.isEmpty() ? QString::fromLatin1(DefaultHost) : configured;
}

quint16 port()
{
    const int configured = SettingsFile::whole(*SettingsFile::open(), QString::fromLatin1(PortKey));
    // A setting of 0, a negative number or one above 65535 gives DefaultPort instead; 70000, for
    // example, gives 31337.
    return configured > 0 && configured <= 65535 ? quint16(configured) : DefaultPort;
}

QString build(const QString &type, const QString &message, const QString &systemName,
              const Sender &sender)
{
    const QString blank = QStringLiteral(" ");
    const QString gap = QStringLiteral("\n\n");
    return QStringLiteral("FEEDBACK:") + QLatin1String(ProductVersion::Name) + QLatin1Char('|') +
           type + QLatin1Char('|') + message + gap + QLatin1String(ProductVersion::Name) + blank +
           QLatin1String(ProductVersion::CodeName) + QLatin1Char('-') +
           QLatin1String(ProductVersion::Number) + gap + systemName + gap + sender.field1 + blank +
           sender.field2 + gap + sender.field3 + blank + sender.field4;
}

QByteArray encode(const QString &text)
{
    const QVector<uint> characters = text.toUcs4();
    QByteArray bytes;
    bytes.reserve(characters.size());
    // Each code point becomes exactly one byte, so "é€" gives two bytes: 0xE9 and '?'.
    for (const uint c : characters)
        bytes.append(c <= 0xFF ? char(c) : '?');
    return bytes;
}

Reply parseReply(const QByteArray &bytes)
{
    QByteArray received = bytes;
    const int nul = received.indexOf('\0');
    if (nul >= 0)
        received.truncate(nul);
    const QStringList pieces = QString::fromUtf8(received).split(QLatin1Char(':'));
    const QString word = pieces.value(0);
    Reply reply;
    // pieces.value(1) is empty when no ":" follows, so "OK" alone gives an empty detail.
    reply.detail = pieces.value(1);
    // A word holding both, such as "ERROK", counts as Success because "OK" is tested first.
    if (word.contains(QLatin1String("OK")))
        reply.kind = Reply::Kind::Success;
    else if (word.contains(QLatin1String("ERR")))
        reply.kind = Reply::Kind::Failure;
    return reply;
}

bool replyIsWhole(const QByteArray &bytes)
{
    // Nothing after a NUL counts, because parseReply cuts the reply there.
    if (bytes.contains('\0'))
        return true;
    const int wordEnd = bytes.indexOf(':');
    const QByteArray word = wordEnd < 0 ? bytes : bytes.left(wordEnd);
    // Containment only grows as the word does: an "OK" seen stays.
    if (word.contains("OK"))
        return true;
    if (wordEnd < 0)
        return false;
    // After an "ERR" word the detail must end at a second ":"; "ERR:disk" is not whole yet, but
    // "ERR:disk:" is.
    return !word.contains("ERR") || bytes.indexOf(':', wordEnd + 1) >= 0;
}

} // namespace FeedbackMessage
