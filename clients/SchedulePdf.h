#pragma once

#include "AppointmentBook.h"
#include "RichTextPdf.h"

#include <QString>
#include <QStringList>

// Appointment schedules as PDF documents in "Exported Appointments": the
// schedule of one client, named after the client, or of every client,
// "Complete_Schedule.pdf". Entries are listed in the order they were booked.
class ScheduleDocument
{
public:
    // Headed with the client's name; each entry shows its date and times.
    static ScheduleDocument forClient(const QString &firstName, const QString &lastName);
    // Headed with the product name; each entry also names its client.
    static ScheduleDocument complete();

    void add(const DayAppointment &appointment);
    // The whole document as HTML, one paragraph per entry. Every stored text
    // is escaped, so a name like "<b>" prints as written.
    QString html() const;
    // The same document in parts for RichTextPdf: the heading, then the
    // entries a few dozen to a part.
    QStringList parts() const;

private:
    enum class Kind
    {
        Client,
        Complete
    };
    ScheduleDocument(Kind kind, const QString &head) : kind(kind), head(head) {}

    Kind kind;
    QString head;
    QStringList entries; // one paragraph each
};

namespace SchedulePdf {

QString outputFolder(); // <program folder>/Exported Appointments

// "<first>-<last>_Schedule.pdf" as one file name: separators and control
// characters in the names cannot lead outside the output folder.
QString clientFileName(const QString &firstName, const QString &lastName);
QString completeFileName();

// Prints html into fileName in the output folder, creating the folder when
// missing. An earlier file of that name is replaced only once the new one is
// complete and on the disk; a print that fails (a full disk included) or is
// stopped leaves it as it was. True when the file was written; otherwise
// the reason in *error when given.
bool write(const QString &html, const QString &fileName,
           const RichTextPdf::Observer &observer = RichTextPdf::Observer(),
           QString *error = nullptr);
// The same for a document in parts (ScheduleDocument::parts).
bool write(const QStringList &htmlParts, const QString &fileName,
           const RichTextPdf::Observer &observer = RichTextPdf::Observer(),
           QString *error = nullptr);

} // namespace SchedulePdf
