/*
 * Lets the user add a client to the client database, or edit one when the constructor gets a
 * client ID. In edit mode the constructor reads the record and shows it in the form; if that read
 * fails, mayWrite is cleared and the dialog rejects itself, so an empty form is never saved over
 * the record. The save button checks both names, fills empty optional fields, builds a
 * ClientRecord from the form, and then updates or adds it. The photo comes from a JPEG file or
 * from a webcam still. The webcam button sets up the camera, Snap takes the still, OnImageCaptured
 * shows it and stops the camera, and removeCaptureFile deletes the file the capture writes.
 */
#include "AddNewClientDialog.h"
#include "ui_AddNewClientDialog.h"

#include "Cameras.h"
#include "ClientPhoto.h"
#include "ClientRegister.h"
#include "Database.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"

#include <QCamera>
#include <QCameraImageCapture>
#include <QCameraViewfinder>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageEncoderSettings>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

namespace {

// Country names of the toolkit's country codes 1 to 246, in code order.
constexpr int FirstCountryCode = 1;
constexpr int LastCountryCode = 246;
// Number of entries in the rating box, indexes 0 to 5.
constexpr int ColourGroups = 6;
// Indexes of the stacked widget's pages: the photo view and the webcam view.
constexpr int FilePage = 0;
constexpr int WebcamPage = 1;

// One path serves the capture, the removal in OnImageCaptured, and the match in removeCaptureFile.
QString captureFile()
{
    return ProgramFolder::filePath(QStringLiteral("temp.jpg"));
}

// A stored text longer than a field's typing limit (from an imported
// register) is shown whole, so that a save does not cut it.
void setTextKeepingAll(QLineEdit *field, const QString &text)
{
    // The limit is only ever raised; e.g. a limit of 32 and a stored 40-character name raise it to
    // 40.
    if (text.size() > field->maxLength())
        field->setMaxLength(text.size());
    field->setText(text);
}

void selectText(QComboBox *box, const QString &text)
{
    // Text not in the list leaves the box's current choice as it was.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void showFailure(const QString &text)
{
    MessageBoxes::Box box(QString(), text, MessageBoxes::logo(), 128);
    // Plain text, so an error message from the database is not read as rich text.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().information(box);
}

} // namespace

AddNewClientDialog::AddNewClientDialog(const QString &ClientID, QWidget *parent)
    : QDialog(parent), ui(new Ui::AddNewClientDialog)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(MessageBoxes::logo()));
    ui->stackedWidget->setCurrentIndex(FilePage);
    // Stays disabled until the capture reports it is ready, through OnReadyForCaptureChanged.
    ui->pushButton_Snap->setEnabled(false);

    // Without a listed camera no camera objects are made, and the webcam handlers below return
    // early on the null camera.
    if (CheckCameraAvailability()) {
        camera = new QCamera(this);
        // Hidden until the webcam page takes it.
        viewfinder = new QCameraViewfinder(this);
        viewfinder->hide();
        imageCapture = new QCameraImageCapture(camera, this);
    } else {
        ui->pushButton_WebcamCapture->setEnabled(false);
    }

    // Countries are listed before loadRecord runs, so selectText can find the stored country.
    fillCountries();

    // An empty ID means a new client: the form keeps its defaults and the dialog adds a record on
    // save.
    if (ClientID.isEmpty())
        return;
    clientId = ClientID;
    ui->pushButton_2->setText(QStringLiteral("Update Client"));
    ui->MainHeaderLabel->setText(QStringLiteral("Edit Client Profile"));
    setWindowTitle(tr("Edit Client Profile"));
    QString error;
    if (!loadRecord(&error)) {
        // A save now would write the empty form over the record.
        mayWrite = false;
        ui->pushButton_2->setEnabled(false);
        showFailure(tr("The record of client %1 could not be read from the client database, "
                       "so it cannot be edited now.")
                        .arg(clientId) +
                    QStringLiteral("\n\n") + error);
        // Closes the dialog as soon as its caller runs it.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

AddNewClientDialog::~AddNewClientDialog()
{
    stopCamera();
    delete ui;
}

bool AddNewClientDialog::CheckCameraAvailability()
{
    return !Cameras::instance().available().isEmpty();
}

void AddNewClientDialog::fillCountries()
{
    QComboBox *countries = ui->comboBox_Country;
    // Codes are cast straight to the enum and listed in code order, not sorted by name.
    for (int code = FirstCountryCode; code <= LastCountryCode; ++code)
        countries->addItem(QLocale::countryToString(static_cast<QLocale::Country>(code)));
    // The system locale's country is preselected; an edited record's country replaces it later.
    selectText(countries, QLocale::countryToString(QLocale::system().country()));
}

bool AddNewClientDialog::loadRecord(QString *error)
{
    std::optional<ClientRecord> client;
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (!db.isOpen()) {
            *error = db.lastError();
            return false;
        }
        // An empty result means the record was not found or could not be read, and loadRecord
        // returns false.
        client = ClientRegister::find(db.handle(), clientId, error);
    }
    if (!client)
        return false;
    showRecord(*client);
    return true;
}

