/*
 * Serves scripted HTTP answers on a loopback port that the system picks, for tests of downloads.
 * The setup methods store one Response per path. onReadyRead gathers a request up to its blank
 * line, records it and passes it to respond, which takes the stored answer or a 404 page, applies
 * a byte range, builds the head and queues an Outgoing record for the socket. pump then writes
 * head and body in pieces as the socket drains, pacing, cutting, stalling or repeating the body as
 * the Response asks, and ends the connection when done. Every answer carries Connection: close.
 */
#include "HttpServer.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {

// Codes not listed get the generic phrase "Status"; the phrase goes in the status line and in the
// error pages.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray htmlPage(int status)
{
    // e.g. status 404 titles and heads the page "404 Not Found".
    const QByteArray code = QByteArray::number(status) + ' ' + reasonPhrase(status);
    return "<!DOCTYPE html>\n<html><head><title>" + code + "</title></head>\n<body><h1>" + code +
           "</h1><p>The server could not answer this request.</p></body></html>\n";
}

// The first and last byte a Range header asks for, clamped to the body;
// false when the header is not a single byte range we understand.
bool parseRange(const QByteArray &header, qint64 size, qint64 *first, qint64 *last)
{
    // Matches only one range with a start: "bytes=100-" or "bytes=100-199"; suffix ranges such as
    // "bytes=-500" and lists do not match. Only the last byte is clamped, e.g. "bytes=100-999999"
    // on a 5000-byte body gives 100 to 4999; a first byte past the end is answered with 416 by
    // respond.
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch m = range.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch())
        return false;
    *first = m.captured(1).toLongLong();
    *last = m.captured(2).isEmpty() ? size - 1 : qMin(m.captured(2).toLongLong(), size - 1);
    return true;
}

} // namespace

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer()
{
    // Sockets still open (stalled answers) report their end while they are
    // destroyed; by then the bookkeeping they would touch must not be used.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
        // Disconnecting first keeps the disconnected handler, which edits pending and outgoing,
        // from running during abort.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    // Connections not yet taken with nextPendingConnection are children of the server, not of this
    // object.
    for (QTcpSocket *socket : server.findChildren<QTcpSocket *>()) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    server.close();
}

bool HttpServer::listen()
{
    // Port 0 lets the system choose a free port; serverPort() then reports it to address().
    return server.listen(QHostAddress::LocalHost, 0);
}

QUrl HttpServer::url(const QString &path) const
{
    return QUrl(address(path));
}

QString HttpServer::address(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
}

void HttpServer::setResponse(const QString &path, const Response &response)
{
    // A later setting for the same path replaces the earlier one; lookup compares the request
    // target exactly, query string included.
    responses.insert(path, response);
}

void HttpServer::answer(const QString &path, const QByteArray &body, int status,
                        const QByteArray &contentType)
{
    Response r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    setResponse(path, r);
}

void HttpServer::answerHtmlError(const QString &path, int status)
{
    answer(path, htmlPage(status), status, "text/html; charset=utf-8");
}

void HttpServer::redirect(const QString &path, const QString &location, int status)
{
    Response r;
    r.status = status;
    r.body = htmlPage(status);
    r.contentType = "text/html";
    r.headers.append(qMakePair(QByteArray("Location"), location.toUtf8()));
    setResponse(path, r);
}

void HttpServer::drop(const QString &path)
{
    Response r;
    // The rest of the Response goes unused: respond aborts the socket before writing anything.
    r.behaviour = Behaviour::Drop;
    setResponse(path, r);
}

void HttpServer::truncate(const QString &path, const QByteArray &body)
{
    Response r;
    r.body = body;
    r.contentType = "application/octet-stream";
    r.behaviour = Behaviour::Truncate;
    setResponse(path, r);
}

void HttpServer::stallInBody(const QString &path, const QByteArray &body)
{
    Response r;
    r.body = body;
    r.behaviour = Behaviour::StallInBody;
    setResponse(path, r);
}

void HttpServer::dropAfter(const QString &path, const QByteArray &body, qint64 bytes, int times)
{
    Response r;
    r.body = body;
    r.contentType = "application/octet-stream";
    // The first `times` requests are cut after `bytes` body bytes; a negative `times` cuts every
    // request, because respond counts down only positive counts, and 0 cuts none.
    r.dropAfterBytes = bytes;
    r.dropCount = times;
    setResponse(path, r);
}

