#pragma once

#include "BirthdayText.h"

#include <QDialog>
#include <QImage>
#include <QString>

class QCamera;
class QCameraImageCapture;
class QCameraViewfinder;
class QKeyEvent;
class QPixmap;
struct ClientRecord;

namespace Ui {
class AddNewClientDialog;
}

// The dialog in which a client record is added (an empty client id) or
// edited (the record's ClientID): names, gender, birthday, cities, country,
// contact number, notes, colour group and a photograph from a JPEG file or a
// webcam still. Saving writes the row with one statement and closes the
// dialog; a save that fails says why and leaves everything typed in place.
// An edit whose record cannot be loaded says so and closes without saving.
class AddNewClientDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddNewClientDialog(const QString &ClientID, QWidget *parent = nullptr);
    ~AddNewClientDialog() override;

    // Whether the system offers a camera; asked once, by the constructor.
    static bool CheckCameraAvailability();

public slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_Button_LoadAvatar_clicked();
    void on_pushButton_WebcamCapture_clicked();
    void on_pushButton_Snap_clicked();
    void on_pushButton_ResetAvatar_clicked();

    // The still capture's reports while the webcam runs.
    void OnReadyForCaptureChanged(bool ready);
    void OnImageCaptured(int id, const QImage &preview);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void removeCaptureFile(int id, const QString &fileName);

private:
    bool editing() const { return !clientId.isEmpty(); }
    void fillCountries();
    bool loadRecord(QString *error);
    void showRecord(const ClientRecord &client);
    ClientRecord recordFromForm() const;
    void fillEmptyFieldsWithDefaults();
    bool saveRecord(const ClientRecord &client, QString *error);
    void showPhoto(const QPixmap &picture);
    void stopCamera();

    Ui::AddNewClientDialog *ui;
    QString clientId;
    // Only when a camera was available at construction; children of the dialog.
    QCamera *camera = nullptr;
    QCameraViewfinder *viewfinder = nullptr;
    QCameraImageCapture *imageCapture = nullptr;
    BirthdayText birthday;
    // False for an edit whose record could not be loaded: nothing of the
    // empty form may be written over that record.
    bool mayWrite = true;
};
