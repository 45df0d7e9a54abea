#include "SchedulePdf.h"

#include "FileNames.h"
#include "NewFile.h"
#include "ProgramFolder.h"

#include <QDir>

namespace {

const QString Logo = QStringLiteral(
    "<center><img src='qrc:/assets/Zelvan.png' width='80' height='80'></img></center>");
// Each part of the document is HTML of its own, so each opens the font again.
const QString FontOpen = QStringLiteral("<font face='Segoe UI'>");
const QString FontClose = QStringLiteral("</font>");
// One paragraph per entry: the layout handles a paragraph of thousands of
// line breaks in far worse than linear time (a book of 20,000 entries would
// take half an hour), and thousands of short paragraphs in linear time.
const QString EntryOpen = QStringLiteral("<p align=justify>");
const QString EntryClose = QStringLiteral("</p>");
constexpr int EntriesPerPart = 50;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString dateOf(const DayAppointment &a)
{
    return escaped(a.Day) + QLatin1Char(' ') + escaped(a.Month) + QLatin1Char(' ') +
           escaped(a.Year);
}

} // namespace

ScheduleDocument ScheduleDocument::forClient(const QString &firstName, const QString &lastName)
{
    return ScheduleDocument(Kind::Client,
                            Logo + FontOpen + QStringLiteral("<h1 align=center>") +
                                escaped(firstName) + QLatin1Char(' ') + escaped(lastName) +
                                QStringLiteral("</h1><h3 align=center>Appointment Schedule</h3>"
                                               "<hr>") +
                                FontClose);
}

ScheduleDocument ScheduleDocument::complete()
{
    return ScheduleDocument(Kind::Complete,
                            Logo + FontOpen +
                                QStringLiteral("<h1 align=center>Zelvan</h1><h3 "
                                               "align=center>Appointment Schedule</h3><hr>") +
                                FontClose);
}

void ScheduleDocument::add(const DayAppointment &a)
{
    if (kind == Kind::Client) {
        entries << EntryOpen + QStringLiteral("<i><b><font color='#1280e6'>") + dateOf(a) +
                       QStringLiteral(
                           "</font></b></i><br><font size = '12px'><b>Time Start: </b>") +
                       escaped(a.TimeStart) + QStringLiteral(" - <b>Time Finished: </b>") +
                       escaped(a.TimeStop) + QStringLiteral("</font>") + EntryClose;
    } else {
        // The client's name is "first last", or a single blank for a client
        // that no longer exists.
        entries << EntryOpen + QStringLiteral("<i><b>") + escaped(a.clientName) +
                       QStringLiteral("</b></i> [ <font color='#1280e6'>") + dateOf(a) +
                       QStringLiteral("</font> ]<br><font size = '12px'><i>Time Start: </i>") +
                       escaped(a.TimeStart) + QStringLiteral(" - <i>Time Finished: </i>") +
                       escaped(a.TimeStop) + QStringLiteral("</font>") + EntryClose;
    }
}

QString ScheduleDocument::html() const
{
    return parts().join(QString());
}

QStringList ScheduleDocument::parts() const
{
    QStringList parts{head};
    for (int first = 0; first < entries.size(); first += EntriesPerPart)
        parts << FontOpen + entries.mid(first, EntriesPerPart).join(QString()) + FontClose;
    return parts;
}

namespace SchedulePdf {

QString outputFolder()
{
    return ProgramFolder::filePath(QStringLiteral("Exported Appointments"));
}

QString clientFileName(const QString &firstName, const QString &lastName)
{
    return FileNames::component(firstName + QLatin1Char('-') + lastName +
                                QStringLiteral("_Schedule.pdf"));
}

QString completeFileName()
{
    return QStringLiteral("Complete_Schedule.pdf");
}

bool write(const QString &html, const QString &fileName, const RichTextPdf::Observer &observer,
           QString *error)
{
    return write(QStringList{html}, fileName, observer, error);
}

bool write(const QStringList &htmlParts, const QString &fileName,
           const RichTextPdf::Observer &observer, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString folder = outputFolder();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder %1 could not be made.").arg(folder));
    const QString target = folder + QLatin1Char('/') + fileName;
    if (!FileNames::liesDirectlyInside(target, folder)) {
        // The name is one entry of the folder: what leads out is a link
        // standing at it, which is left as the user made it.
        const QFileInfo entry(target);
        if (entry.isSymLink())
            return fail(QStringLiteral("A link stands at %1 in the folder %2 and leads to %3: the "
                                       "schedule was not written. Remove or rename the link "
                                       "to export the schedule there.")
                            .arg(fileName, folder, entry.symLinkTarget()));
        return fail(QStringLiteral("%1 lies outside the folder %2.").arg(fileName, folder));
    }

    // Printed into a new file beside the earlier one, held open under a name
    // of its own, then put in its place: whatever lies at its name (an
    // earlier schedule, a link) is replaced itself, never written through.
    return NewFile::writeThrough(
        target,
        [&](QIODevice &out) {
            return RichTextPdf::print(out, RichTextPdf::HighResolution, htmlParts, observer);
        },
        error);
}

} // namespace SchedulePdf