void HttpServer::trickle(const QString &path, const QByteArray &body, int chunkBytes, int delayMs)
{
    Response r;
    r.body = body;
    r.contentType = "application/octet-stream";
    r.chunkBytes = chunkBytes;
    r.chunkDelayMs = delayMs;
    setResponse(path, r);
}

void HttpServer::answerEndlessly(const QString &path, int status, const QByteArray &page,
                                 int chunkBytes, int delayMs,
                                 const QList<QPair<QByteArray, QByteArray>> &headers)
{
    Response r;
    r.status = status;
    r.body = page;
    r.contentType = "text/html";
    r.headers = headers;
    r.chunkBytes = chunkBytes;
    r.chunkDelayMs = delayMs;
    r.endless = true;
    setResponse(path, r);
}

void HttpServer::stall(const QString &path)
{
    Response r;
    r.behaviour = Behaviour::Stall;
    setResponse(path, r);
}

QStringList HttpServer::requestedPaths() const
{
    QStringList paths;
    // In arrival order, repeats kept.
    for (const Request &r : received)
        paths.append(QString::fromUtf8(r.path));
    return paths;
}

void HttpServer::onNewConnection()
{
    // One signal may stand for several connections, so all queued ones are taken.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending.remove(socket);
            outgoing.remove(socket);
            // Deleted later, not at once, because the signal is emitted from within the socket.
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    // Bytes collect per socket until the blank line that ends the head; a request body is never
    // read.
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;

    // Split on LF alone and trimmed, so CRLF and bare LF both work; header names are lowercased,
    // e.g. "Range: bytes=0-9" is stored as "range" with "bytes=0-9".
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Whatever arrived after the head is thrown away with it.
    buffer.clear();
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    received.append(request);
    // A slot connected directly runs before respond looks up the path, so it can still change that
    // path's answer.
    emit requestReceived(request.path);
    respond(socket, request);
}

void HttpServer::respond(QTcpSocket *socket, const Request &request)
{
    const QString path = QString::fromUtf8(request.path);
    Response r;
    // A path with no stored answer gets a 404 page.
    if (responses.contains(path)) {
        r = responses.value(path);
    } else {
        r.status = 404;
        r.body = htmlPage(404);
        r.contentType = "text/html; charset=utf-8";
    }

    switch (r.behaviour) {
    // Stall writes nothing and keeps the socket open until the peer gives up or the destructor
    // aborts it; Drop resets the connection without an answer.
    case Behaviour::Stall:
        return;
    case Behaviour::Drop:
        socket->abort();
        return;
    case Behaviour::Answer:
    case Behaviour::Truncate:
    case Behaviour::StallInBody:
        break;
    }

    int status = r.status;
    QList<QPair<QByteArray, QByteArray>> headers = r.headers;
    const qint64 size = r.body.size();
    qint64 begin = 0, end = size;
    qint64 first = 0, last = 0;
    if (honourRange && status == 200 && r.behaviour == Behaviour::Answer &&
        request.headers.contains("range") &&
        parseRange(request.headers.value("range"), size, &first, &last)) {
        if (first >= size) {
            status = 416;
            begin = end = 0;
            headers.append(
                qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        } else {
            status = 206;
            begin = first;
            end = last + 1;
            headers.append(
                qMakePair(QByteArray("Content-Range"), "bytes " + QByteArray::number(first) + '-' +
                                                           QByteArray::number(last) + '/' +
                                                           QByteArray::number(size)));
        }
    }
    // A 416 stored as the status sends no body either, e.g. Content-Length 0.
    if (status == 416)
        end = begin;
    if (honourRange)
        headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));

    // Only a plain answer with a non-empty page repeats; pump takes positions modulo the page
    // length, which must not be zero.
    const bool endless = r.endless && r.behaviour == Behaviour::Answer && !r.body.isEmpty();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                      "\r\nContent-Type: " + r.contentType;
    // Without a length the body lasts until the connection closes.
    if (!endless)
        head += "\r\nContent-Length: " + QByteArray::number(end - begin);
    head += "\r\nConnection: close\r\n";
    for (const auto &h : headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";

    Outgoing out;
    out.head = head;
    out.body = r.body;
    out.begin = begin;
    // HEAD gets the head alone, its Content-Length still the length a GET would get.
    out.end = request.method == "HEAD" ? begin : end;
    out.chunkBytes = r.chunkBytes;
    out.chunkDelayMs = r.chunkDelayMs;
    out.endless = endless && request.method != "HEAD";
    if (r.behaviour == Behaviour::Truncate || r.behaviour == Behaviour::StallInBody) {
        // Both stop at half the body, e.g. 1000 bytes stop after 500; Truncate then closes the
        // connection, StallInBody keeps it open.
        out.stopAt = (end - begin) / 2;
        out.dropAtStop = r.behaviour == Behaviour::Truncate;
    } else if (r.dropAfterBytes >= 0 && r.dropCount != 0) {
        out.stopAt = r.dropAfterBytes;
        // The stored count goes down, not the copy, so the next request sees one cut fewer.
        if (r.dropCount > 0)
            --responses[path].dropCount;
    }
    // Replaces any earlier Outgoing for this socket.
    outgoing.insert(socket, out);
    pump(socket);
}

