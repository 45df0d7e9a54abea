/*
 * Carries out the library page's delete, add and edit actions and tells the caller whether to
 * refill the list. Messages are plain-text boxes through `MessageBoxes`. Deleting asks first and
 * then calls `LibraryRecords::deleteTherapy`. Adding and editing run `addEditTherapyList` modally,
 * with an empty DOCID or the selected one.
 */
#include "LibraryActions.h"

#include "LibraryRecords.h"
#include "MessageBoxes.h"
#include "addEditTherapyList.h"

#include <QCoreApplication>

namespace {

const char *const BinPicture = ":/assets/bin.png";
constexpr int PictureSize = 50;

// Translates under the "MainWindow" context, so these strings share that window's translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

void say(const QString &text, const QString &picture)
{
    MessageBoxes::Box box(QString(), text, picture, PictureSize);
    // Plain text keeps names inside the message from being read as markup.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().information(box);
}

void runEditor(const QString &docId)
{
    // An empty `docId` is what `addTherapy` passes for a new therapy. exec() returns only once the
    // editor closes.
    addEditTherapyList editor(docId, nullptr);
    editor.setModal(true);
    editor.exec();
}

} // namespace

namespace LibraryActions {

bool deleteTherapy(const std::optional<TherapyListRow> &selected)
{
    if (!selected) {
        say(tr("Nothing was selected for deletion..."), QLatin1String(BinPicture));
        return false;
    }
    MessageBoxes::Box question(tr("Confirm Delete Action"),
                               tr("Are you sure you want to delete this record for \n\n") +
                                   selected->ItemCode + QStringLiteral("\n\n") +
                                   selected->CommonName + QStringLiteral("\n\n") +
                                   selected->ScientificName,
                               QLatin1String(BinPicture), PictureSize);
    question.textFormat = Qt::PlainText;
    // Declining leaves the library untouched and the list as it is.
    if (!MessageBoxes::instance().question(question, QMessageBox::No))
        return false;

    const LibraryRecords::Deletion result = LibraryRecords::deleteTherapy(selected->DOCID);
    // The warning also shows for `QueuesKeptIt`, where the library has already lost the therapy.
    if (result != LibraryRecords::Deletion::Deleted) {
        MessageBoxes::Box failure(
            QString(), tr("Something went wrong when Zelvan tried to delete the entry..."),
            MessageBoxes::warningPicture(), PictureSize);
        MessageBoxes::instance().warning(failure);
    }
    // Once the library lost the therapy the list must show it, even when some
    // queue still names it (every queue reader skips such an id).
    return result != LibraryRecords::Deletion::NotDeleted;
}

bool addTherapy()
{
    runEditor(QString());
    return true;
}

bool editTherapy(const std::optional<QString> &docId)
{
    if (!docId) {
        say(tr("Nothing was selected for editing..."), MessageBoxes::logo());
        return false;
    }
    runEditor(*docId);
    return true;
}

} // namespace LibraryActions