void AddNewClientDialog::showRecord(const ClientRecord &client)
{
    setTextKeepingAll(ui->input_FirstName, client.FirstName);
    setTextKeepingAll(ui->input_LastName, client.LastName);
    selectText(ui->comboBox_Gender, client.Gender);
    // Parsed with the date field's own locale and format; if the stored text does not parse, the
    // field keeps its current date.
    const QDate date =
        BirthdayText::parse(client.Birthday, ui->dateEdit->locale(), ui->dateEdit->displayFormat());
    if (date.isValid())
        ui->dateEdit->setDate(date);
    // birthday keeps the stored text together with the date shown, and recordFromForm hands the
    // field's date and text back to it for the save.
    birthday.loaded(client.Birthday, ui->dateEdit->date());
    ui->input_BornCity->setText(client.BornCity);
    ui->input_CurrentCity->setText(client.CurrentCity);
    selectText(ui->comboBox_Country, client.Country);
    ui->input_ContactNo->setText(client.ContactNo);
    ui->input_Notes->setPlainText(client.Information);
    QPixmap photo;
    // An empty avatar leaves the pixmap null, so the label shows no photo.
    if (!client.Avatar.isEmpty())
        photo.loadFromData(client.Avatar);
    showPhoto(photo);
    // A colour group outside the six (an imported register) reads as none.
    const bool known = client.Rating >= 0 && client.Rating < ColourGroups;
    ui->comboBox_Rating->setCurrentIndex(known ? client.Rating : 0);
}

ClientRecord AddNewClientDialog::recordFromForm() const
{
    ClientRecord client;
    client.FirstName = ui->input_FirstName->text();
    client.LastName = ui->input_LastName->text();
    client.Gender = ui->comboBox_Gender->currentText();
    client.Birthday = birthday.forSave(ui->dateEdit->date(), ui->dateEdit->text());
    client.BornCity = ui->input_BornCity->text();
    client.CurrentCity = ui->input_CurrentCity->text();
    client.Country = ui->comboBox_Country->currentText();
    client.ContactNo = ui->input_ContactNo->text();
    client.Information = ui->input_Notes->toPlainText();
    // The photo is encoded again as JPEG from the pixmap the label shows, whatever its source.
    client.Avatar = ClientPhoto::jpeg(ui->UserImage->pixmap(Qt::ReturnByValue));
    // The rating is stored as the box index, 0 to 5.
    client.Rating = ui->comboBox_Rating->currentIndex();
    return client;
}

void AddNewClientDialog::fillEmptyFieldsWithDefaults()
{
    // The defaults are written into the form itself, so they are read by recordFromForm and stay
    // visible if the save fails; e.g. an empty contact number becomes "Unknown".
    for (QLineEdit *field : {ui->input_BornCity, ui->input_CurrentCity, ui->input_ContactNo}) {
        if (field->text().isEmpty())
            field->setText(QStringLiteral("Unknown"));
    }
    if (ui->input_Notes->toPlainText().isEmpty())
        ui->input_Notes->setPlainText(QStringLiteral("None"));
}

bool AddNewClientDialog::saveRecord(const ClientRecord &client, QString *error)
{
    Database db(ProgramFolder::clientDatabasePath());
    if (!db.isOpen()) {
        *error = db.lastError();
        return false;
    }
    // Update reports success as a bool; add returns the new ID, and an empty ID means failure.
    if (editing())
        return ClientRegister::update(db.handle(), clientId, client, error);
    return !ClientRegister::add(db.handle(), client, error).isEmpty();
}

