#include "feedback.h"
#include "ui_feedback.h"

#include "DialogStyle.h"
#include "FeedbackMessage.h"
#include "MessageBoxes.h"

#include <QFontMetrics>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>

feedback::feedback(QWidget *parent) : QDialog(parent), ui(new Ui::feedback)
{
    ui->setupUi(this);
    DialogStyle::apply(this);
}

feedback::~feedback()
{
    // A socket still waiting for its reply would otherwise end only when the
    // dialog's children go, after the widgets, and call back into what is
    // left of the dialog.
    const auto connections = findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *connection : connections) {
        disconnect(connection, nullptr, this, nullptr);
        connection->abort();
        delete connection;
    }
    delete ui;
}

void feedback::setWaits(int connectMs, int writeMs, int closeMs, int replyMs)
{
    connectWaitMs = connectMs;
    writeWaitMs = writeMs;
    closeWaitMs = closeMs;
    replyWaitMs = replyMs;
}

void feedback::on_button_Done_clicked()
{
    if (ui->textEdit_Message->toPlainText().isEmpty()) {
        ui->textEdit_Message->setFocus();
        return;
    }
    ConnectToNetworkHost(FeedbackMessage::host(), FeedbackMessage::port());
}

void feedback::on_button_Close_clicked()
{
    close();
}

void feedback::ConnectToNetworkHost(QString hostname, int port)
{
    // Each send has its own socket, released when its exchange ends (or with
    // the dialog).
    auto *connection = new QTcpSocket(this);
    socket = connection;
    connection->connectToHost(hostname, quint16(port), QIODevice::ReadWrite,
                              QAbstractSocket::AnyIPProtocol);
    if (!connection->waitForConnected(connectWaitMs)) {
        delete connection;
        showStatus(tr("Failed To Connect To OSD Servers"));
        return;
    }
    showStatus(tr("Connected - Sending Feedback..."));
    connect(connection, &QTcpSocket::readyRead, this, &feedback::readNetworkSocketData);
    connect(connection, &QTcpSocket::disconnected, this, &feedback::DisconnectFromServer);
    // Started before the write: a reply may come while the write is waited
    // for, and the limit then ends with the exchange.
    Exchange &exchange = exchanges[connection];
    exchange.limit = new QTimer(connection);
    exchange.limit->setSingleShot(true);
    connect(exchange.limit, &QTimer::timeout, this,
            [this, connection] { replyTimeUp(connection); });
    exchange.limit->start(replyWaitMs);

    const FeedbackMessage::Sender sender{SenderField1, SenderField2, SenderField3, SenderField4};
    sendNetworkInstruction(FeedbackMessage::build(ui->comboBox_FeedbackType->currentText(),
                                                  ui->textEdit_Message->toPlainText(),
                                                  QSysInfo::prettyProductName(), sender));
}

void feedback::sendNetworkInstruction(QString msgToSend)
{
    if (!socket)
        return;
    socket->write(FeedbackMessage::encode(msgToSend));
    socket->flush();
    socket->waitForBytesWritten(writeWaitMs);
}

void feedback::readNetworkSocketData()
{
    if (auto *from = qobject_cast<QTcpSocket *>(sender()))
        readReply(from);
}

void feedback::DisconnectFromServer()
{
    auto *from = qobject_cast<QTcpSocket *>(sender());
    if (!from)
        return;
    // The server's hang-up ends its reply: what it sent is all of it.
    Exchange &exchange = exchanges[from];
    exchange.reply += from->read(MaxReplyBytes - exchange.reply.size());
    showReply(from);
}

void feedback::readReply(QTcpSocket *from)
{
    Exchange &exchange = exchanges[from];
    exchange.reply += from->read(MaxReplyBytes - exchange.reply.size());
    if (exchange.reply.size() >= MaxReplyBytes || FeedbackMessage::replyIsWhole(exchange.reply))
        showReply(from);
}

void feedback::replyTimeUp(QTcpSocket *from)
{
    // A refusal is the server's answer even when its detail never ended;
    // anything else by now (a word still in pieces, or none) is no answer.
    const QByteArray reply = exchanges.value(from).reply;
    if (FeedbackMessage::parseReply(reply).kind == FeedbackMessage::Reply::Kind::Failure) {
        showReply(from);
        return;
    }
    endConnection(from);
    showNoAnswer();
}

void feedback::showReply(QTcpSocket *from)
{
    const FeedbackMessage::Reply reply = FeedbackMessage::parseReply(exchanges.value(from).reply);
    // Ended before any box: a box runs events, and a server that hangs up
    // meanwhile would otherwise end (and free) the socket under it.
    endConnection(from);
    using Kind = FeedbackMessage::Reply::Kind;
    if (reply.kind == Kind::Success) {
        showStatus(tr("Feedback Upload Successful - Thank You"));
        ui->textEdit_Message->clear();
    } else if (reply.kind == Kind::Failure) {
        // The server's words are shown as they are, never read as markup.
        showStatus(tr("Feedback Upload Failed : ") + reply.detail);
        MessageBoxes::Box box(
            tr("Feedback Server"),
            tr("<b>Feedback Server Replied</b><br><br>%1").arg(reply.detail.toHtmlEscaped()),
            MessageBoxes::logo(), 128);
        box.textFormat = Qt::RichText;
        MessageBoxes::instance().information(box);
    } else {
        // The exchange is over (a hang-up, a NUL, a reply too long to be
        // one) without a word the sender knows: the message was not taken.
        showNoAnswer();
    }
}

void feedback::showNoAnswer()
{
    showStatus(tr("OSD Servers Did Not Answer - Please Try Again Later"));
}

void feedback::showStatus(const QString &text)
{
    // One line, no wider than the status line: a server's long refusal shows
    // its start, not some stretch from its middle, nor lines that push it
    // out of sight.
    QString line = text;
    for (QChar &c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    QLabel *label = ui->label_Status;
    label->ensurePolished();
    label->setText(
        label->fontMetrics().elidedText(line, Qt::ElideRight, label->contentsRect().width()));
}

void feedback::endConnection(QTcpSocket *connection)
{
    // The exchange is over: nothing more of this socket reaches the dialog,
    // not even what arrives during the closing wait.
    disconnect(connection, nullptr, this, nullptr);
    const Exchange exchange = exchanges.take(connection);
    if (exchange.limit)
        exchange.limit->stop();
    if (connection->isOpen()) {
        connection->flush();
        // A peer that hung up takes nothing more.
        if (connection->state() == QAbstractSocket::ConnectedState)
            connection->waitForBytesWritten(closeWaitMs);
        connection->close();
    }
    // Later: this runs inside the socket's own signal.
    connection->deleteLater();
}