void HttpServer::pump(QTcpSocket *socket)
{
    auto it = outgoing.find(socket);
    // waiting marks a pending delay timer: bytesWritten must not send the next piece early.
    if (it == outgoing.end() || it->waiting)
        return;
    Outgoing &out = *it;
    // Keep a few pieces queued, never the whole body.
    constexpr qint64 QueueBytes = 256 * 1024;
    constexpr qint64 PieceBytes = 64 * 1024;
    const qint64 headSize = out.head.size();
    // An endless body has no end the loop can reach; half the largest qint64 keeps headSize +
    // bodySize from overflowing.
    const qint64 bodySize =
        out.endless ? std::numeric_limits<qint64>::max() / 2 : out.end - out.begin;
    // The byte count to send, head included, e.g. a 120-byte head with stopAt 500 sends bytes 0 to
    // 619.
    const qint64 limit =
        out.stopAt >= 0 ? headSize + qMin(out.stopAt, bodySize) : headSize + bodySize;
    // At most 256 KB waits in the socket; each bytesWritten signal calls pump again to refill it.
    while (out.next < limit && socket->bytesToWrite() < QueueBytes) {
        qint64 piece = out.chunkBytes > 0 ? out.chunkBytes : PieceBytes;
        // A head piece never runs into the body, so each write comes from one buffer.
        if (out.next < headSize) {
            piece = qMin(piece, headSize - out.next);
            socket->write(out.head.constData() + out.next, piece);
        } else {
            qint64 at = out.next - headSize;
            piece = qMin(piece, limit - out.next);
            // Positions wrap around the page and a piece stops at its end, e.g. page 1000,
            // position 2500: offset 500, at most 500 bytes.
            if (out.endless) {
                const qint64 pageBytes = out.end - out.begin;
                at %= pageBytes;
                piece = qMin(piece, pageBytes - at);
            }
            socket->write(out.body.constData() + out.begin + at, piece);
        }
        out.next += piece;
        // With a delay, one piece per timer tick; the timer belongs to the socket and dies with
        // it, and the lookup skips a socket whose answer is gone.
        if (out.chunkDelayMs > 0 && out.next < limit) {
            out.waiting = true;
            QTimer::singleShot(out.chunkDelayMs, socket, [this, socket] {
                auto again = outgoing.find(socket);
                if (again == outgoing.end())
                    return;
                again->waiting = false;
                pump(socket);
            });
            return;
        }
    }
    if (out.next < limit)
        return; // more when the socket has written what it holds
    // Cut short: the stop lies before the end of the body.
    if (out.stopAt >= 0 && out.stopAt < bodySize) {
        if (!out.dropAtStop)
            return; // a stalled answer just stays open
        // Every byte before the cut reaches the peer, then the connection ends.
        if (socket->bytesToWrite() > 0)
            return;
        // The record goes before the disconnect, so no later pump finds it.
        outgoing.erase(it);
        socket->disconnectFromHost();
        return;
    }
    // Everything is queued; disconnectFromHost closes once the queued bytes are written.
    outgoing.erase(it);
    socket->disconnectFromHost();
}
