#pragma once

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

class QTcpSocket;
class QTimer;

namespace Ui {
class feedback;
}

// Sends one typed message (general feedback, a suggestion or a fault report)
// to the maker's feedback server and shows its answer. Every send opens a new
// connection; the waits for connecting, writing and closing are short and
// block the dialog, the reply arrives through the event loop, in as many
// pieces as the network makes of it, within a time limit.
class feedback : public QDialog
{
    Q_OBJECT

public:
    explicit feedback(QWidget *parent = nullptr);
    ~feedback() override;

    static constexpr int ConnectWaitMs = 3000;
    static constexpr int WriteWaitMs = 5000;
    static constexpr int CloseWaitMs = 1000;
    // From the connection on: a reply not whole by then is given up.
    static constexpr int ReplyWaitMs = 10000;
    // The longest reply read; a reply is a word and a short detail.
    static constexpr qint64 MaxReplyBytes = 4096;

    // Shorter waits, for tests.
    void setWaits(int connectMs, int writeMs, int closeMs, int replyMs = ReplyWaitMs);

public slots:
    void on_button_Done_clicked();
    void on_button_Close_clicked();
    void ConnectToNetworkHost(QString hostname, int port);
    void sendNetworkInstruction(QString msgToSend);
    void readNetworkSocketData();
    void DisconnectFromServer();

private:
    // What has arrived of one connection's reply, and its time limit (a
    // child of the socket, gone with it).
    struct Exchange
    {
        QByteArray reply;
        QTimer *limit = nullptr;
    };

    void readReply(QTcpSocket *from);
    void replyTimeUp(QTcpSocket *from);
    void showReply(QTcpSocket *from);
    void showNoAnswer();
    // Puts text in label_Status, on one line, elided where it is too wide.
    void showStatus(const QString &text);
    void endConnection(QTcpSocket *connection);

    Ui::feedback *ui;
    QPointer<QTcpSocket> socket;
    // The sender lines travel with every message; the program puts nothing
    // about the user in them unasked, so they stay empty.
    QString SenderField1, SenderField2, SenderField3, SenderField4;
    int connectWaitMs = ConnectWaitMs;
    int writeWaitMs = WriteWaitMs;
    int closeWaitMs = CloseWaitMs;
    int replyWaitMs = ReplyWaitMs;
    QHash<QTcpSocket *, Exchange> exchanges;
};
