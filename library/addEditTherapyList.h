#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;

namespace Ui {
class addEditTherapyList;
}

// The two-page wizard that adds a therapy to the library or edits one: page 0
// the item code, names and description, page 1 the frequency rows and their
// total. An empty key opens it to add, a library DOCID to edit that therapy.
// Finish writes the therapy; the dialog tells nobody, the library file is
// what changed.
class addEditTherapyList : public QDialog
{
    Q_OBJECT

public:
    explicit addEditTherapyList(const QString &DOCID, QWidget *parent = nullptr);
    ~addEditTherapyList() override;

    // The key being edited, or the key of the therapy this dialog added.
    QString docId() const { return DOCID; }
    bool isEditMode() const { return editMode; }

    // Milliseconds the dialog waits after a successful edit before it closes.
    static constexpr int CloseDelayAfterEditMs = 500;

public slots:
    void on_Button_Next_Finish_clicked();
    void on_stackedWidget_currentChanged(int pageIndex);
    void on_Button_Cancel_clicked();
    void on_Button_Back_clicked();
    void on_pushButton_AddRifeCode_clicked();
    void on_tableWidgetRifeCodes_cellDoubleClicked(int row);
    void SaveLogic();
    QString msToTime(qint64 msecs);
    QString CalcMinutesFromMS(qint64 msecs);
    qint64 MinToMs(qint64 Minutes);
    void UpdateRuntime();
    void on_pushButton_Clear_clicked();
    void EditLoadDataLogic(const QString &DOCID);
    void GetLastItemID();
    void LoadSettings();
    QString CommaToPointHpr(const QString &PlainTextFrequency);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showMessage(const QString &text, int pictureSize);

    Ui::addEditTherapyList *ui;
    bool editMode = false;
    QString DOCID;
};
