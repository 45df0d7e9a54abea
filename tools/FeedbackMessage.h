#pragma once

#include <QByteArray>
#include <QString>

// The feedback exchange with the maker's feedback server: one Latin-1 text
// message per connection, answered with a short reply "WORD" or
// "WORD:detail".
namespace FeedbackMessage {

// Where the feedback goes: the settings FeedbackHost and FeedbackPort, or
// DefaultHost (a placeholder that resolves nowhere) and DefaultPort.
extern const char *const HostKey;     // "FeedbackHost"
extern const char *const PortKey;     // "FeedbackPort"
extern const char *const DefaultHost; // "feedback.example.invalid"
constexpr quint16 DefaultPort = 31337;
QString host();
quint16 port();

struct Sender
{
    QString field1, field2, field3, field4;
};

// "FEEDBACK:Zelvan|<type>|<message>\n\nZelvan Halberd-2.0\n\n<system>\n\n
// <field1> <field2>\n\n<field3> <field4>", nothing after it.
QString build(const QString &type, const QString &message, const QString &systemName,
              const Sender &sender);

// One byte per character: Latin-1, and "?" for every character Latin-1
// lacks (also one beyond the 16-bit range, which takes two UTF-16 units).
QByteArray encode(const QString &text);

struct Reply
{
    enum class Kind
    {
        Success, // the reply word contains "OK"
        Failure, // ... else contains "ERR"
        Other
    };
    Kind kind = Kind::Other;
    QString detail; // the text between the first and the second ":"
};

// The bytes before the first NUL, as UTF-8, split at ":".
Reply parseReply(const QByteArray &bytes);

// Whether the start of a reply is all of it. A reply has no length or end
// mark of its own, and may come in pieces: it is whole when the server hangs
// up, at a NUL (nothing after one is read), or once no further byte could
// change what it says: its word holds "OK"; its word has ended (at ":") and
// holds no "ERR"; or the detail after an "ERR" word has ended (at a second
// ":").
bool replyIsWhole(const QByteArray &bytes);

} // namespace FeedbackMessage
