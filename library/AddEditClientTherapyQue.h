#pragma once

#include "FrequencyFilter.h"
#include "QueueTiming.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class QTableWidget;

namespace Ui {
class AddEditClientTherapyQue;
}

// The dialog in which one client's therapy queue is built: the whole library
// on the left with a search field, the client's queue in playing order on the
// right with its unfiltered and filtered totals, and the queue's title above.
// Finish stores the title and the queue in the client database; nothing else
// is reported back to the caller.
class AddEditClientTherapyQue : public QDialog
{
    Q_OBJECT

public:
    AddEditClientTherapyQue(const QString &clientId, const QString &clientName,
                            QWidget *parent = nullptr);
    ~AddEditClientTherapyQue() override;

    // Library and queue columns.
    enum Column
    {
        DocIdColumn = 0,
        ItemCodeColumn,
        ScientificNameColumn,
        OtherNamesColumn,
        RunTimeColumn,
        ColumnCount
    };

    // The dialog is at least this wide for the wide layout, this high for the
    // larger bottom margin.
    static constexpr int WideLayoutWidth = 1400;
    static constexpr int TallLayoutHeight = 780;

    qint64 unfilteredTotal() const { return timing.unfilteredTotal(); }

public slots:
    void on_tableClientTherapies_cellDoubleClicked();
    void on_tableTherapyList_cellDoubleClicked();
    void on_pushButton_Clear_clicked();
    void addToTherapyQue();
    void removeFromQue();
    void on_tableTherapyList_customContextMenuRequested(const QPoint &pos);
    void SetupDefaultCleintTherapyTable();
    void on_Button_Cancel_clicked();
    void on_Button_Add_clicked();
    void on_Button_Finish_clicked();
    void on_lineEdit_Search_textChanged();
    void TimeToMS(const QString &timeText, const QString &operation);
    QString msToTime(qint64 msecs);
    void on_tableClientTherapies_customContextMenuRequested(const QPoint &pos);
    void SaveLogic();
    void LoadAvailableTherapies();
    void LoadAvailableClientTherapies();
    void SearchScifiNameWithGoogle();
    void SearchCommonNameWithGoogle();
    void on_toolButton_ClearSearchField_clicked();
    void getSettings();
    void CompileTherapy();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Layout
    {
        Wide,
        Narrow
    };
    void applyLayout(QTableWidget *table, Layout layout);
    void showTotal();
    void searchWeb(int column);
    void showMessage(const QString &text);

    Ui::AddEditClientTherapyQue *ui;
    QString clientId;
    QString clientName;
    QueueTiming timing;
    FilterSettings filter;
};