// Enter in a field presses no button: the dialog's first button chooses a
// picture file, and a save only happens on its own button.
void AddNewClientDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on a focused push button still reaches QDialog, so keyboard presses of buttons keep
    // working.
    if (enter && !qobject_cast<QPushButton *>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AddNewClientDialog::on_pushButton_clicked()
{
    close();
}

void AddNewClientDialog::on_pushButton_2_clicked()
{
    // Only the exact empty text is missing: blanks are a name.
    if (ui->input_FirstName->text().isEmpty() || ui->input_LastName->text().isEmpty()) {
        MessageBoxes::Box box(QString(),
                              tr("Required fields are empty, please verify all information "
                                 "before trying again..."),
                              MessageBoxes::warningPicture(), 128);
        MessageBoxes::instance().information(box);
        return;
    }
    // A failed load in the constructor cleared mayWrite; this stops a save even though the button
    // is already disabled.
    if (!mayWrite)
        return;
    // Must run before recordFromForm, which reads the form's fields.
    fillEmptyFieldsWithDefaults();
    QString error;
    if (saveRecord(recordFromForm(), &error)) {
        // The dialog is accepted only after the record is written.
        accept();
        return;
    }
    // The dialog stays open with everything typed, so the user can try again.
    const QString failure = editing()
                                ? QStringLiteral("Failed to update record for Client ") + clientId +
                                      QLatin1Char(' ') + ui->input_FirstName->text()
                                : QStringLiteral("Failed to add record to Datablase");
    showFailure(failure + QStringLiteral("\n\n") + error);
}

void AddNewClientDialog::showPhoto(const QPixmap &picture)
{
    ui->UserImage->setPixmap(picture);
}

void AddNewClientDialog::stopCamera()
{
    // camera is null when no camera was found.
    if (camera)
        camera->stop();
}

void AddNewClientDialog::on_Button_LoadAvatar_clicked()
{
    // Choosing a file leaves the webcam page and stops the camera first.
    stopCamera();
    ui->stackedWidget->setCurrentIndex(FilePage);
    const QString path = FileDialogs::instance().openFile(this, tr("Open File"), QDir::homePath(),
                                                          tr("JPEG (*.jpg *.jpeg)"));
    // A cancelled file choice leaves the current photo as it was.
    if (path.isEmpty())
        return;
    const QImage picture = ClientPhoto::read(path);
    if (picture.isNull()) {
        MessageBoxes::Box box(tr("Image Viewer"),
                              tr("Cannot load  %1.").arg(QDir::toNativeSeparators(path)));
        box.icon = QMessageBox::Information;
        box.parent = this;
        box.textFormat = Qt::PlainText;
        MessageBoxes::instance().information(box);
        return;
    }
    // The picture is fitted before it is shown, and recordFromForm later saves what the label
    // shows.
    showPhoto(QPixmap::fromImage(ClientPhoto::fitted(picture)));
}

void AddNewClientDialog::on_pushButton_ResetAvatar_clicked()
{
    showPhoto(QPixmap(ClientPhoto::defaultPicture()));
}

void AddNewClientDialog::on_pushButton_WebcamCapture_clicked()
{
    if (!camera)
        return;
    ui->stackedWidget->setCurrentIndex(WebcamPage);
    camera->setViewfinder(viewfinder);
    // The viewfinder joins the layout only once, however often the button is pressed.
    if (ui->VidLayout->indexOf(viewfinder) < 0)
        ui->VidLayout->addWidget(viewfinder);
    viewfinder->show();

    QImageEncoderSettings still;
    still.setCodec(QStringLiteral("image/jpeg"));
    // Stills are taken at the photo frame size as high-quality JPEG.
    still.setResolution(ClientPhoto::Frame);
    still.setQuality(QMultimedia::HighQuality);
    imageCapture->setEncodingSettings(still);
    camera->setCaptureMode(QCamera::CaptureStillImage);

    // Pressing the button again sets the webcam up again, without a second
    // call of each handler per report.
    connect(imageCapture, &QCameraImageCapture::imageCaptured, this,
            &AddNewClientDialog::OnImageCaptured, Qt::UniqueConnection);
    connect(imageCapture, &QCameraImageCapture::readyForCaptureChanged, this,
            &AddNewClientDialog::OnReadyForCaptureChanged, Qt::UniqueConnection);
    connect(imageCapture, &QCameraImageCapture::imageSaved, this,
            &AddNewClientDialog::removeCaptureFile, Qt::UniqueConnection);
    camera->start();
}

void AddNewClientDialog::on_pushButton_Snap_clicked()
{
    if (!camera)
        return;
    // Focus is locked for the still and released in OnImageCaptured.
    camera->searchAndLock();
    imageCapture->capture(captureFile());
}

void AddNewClientDialog::OnReadyForCaptureChanged(bool ready)
{
    ui->pushButton_Snap->setEnabled(ready);
}

void AddNewClientDialog::OnImageCaptured(int id, const QImage &preview)
{
    // A negative capture id is ignored and the camera keeps running.
    if (id < 0)
        return;
    showPhoto(QPixmap::fromImage(preview));
    // The camera stops after each still, so another photo needs the webcam button again.
    if (camera) {
        camera->unlock();
        camera->stop();
    }
    ui->stackedWidget->setCurrentIndex(FilePage);
    // This removal can come before the capture has written the file; removeCaptureFile deletes it
    // once it is written.
    QFile::remove(captureFile());
}

// The still reaches the dialog before the capture has written its file; the
// file goes as soon as it is written, so no photograph stays behind.
void AddNewClientDialog::removeCaptureFile(int, const QString &fileName)
{
    // Paths are compared through QFileInfo, so two spellings of the capture path match while any
    // other saved file is left alone.
    if (QFileInfo(fileName) == QFileInfo(captureFile()))
        QFile::remove(fileName);
}
