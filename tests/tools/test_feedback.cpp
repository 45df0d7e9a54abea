/*
 * Tests cover how FeedbackMessage builds, encodes and judges messages and replies, where it reads
 * the server from, and the feedback dialog end to end against a local FeedbackServer. Each test
 * function gets a fresh TempHome, fake message boxes and a new server, and the settings file is
 * pointed at that server in init; cleanup drops them in reverse order. Dialog tests fill in the
 * message, click Send, then wait on the status label, the recorded boxes and the dialog's child
 * QTcpSockets. The server keeps every byte it receives and counts connections, and tests change
 * how it answers before a send or between two sends.
 */
#include "FeedbackMessage.h"
#include "feedback.h"

#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// The maker's feedback server as the test plays it: takes one message per
// connection and, once the sender has been quiet for a moment, answers with
// the reply it was given (or stays silent, or hangs up), or with the first of
// the pieces it was given, the next ones when the test asks for them.
class FeedbackServer : public QObject
{
public:
    // What the server does once a connection has been quiet for 30 ms. Reply writes reply and
    // keeps the line open, Silent writes nothing, HangUp closes without a word, ReplyAndHangUp
    // writes and then closes, and Pieces sends only the first piece and leaves the rest to
    // sendNextPiece.
    enum class Answer
    {
        Reply,
        Silent,
        HangUp,
        ReplyAndHangUp,
        Pieces
    };

