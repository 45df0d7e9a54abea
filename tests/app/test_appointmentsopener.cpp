/*
 * Checks that the clients page's Appointments button runs the scheduler modally and that the
 * window refreshes afterwards. A zero-delay timer, queued before the click, fires inside the
 * dialog's own event loop. It books one appointment for the only client, exports, and closes the
 * dialog. Today's list and the folder menu are then read.
 */
#include "ChildWidget.h"
#include "MainWindow.h"

#include "ProgramFolder.h"
#include "ViewData.h"
#include "WindowEnvironment.h"
#include "appointment.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

// The clients page's "Appointments" button: the scheduler runs modally, and
// the window shows what was booked and the folder it wrote to afterwards.
class TestAppointmentsOpener : public QObject
{
    Q_OBJECT

private:
private Q_SLOTS:
    void bookingsShowOnTheWindowAfterwards()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna", "Kay")));
        MainWindow window;
        auto *today = child<QTableWidget>(window, "list_appointments");
        QCOMPARE(today->rowCount(), 0);

        bool ran = false;
        // The click blocks in the modal dialog, so this callback must be queued first. If no
        // appointment dialog is active when it fires, ran stays false and the test fails below.
        QTimer::singleShot(0, [&ran] {
            auto *dialog = qobject_cast<appointment *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ran = dialog->parent() == nullptr && dialog->isModal();
            child<QTableWidget>(*dialog, "tableWidget_Clients")->setCurrentCell(0, 1);
            child<QTimeEdit>(*dialog, "timeEdit")->setTime(QTime(9, 30));
            child<QTimeEdit>(*dialog, "timeEdit_2")->setTime(QTime(10, 15));
            // Row 0 is the single client added above, so the booking is 09:30 to 10:15 for Anna
            // Kay, as compared once the click returns.
            child<QPushButton>(*dialog, "pushButton_AddAppointment")->click();
            child<QPushButton>(*dialog, "Button_ExportAllAppointments")->click();
            child<QPushButton>(*dialog, "button_Done")->click();
        });
        child<QToolButton>(window, "Button_Appointments")->click();

        QVERIFY(ran);
        QCOMPARE(today->rowCount(), 1);
        QCOMPARE(today->item(0, 1)->text(), QString("09:30"));
        QCOMPARE(today->item(0, 2)->text(), QString("10:15"));
        QCOMPARE(today->item(0, 3)->text(), QString("Anna Kay"));
        // The scheduler wrote into "Exported Appointments": the folder menu offers it now.
        QStringList entries;
        for (const QAction *action :
             child<QToolButton>(window, "toolButton_OpenWorkingDirectory")->menu()->actions())
            entries << action->text();
        QVERIFY(entries.contains("Open Exported Appointments Directory"));
    }
};

QTEST_MAIN(TestAppointmentsOpener)
#include "test_appointmentsopener.moc"
