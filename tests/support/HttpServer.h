#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that lives inside the test process, so
// network code is tested against a real peer: it answers bodies with any
// status, sends HTML error pages, redirects, serves byte ranges (or ignores
// Range like a server without range support), drops the connection, cuts a
// body short after a given number of bytes, trickles it in small pieces, sends
// one that never ends, or never answers at all.
//
// Every connection carries one request and is closed after the answer. A path
// that has no answer set gets a 404 with an HTML page. Bodies are sent piece
// by piece as the socket takes them, so a large body is never copied whole
// into the socket's buffer.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Behaviour
    {
        Answer,      // status line, headers and the whole body
        Drop,        // close the connection without a byte of answer
        Truncate,    // headers announce the whole body, half of it is sent, then close
        StallInBody, // headers announce the whole body, half of it is sent, then nothing
        Stall        // read the request and never answer
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        QList<QPair<QByteArray, QByteArray>> headers; // extra header lines
        Behaviour behaviour = Behaviour::Answer;
        // Answer only: after this many bytes of the body, the connection is
        // closed (headers announce the whole body). -1: never.
        qint64 dropAfterBytes = -1;
        // How many requests are cut short like that; the later ones get the
        // whole answer. -1: every one.
        int dropCount = -1;
        // Trickle: the body goes out in pieces of this size with this pause
        // between them. 0: as fast as the socket takes it.
        int chunkBytes = 0;
        int chunkDelayMs = 0;
        // Answer only: no length is announced and the body is sent over and
        // over, for as long as the peer reads: an answer that never ends.
        bool endless = false;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;                       // with the query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Starts listening on a free port of 127.0.0.1; false when that fails.
    bool listen();
    quint16 port() const { return server.serverPort(); }
    // http://127.0.0.1:<port> followed by path (which starts with "/").
    QUrl url(const QString &path = QStringLiteral("/")) const;
    // The same as text, e.g. for a base address that ends with "/".
    QString address(const QString &path = QStringLiteral("/")) const;

    void setResponse(const QString &path, const Response &response);
    void answer(const QString &path, const QByteArray &body, int status = 200,
                const QByteArray &contentType = "text/plain");
    void answerHtmlError(const QString &path, int status);
    void redirect(const QString &path, const QString &location, int status = 302);
    void drop(const QString &path);
    void truncate(const QString &path, const QByteArray &body);
    void stall(const QString &path);
    void stallInBody(const QString &path, const QByteArray &body);
    // Sends `bytes` bytes of the body and closes the connection, for the first
    // `times` requests of path (-1: all); later requests get the whole answer
    // (or their range of it).
    void dropAfter(const QString &path, const QByteArray &body, qint64 bytes, int times = 1);
    // Sends the body in pieces of chunkBytes with delayMs between them.
    void trickle(const QString &path, const QByteArray &body, int chunkBytes, int delayMs);
    // Answers status with `page` sent over and over in pieces of chunkBytes,
    // delayMs apart, never ending, with the extra header lines given.
    void answerEndlessly(const QString &path, int status, const QByteArray &page, int chunkBytes,
                         int delayMs, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // With true (the default) a "Range: bytes=N-" or "bytes=N-M" request of a
    // 200 answer is served as 206 with Content-Range; with false the whole body
    // comes back as 200.
    void setHonourRange(bool honour) { honourRange = honour; }

    QList<Request> requests() const { return received; }
    QStringList requestedPaths() const;

signals:
    void requestReceived(const QByteArray &path);

private:
    // What is still to go out on one connection.
    struct Outgoing
    {
        QByteArray head;
        QByteArray body; // shared with the response, never copied
        qint64 next = 0; // position in head + [begin, end) of body
        qint64 begin = 0, end = 0;
        qint64 stopAt = -1;     // stop after this many body bytes; -1: send all
        bool dropAtStop = true; // at stopAt: close (true) or fall silent
        int chunkBytes = 0;
        int chunkDelayMs = 0;
        bool endless = false; // the body [begin, end) again and again, for good
        bool waiting = false; // a trickle pause is running
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    void pump(QTcpSocket *socket);

    QTcpServer server;
    QHash<QString, Response> responses;
    QHash<QTcpSocket *, QByteArray> pending;
    QHash<QTcpSocket *, Outgoing> outgoing;
    QList<Request> received;
    bool honourRange = true;
};