    // Port 0 lets the system pick a free port, which port() then reports. Each accepted socket
    // gets its own single-shot timer parented to it, so the timer dies with the socket. Every
    // readyRead appends to received and restarts the timer, so the answer goes out only after 30
    // ms without new bytes.
    FeedbackServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // drains all of them.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                auto *quiet = new QTimer(socket);
                quiet->setSingleShot(true);
                quiet->setInterval(30);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, quiet] {
                    received += socket->readAll();
                    quiet->start();
                });
                // The socket is the lambda's context, so the lambda cannot run once that socket
                // has been deleted.
                connect(quiet, &QTimer::timeout, socket, [this, socket] {
                    // Pieces mode remembers this socket so that later calls to sendNextPiece write
                    // to it.
                    if (answer == Answer::Pieces) {
                        answering = socket;
                        sendNextPiece();
                        return;
                    }
                    if (answer == Answer::Reply || answer == Answer::ReplyAndHangUp) {
                        socket->write(reply);
                        socket->flush();
                    }
                    if (answer == Answer::HangUp || answer == Answer::ReplyAndHangUp) {
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    quint16 port() const { return server.serverPort(); }

    // Pieces: sends the next piece, and hangs up after the last one when told.
    void sendNextPiece()
    {
        // answering is a QPointer, so it reads null once the dialog has deleted its socket, and a
        // late call then does nothing. A call with no pieces left also does nothing.
        if (!answering || pieces.isEmpty())
            return;
        answering->write(pieces.takeFirst());
        answering->flush();
        // The hang-up follows the last piece at once, and only when hangUpAfterPieces is set. For
        // example, with {"O","K"} and the flag set, the close comes right after "K".
        if (pieces.isEmpty() && hangUpAfterPieces)
            answering->disconnectFromHost();
    }

    QTcpServer server;
    // "OK" is what parseReply counts as success, as the replies test's first row shows.
    QByteArray reply = "OK";
    Answer answer = Answer::Reply;
    QList<QByteArray> pieces;
    bool hangUpAfterPieces = false;
    // answering is set only in Pieces mode, by the quiet timer.
    QPointer<QTcpSocket> answering;
    // received is the concatenation of every connection's bytes and is never cleared, so a second
    // send adds to it.
    QByteArray received;
    // connections counts accepted sockets, which lets a test check that sending again opened a new
    // connection.
    int connections = 0;
};

// The message with the system's pretty product name and an empty sender. sendsTheMessageAndThanks
// expects the dialog to send exactly this, encoded.
QString defaultMessage(const QString &type, const QString &message)
{
    return FeedbackMessage::build(type, message, QSysInfo::prettyProductName(), {});
}

} // namespace

// The feedback message, the server's replies, and the dialog against a TCP
// server on 127.0.0.1.
class TestFeedback : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // The fake message boxes record each box's title, text and format, so tests can check them
    // with count() and last().
    std::unique_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<FeedbackServer> server;

    // Opening with WriteOnly truncates the file, so the settings hold only this one group. A
    // failed QVERIFY here records the failure and returns from this helper only.
    void pointAt(quint16 port)
    {
        QFile ini(ProgramFolder::settingsPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nFeedbackHost=127.0.0.1\nFeedbackPort=" + QByteArray::number(port) +
                  "\n");
    }

    // These helpers find the dialog's widgets by object name, so they depend on the names staying
    // as they are.
    static QString status(const feedback &dialog)
    {
        return dialog.findChild<QLabel *>("label_Status")->text();
    }
    static QPlainTextEdit *message(const feedback &dialog)
    {
        return dialog.findChild<QPlainTextEdit *>("textEdit_Message");
    }
    static void send(const feedback &dialog)
    {
        dialog.findChild<QPushButton *>("button_Done")->click();
    }
    // findChildren searches every level of children. A count of 0 means every socket of every
    // exchange has been deleted.
    static int sockets(const feedback &dialog)
    {
        return dialog.findChildren<QTcpSocket *>().size();
    }
    // The port was free for a moment and is closed again when gone goes out of scope. The result
    // is 0 only when listening failed, and callers reject that with QVERIFY.
    static quint16 aClosedPort()
    {
        QTcpServer gone;
        return gone.listen(QHostAddress::LocalHost, 0) ? gone.serverPort() : 0;
    }

private Q_SLOTS:
    // The server must exist before pointAt so that its port is known.
    void init()
    {
        home = std::make_unique<TempHome>();
        home->programFolder();
        boxes = std::make_unique<FakeMessageBoxes>();
        server = std::make_unique<FeedbackServer>();
        pointAt(server->port());
    }
    // The server is dropped first, so it stops listening before the boxes and the home go.
    void cleanup()
    {
        server.reset();
        boxes.reset();
        home.reset();
    }

    // Each row gives the inputs and the exact bytes the encoded message must have. The four sender
    // fields appear as two pairs joined by a space, and two empty fields still give " ".
    void messageBytes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QStringList>("sender");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("a bug, empty sender")
            << "Report a bug"
            << "It froze"
            << "Some OS 12" << QStringList{"", "", "", ""}
            << QByteArray("FEEDBACK:Zelvan|Report a bug|It froze\n\nZelvan Halberd-2.0\n\n"
                          "Some OS 12\n\n \n\n ");
        // Characters outside Latin-1 become '?', and ü and ß become the single bytes 0xfc and
        // 0xdf. The literal is split after \xdf because a following 'e' would otherwise be read as
        // part of that hex escape.
        QTest::newRow("line breaks and characters Latin-1 lacks")
            << "General Feedback" << QString::fromUtf8("Grüße\nfrom 音 → 😀.") << "X"
            << QStringList{"a", "b", "c", "d"}
            << QByteArray("FEEDBACK:Zelvan|General Feedback|Gr\xfc\xdf"
                          "e\nfrom ? ? ?.\n\nZelvan Halberd-2.0\n\nX\n\na b\n\nc d");
        // Text made only of blanks is sent as it is, and an empty system leaves an empty section.
        QTest::newRow("blanks alone, nothing trimmed")
            << "Feature Suggestion"
            << "  "
            << "" << QStringList{"", "", "", ""}
            << QByteArray(
                   "FEEDBACK:Zelvan|Feature Suggestion|  \n\nZelvan Halberd-2.0\n\n\n\n \n\n ");
    }
    // The list column stands in for the four-field sender and is unpacked here into the braced
    // argument.
    void messageBytes()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, system);
        QFETCH(QStringList, sender);
        QFETCH(QByteArray, bytes);
        const QString built = FeedbackMessage::build(
            type, text, system, {sender.at(0), sender.at(1), sender.at(2), sender.at(3)});
        QCOMPARE(FeedbackMessage::encode(built), bytes);
    }

    // kind is compared as an int: 0 means success, 1 failure, 2 anything else.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind"); // 0 success, 1 failure, 2 other
        QTest::addColumn<QString>("detail");
        QTest::newRow("OK") << QByteArray("OK") << 0 << "";
        QTest::newRow("OK and a line end") << QByteArray("OK\r\n") << 0 << "";
        QTest::newRow("ERR with detail")
            << QByteArray("ERR:Quota exceeded") << 1 << "Quota exceeded";
        QTest::newRow("ERR alone") << QByteArray("ERR") << 1 << "";
        // The detail stops at the next colon, so "ERR:first:second" gives "first".
        QTest::newRow("more colons") << QByteArray("ERR:first:second") << 1 << "first";
        // OK anywhere wins, even with ERR before it in the same word.
        QTest::newRow("both words") << QByteArray("xERRxOKx") << 0 << "";
        QTest::newRow("lower case") << QByteArray("ok") << 2 << "";
        // Reading stops at the first NUL. "ERR:cut\0rest" gives the detail "cut", and a NUL in
        // first place leaves nothing to judge.
        QTest::newRow("read up to NUL") << QByteArray("ERR:cut\0rest", 12) << 1 << "cut";
        QTest::newRow("NUL first") << QByteArray("\0OK", 3) << 2 << "";
        QTest::newRow("something else") << QByteArray("HELLO") << 2 << "";
    }
    void replies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        const auto reply = FeedbackMessage::parseReply(bytes);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.detail, detail);
    }

    // A reply may come in pieces: it is whole only once nothing more could
    // change what it says (the server's hang-up ends it too, in the dialog).
    void replyEnds_data()
    {
        // OK anywhere makes a reply whole at once. ERR and its detail could still grow, so they
        // are whole only after a colon following the detail, or after a NUL. A NUL anywhere ends
        // the reply, and any other word is whole once a colon follows it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::newRow("nothing yet") << QByteArray() << false;
        QTest::newRow("half of OK") << QByteArray("O") << false;
        QTest::newRow("OK") << QByteArray("OK") << true;
        QTest::newRow("OK inside a longer word") << QByteArray("xOK") << true;
        QTest::newRow("OK after ERR in one word") << QByteArray("xERRxOK") << true;
        QTest::newRow("part of ERR") << QByteArray("ER") << false;
        QTest::newRow("ERR, the word may go on") << QByteArray("ERR") << false;
        QTest::newRow("ERR and a colon") << QByteArray("ERR:") << false;
        QTest::newRow("a detail that may go on") << QByteArray("ERR:fu") << false;
        QTest::newRow("a detail ended by a colon") << QByteArray("ERR:full:") << true;
        QTest::newRow("a detail ended by a NUL") << QByteArray("ERR:full\0", 9) << true;
        QTest::newRow("part of a word ended by a NUL") << QByteArray("ER\0R", 4) << true;
        QTest::newRow("another word, not ended") << QByteArray("HELLO") << false;
        QTest::newRow("another word, ended") << QByteArray("HELLO:") << true;
    }
    void replyEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QCOMPARE(FeedbackMessage::replyIsWhole(bytes), whole);
    }

    // Without the settings file, host and port fall back to built-in defaults. After pointAt they
    // come from the file, read anew on each call.
    void theServerIsASetting()
    {
        QFile::remove(ProgramFolder::settingsPath());
        QCOMPARE(FeedbackMessage::host(), QString("feedback.example.invalid"));
        QCOMPARE(FeedbackMessage::port(), quint16(31337));
        pointAt(4000);
        QCOMPARE(FeedbackMessage::host(), QString("127.0.0.1"));
        QCOMPARE(FeedbackMessage::port(), quint16(4000));
    }

    // Index 2 of the type box is "Report a bug", as the expected bytes show. The status is
    // compared right after the click with no wait, so the dialog sets it before the click returns.
    // On success the message is cleared and no box is shown.
    void sendsTheMessageAndThanks()
    {
        feedback dialog;
        QCOMPARE(dialog.windowTitle(), QString("Send Feedback"));
        auto *type = dialog.findChild<QComboBox *>("comboBox_FeedbackType");
        QCOMPARE(type->currentText(), QString("General Feedback"));
        type->setCurrentIndex(2);
        const QString text = QString::fromUtf8("The countdown stops at 00:00:01 — twice.\nÄ");
        message(dialog)->setPlainText(text);
        send(dialog);
        QCOMPARE(status(dialog), QString("Connected - Sending Feedback..."));
        QTRY_COMPARE(status(dialog), QString("Feedback Upload Successful - Thank You"));
        QCOMPARE(server->received, FeedbackMessage::encode(defaultMessage("Report a bug", text)));
        QVERIFY(message(dialog)->toPlainText().isEmpty());
        QCOMPARE(boxes->count(), 0);
    }

    // The detail ends at the second colon. The status label shows it as plain text with the tags
    // visible, while the box is rich text with the detail HTML-escaped, so neither of them renders
    // the server's markup.
    void aRefusalIsShownAsText()
    {
        server->reply = "ERR:<b>Quota</b> & more:ignored";
        feedback dialog;
        message(dialog)->setPlainText("hello");
        send(dialog);
        QTRY_COMPARE(boxes->count(), 1);
        QCOMPARE(status(dialog), QString("Feedback Upload Failed : <b>Quota</b> & more"));
        QCOMPARE(dialog.findChild<QLabel *>("label_Status")->textFormat(), Qt::PlainText);
        QCOMPARE(boxes->last().title, QString("Feedback Server"));
        QCOMPARE(boxes->last().text, QString("<b>Feedback Server Replied</b><br><br>"
                                             "&lt;b&gt;Quota&lt;/b&gt; &amp; more"));
        QCOMPARE(boxes->last().textFormat, Qt::RichText);
        QCOMPARE(message(dialog)->toPlainText(), QString("hello"));
    }

    // The network may cut a reply anywhere. Each piece goes out only once
    // the dialog has read the one before; the reply counts once it is whole.
    void aReplyInPiecesIsReadWhole_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("hangUp");     // after the last piece
        QTest::addColumn<QString>("shown");   // in label_Status at the end
        QTest::addColumn<QString>("refusal"); // the box's detail; empty: no box
        const QString thanks = "Feedback Upload Successful - Thank You";
        // "ERR:full" is not whole by replyIsWhole, so here it is the hang-up that ends the reply.
        QTest::newRow("a refusal cut in its word, then a hang-up")
            << QList<QByteArray>{"ER", "R:full"} << true << "Feedback Upload Failed : full"
            << "full";
        QTest::newRow("a refusal cut in its word, its detail ended by a colon")
            << QList<QByteArray>{"ER", "R:full:"} << false << "Feedback Upload Failed : full"
            << "full";
        QTest::newRow("a refusal cut in its detail, then a hang-up")
            << QList<QByteArray>{"ERR:fu", "ll"} << true << "Feedback Upload Failed : full"
            << "full";
        // The NUL in the last piece makes "ERR:full" whole with no hang-up.
        QTest::newRow("a refusal in three pieces, ended by a NUL")
            << QList<QByteArray>{"E", "RR:fu", QByteArray("ll\0", 3)} << false
            << "Feedback Upload Failed : full"
            << "full";
        QTest::newRow("thanks cut in two") << QList<QByteArray>{"O", "K"} << false << thanks << "";
        QTest::newRow("thanks cut in two, then a hang-up")
            << QList<QByteArray>{"O", "K"} << true << thanks << "";
    }
    // The dialog creates its socket during the click, so it can be found right after send.
    void aReplyInPiecesIsReadWhole()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, hangUp);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        server->answer = FeedbackServer::Answer::Pieces;
        server->pieces = pieces;
        server->hangUpAfterPieces = hangUp;
        feedback dialog;
        message(dialog)->setPlainText("hello");
        send(dialog);
        QTcpSocket *connection = dialog.findChild<QTcpSocket *>();
        QVERIFY(connection);
        // Connected after the dialog: runs once the dialog has read.
        connect(connection, &QTcpSocket::readyRead, server.get(),
                [this] { server->sendNextPiece(); });
        QTRY_COMPARE(status(dialog), shown);
        // Every piece went out, which shows the dialog kept reading until the reply was whole
        // instead of judging the first piece alone.
        QVERIFY(server->pieces.isEmpty());
        // Each exchange deletes its socket, whether it ended by a whole reply or by a hang-up.
        QTRY_COMPARE(sockets(dialog), 0);
        if (refusal.isEmpty()) {
            QCOMPARE(boxes->count(), 0);
            QVERIFY(message(dialog)->toPlainText().isEmpty());
        } else {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, "<b>Feedback Server Replied</b><br><br>" + refusal);
            QCOMPARE(message(dialog)->toPlainText(), QString("hello"));
        }
    }

    // A server that never makes its reply whole is given up at the time
    // limit, and the user is told; the message stays, and the next send
    // works.
    void aReplyNeverMadeWholeIsGivenUp_data()
    {
        QTest::addColumn<QByteArray>("sent"); // then silence; empty: nothing at all
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("part of a refusal") << QByteArray("ER");
        QTest::newRow("part of thanks") << QByteArray("O");
        QTest::newRow("a word that never ends") << QByteArray("HELLO");
    }
    // An empty row writes nothing at all. The other rows write a reply that never becomes whole.
    void aReplyNeverMadeWholeIsGivenUp()
    {
        QFETCH(QByteArray, sent);
        server->answer =
            sent.isEmpty() ? FeedbackServer::Answer::Silent : FeedbackServer::Answer::Reply;
        server->reply = sent;
        feedback dialog;
        // The last wait, 1000 ms, keeps the give-up well within QTRY's default 5 s timeout.
        dialog.setWaits(3000, 3000, 200, 1000);
        message(dialog)->setPlainText("anyone there?");
        send(dialog);
        QTRY_COMPARE(status(dialog),
                     QString("OSD Servers Did Not Answer - Please Try Again Later"));
        QTRY_COMPARE(sockets(dialog), 0);
        QCOMPARE(message(dialog)->toPlainText(), QString("anyone there?"));
        QCOMPARE(boxes->count(), 0);

        // The same dialog sends again on a new connection, so the server counts 2.
        server->answer = FeedbackServer::Answer::Reply;
        server->reply = "OK";
        send(dialog);
        QTRY_COMPARE(status(dialog), QString("Feedback Upload Successful - Thank You"));
        QCOMPARE(server->connections, 2);
    }

    // The server refuses and hangs up at once. The refusal's box runs events
    // while it is open, as a real one does, so the hang-up arrives while it
    // is on screen; the exchange was over before the box came up, and the
    // dialog neither reacts to the hang-up nor touches the socket afterwards.
    void aHangUpWhileTheRefusalIsShown()
    {
        // The server writes the refusal and closes right away.
        server->reply = "ERR:full";
        server->answer = FeedbackServer::Answer::ReplyAndHangUp;
        feedback dialog;
        dialog.setWaits(500, 500, 200);
        bool connectionEnded = false;
        // The lambda answers true, and records it, only once no child socket of the dialog is
        // still connected. connectionEnded being set by the time the box has been counted shows
        // that this state was reached while the box was up.
        boxes->runEventsWhileShown([&] {
            for (QTcpSocket *socket : dialog.findChildren<QTcpSocket *>())
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    return false;
            return connectionEnded = true;
        });
        message(dialog)->setPlainText("hello");
        send(dialog);
        QTRY_COMPARE(boxes->count(), 1);
        QVERIFY(connectionEnded);
        QCOMPARE(boxes->last().text, QString("<b>Feedback Server Replied</b><br><br>full"));
        QCOMPARE(status(dialog), QString("Feedback Upload Failed : full"));
        QCOMPARE(message(dialog)->toPlainText(), QString("hello"));
        QTRY_COMPARE(sockets(dialog), 0);
        // Usable afterwards: the next send is thanked.
        boxes->runEventsWhileShown(nullptr);
        server->answer = FeedbackServer::Answer::Reply;
        server->reply = "OK";
        send(dialog);
        QTRY_COMPARE(status(dialog), QString("Feedback Upload Successful - Thank You"));
        // A success shows no box, so the count stays at the refusal's single box.
        QCOMPARE(boxes->count(), 1);
    }

    // A reply is a word and a short detail: what comes beyond its first
    // MaxReplyBytes is never read, and once those are in the exchange ends
    // at once, whether the server goes on sending, keeps the line open or
    // hangs up; it never waits for the time limit (here far beyond the
    // test's own). A refusal's detail shows its start, on one line of the
    // status line's width.
    void aLongReplyEndsTheExchangeAtOnce_data()
    {
        // lines repeats the 7-byte "a line\n" until it holds at least twice MaxReplyBytes, so a
        // detail of many lines runs past the limit.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("shown"); // the start of the status line
        QTest::addColumn<bool>("refused");
        const QByteArray tenMegabytes(10 * 1024 * 1024, 'x');
        const QString noAnswer = "OSD Servers Did Not Answer - Please Try Again Later";
        QByteArray lines;
        while (lines.size() < 2 * feedback::MaxReplyBytes)
            lines += "a line\n";
        // Exactly MaxReplyBytes of one word with no colon is never whole, yet reaching the limit
        // ends the exchange, and this is reported as no answer.
        QTest::newRow("4096 bytes of a word that never ends")
            << QByteArray(int(feedback::MaxReplyBytes), 'H') << false << noAnswer << false;
        QTest::newRow("10 MB of another word")
            << "HELLO" + tenMegabytes << false << noAnswer << false;
        QTest::newRow("10 MB of another word, then a hang-up")
            << "HELLO" + tenMegabytes << true << noAnswer << false;
        QTest::newRow("a refusal with 10 MB of detail")
            << "ERR:" + tenMegabytes << false << "Feedback Upload Failed : xxxxxxxxxx" << true;
        // The newlines in the detail show as spaces on the status line.
        QTest::newRow("a refusal with a detail of many lines")
            << "ERR:" + lines << false << "Feedback Upload Failed : a line a line a line" << true;
    }
    void aLongReplyEndsTheExchangeAtOnce()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, hangUp);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        server->reply = reply;
        server->answer =
            hangUp ? FeedbackServer::Answer::ReplyAndHangUp : FeedbackServer::Answer::Reply;
        feedback dialog;
        // With the last wait at 10 minutes, only the byte limit can end these exchanges within the
        // 60 s QTRY below.
        dialog.setWaits(3000, 3000, 200, 10 * 60 * 1000);
        // Shown so the label has a real width for the check that the text fits.
        dialog.show();
        message(dialog)->setPlainText("hello");
        send(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(status(dialog).startsWith(shown), 60000);
        QTRY_COMPARE(sockets(dialog), 0);
        QCOMPARE(message(dialog)->toPlainText(), QString("hello"));

        const QLabel *label = dialog.findChild<QLabel *>("label_Status");
        const QString text = label->text();
        QVERIFY2(!text.contains('\n'), qPrintable(text));
        QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width(),
                 qPrintable(text));
        QCOMPARE(boxes->count(), refused ? 1 : 0);
        if (refused) {
            // A refusal longer than the label is cut with an ellipsis (U+2026).
            QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text)); // elided
            // The "ERR:" prefix counts toward the limit. With a limit of N, the box gets the N-4
            // detail bytes that follow it, escaped.
            const QByteArray detail = reply.mid(4, int(feedback::MaxReplyBytes) - 4);
            QCOMPARE(boxes->last().text, "<b>Feedback Server Replied</b><br><br>" +
                                             QString::fromLatin1(detail).toHtmlEscaped());
        }
    }

    // Tab moves the focus in the form's order, out of the message too: a tab
    // is never typed into it.
    void tabMovesTheFocusInTheFormsOrder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("to");
        QTest::newRow("type to message") << "comboBox_FeedbackType" << false << "textEdit_Message";
        QTest::newRow("message to Send") << "textEdit_Message" << false << "button_Done";
        QTest::newRow("Send to Close") << "button_Done" << false << "button_Close";
        QTest::newRow("message back to type")
            << "textEdit_Message" << true << "comboBox_FeedbackType";
    }
    void tabMovesTheFocusInTheFormsOrder()
    {
        QFETCH(QString, from);
        QFETCH(bool, backwards);
        QFETCH(QString, to);
        feedback dialog;
        dialog.show();
        // Keyboard focus only works in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        message(dialog)->setPlainText("Typed");
        auto *start = dialog.findChild<QWidget *>(from);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QTest::keyClick(start, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_VERIFY(dialog.findChild<QWidget *>(to)->hasFocus());
        // The message is unchanged, which shows that no tab was typed into it.
        QCOMPARE(message(dialog)->toPlainText(), QString("Typed"));
    }

    void anEmptyMessageIsNotSent()
    {
        feedback dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Focus starts on Close, so focus on the message afterwards shows that the dialog moved it
        // there.
        dialog.findChild<QPushButton *>("button_Close")->setFocus();
        send(dialog);
        QTRY_VERIFY(message(dialog)->hasFocus());
        // The 50 ms wait gives any connection attempt time to reach the server before connections
        // is checked.
        QTest::qWait(50);
        QCOMPARE(server->connections, 0);
        QVERIFY(status(dialog).isEmpty());
    }

    void aRefusedPortFailsAtOnceAndKeepsTheMessage()
    {
        const quint16 closedPort = aClosedPort();
        QVERIFY(closedPort != 0);
        pointAt(closedPort);
        feedback dialog;
        message(dialog)->setPlainText("still here");
        QElapsedTimer clock;
        clock.start();
        send(dialog);
        // Elapsed time is taken right after the click. The refusal is reported within that call,
        // well before the connect wait would run out.
        QVERIFY2(clock.elapsed() < feedback::ConnectWaitMs,
                 "a refused connection must not wait for the time limit");
        // Compared with no wait: the failure is already shown when send returns.
        QCOMPARE(status(dialog), QString("Failed To Connect To OSD Servers"));
        QCOMPARE(message(dialog)->toPlainText(), QString("still here"));
        QCOMPARE(boxes->count(), 0);
    }

    // A server still silent leaves the dialog waiting for its reply; one
    // that hung up without a word did not take the message. Either way the
    // dialog stays usable and the message stays.
    void aSilentServerLeavesTheDialogUsable_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        // A silent server leaves the status unchanged, so this QTRY_COMPARE passes at once.
        QTest::newRow("never answers")
            << int(FeedbackServer::Answer::Silent) << "Connected - Sending Feedback...";
        QTest::newRow("hangs up without a word")
            << int(FeedbackServer::Answer::HangUp)
            << "OSD Servers Did Not Answer - Please Try Again Later";
    }
    void aSilentServerLeavesTheDialogUsable()
    {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        server->answer = FeedbackServer::Answer(answer);
        feedback dialog;
        dialog.setWaits(500, 500, 200);
        dialog.show();
        message(dialog)->setPlainText("anyone there?");
        send(dialog);
        QTRY_VERIFY(!server->received.isEmpty());
        QTRY_COMPARE(status(dialog), shown);
        QCOMPARE(message(dialog)->toPlainText(), QString("anyone there?"));
        QCOMPARE(boxes->count(), 0);
        // Sending again opens a second connection; closing works.
        server->answer = FeedbackServer::Answer::Reply;
        // This send starts while the first exchange may still be waiting, and it opens a second
        // connection.
        send(dialog);
        QTRY_COMPARE(status(dialog), QString("Feedback Upload Successful - Thank You"));
        QCOMPARE(server->connections, 2);
        dialog.findChild<QPushButton *>("button_Close")->click();
        QVERIFY(!dialog.isVisible());
    }

    // Every exchange, however it ends, lets its socket go: one that never
    // hears a whole reply at the time limit (a refusal by then counts).
    void eachSocketGoesWhenItsExchangeEnds_data()
    {
        // Some values are control words handled in the test function, and the rest are written as
        // the reply. "HELLO:" is whole but neither OK nor ERR, so it still counts as no answer.
        QTest::addColumn<QString>("answer"); // how the server answers
        QTest::addColumn<QString>("shown");
        const QString noAnswer = "OSD Servers Did Not Answer - Please Try Again Later";
        QTest::newRow("thanks") << "OK"
                                << "Feedback Upload Successful - Thank You";
        QTest::newRow("refusal") << "ERR:full"
                                 << "Feedback Upload Failed : full";
        QTest::newRow("another word, not ended") << "HELLO" << noAnswer;
        QTest::newRow("another word, ended") << "HELLO:" << noAnswer;
        QTest::newRow("another word, then a hang-up") << "HELLO, hang up" << noAnswer;
        // toLatin1 turns this into a single zero byte, which ends the reply at once with nothing
        // to judge.
        QTest::newRow("a NUL") << QString(QChar(0)) << noAnswer;
        QTest::newRow("hangs up") << "hang up" << noAnswer;
        QTest::newRow("no server") << "closed port"
                                   << "Failed To Connect To OSD Servers";
        QTest::newRow("never answers") << "silent" << noAnswer;
    }
    void eachSocketGoesWhenItsExchangeEnds()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        if (answer == "closed port") {
            const quint16 closedPort = aClosedPort();
            QVERIFY(closedPort != 0);
            pointAt(closedPort);
        } else if (answer == "hang up") {
            server->answer = FeedbackServer::Answer::HangUp;
        } else if (answer == "HELLO, hang up") {
            server->answer = FeedbackServer::Answer::ReplyAndHangUp;
            server->reply = "HELLO";
        } else if (answer == "silent") {
            server->answer = FeedbackServer::Answer::Silent;
        } else {
            server->reply = answer.toLatin1();
        }
        feedback dialog;
        dialog.setWaits(500, 500, 200, 2000);
        message(dialog)->setPlainText("hello");
        send(dialog);
        // A refused port never reaches the server, so that row skips waiting for received bytes.
        if (answer != "closed port")
            QTRY_VERIFY(!server->received.isEmpty());
        QTRY_COMPARE(sockets(dialog), 0);
        // After 100 ms the count is checked again, to show that no socket comes back and the
        // status has settled.
        QTest::qWait(100);
        QCOMPARE(sockets(dialog), 0);
        QCOMPARE(status(dialog), shown);
    }

    // The dialog closed while its sends wait for their replies: its sockets
    // end with it, and none of them reaches a slot of the dialog once its
    // destructor has begun (its widgets would be gone by then).
    void closingWhileSendsWaitReachesNoSlotOfTheDialog_data()
    {
        QTest::addColumn<int>("sends");
        QTest::newRow("one send waiting") << 1;
        QTest::newRow("two sends waiting") << 2;
    }
    void closingWhileSendsWaitReachesNoSlotOfTheDialog()
    {
        QFETCH(int, sends);
        server->answer = FeedbackServer::Answer::Silent;
        // Made on the heap so the test controls exactly when the destructor runs.
        auto *dialog = new feedback;
        dialog->setWaits(500, 500, 200);
        dialog->show();
        message(*dialog)->setPlainText("anyone there?");
        for (int i = 0; i < sends; ++i)
            send(*dialog);
        QTRY_COMPARE(server->connections, sends);
        // A snapshot taken before the delete, one socket per send.
        const QList<QTcpSocket *> waiting = dialog->findChildren<QTcpSocket *>();
        QCOMPARE(waiting.size(), sends);

        // Every signal a socket gives from its end on is looked at first: a
        // dialog still among its receivers would have a slot called.
        bool destroying = false;
        int reachingTheDialog = 0;
        int ended = 0;
        for (QTcpSocket *socket : waiting) {
            // QObject::disconnect with the dialog as receiver returns true only if some connection
            // from this socket to the dialog still existed. Each such case is counted, and the
            // disconnect also stops that slot from being called. The socket pointer is captured by
            // value for each loop turn.
            const auto look = [&, socket] {
                if (destroying && QObject::disconnect(socket, nullptr, dialog, nullptr))
                    ++reachingTheDialog;
            };
            QObject::connect(socket, &QIODevice::aboutToClose, look);
            QObject::connect(socket, &QAbstractSocket::stateChanged, look);
            // ended counts the sockets destroyed, so reaching sends shows that all of them went
            // with the dialog.
            QObject::connect(socket, &QObject::destroyed, [&ended] { ++ended; });
        }
        destroying = true;
        delete dialog;
        QCOMPARE(reachingTheDialog, 0);
        QCOMPARE(ended, sends);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestFeedback)
#include "test_feedback.moc"
