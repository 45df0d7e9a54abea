#include "CalendarManager.h"

#include "AppointmentBook.h"
#include "Database.h"
#include "ProgramFolder.h"

#include <QPainter>

namespace {

// Reads the days of the client database's appointments with `read`; no days
// when the database cannot be opened (the calendar then marks nothing).
template <class Read> QSet<QDate> readDays(Read read)
{
    Database db(ProgramFolder::clientDatabasePath());
    if (!db.isOpen())
        return {};
    return read(db.handle());
}

} // namespace

CalendarManager::CalendarManager(QWidget *parent)
    : QCalendarWidget(parent), highlightPen(QColor(140, 255, 0), 1, Qt::SolidLine),
      highlightBrush(QColor(0, 255, 0, 80), Qt::SolidPattern)
{
    LoadAllAppointmentDays();
}

CalendarManager::~CalendarManager() = default;

void CalendarManager::ClearAppointmentDays()
{
    appointmentDays.clear();
}

void CalendarManager::LoadAllAppointmentDays()
{
    appointmentDays = readDays([](QSqlDatabase &db) { return AppointmentBook::days(db); });
}

void CalendarManager::LoadClientAppointmentDays(const QString &clientId)
{
    appointmentDays = readDays(
        [&clientId](QSqlDatabase &db) { return AppointmentBook::clientDays(db, clientId); });
}

QColor CalendarManager::getColor() const
{
    return highlightPen.color();
}

void CalendarManager::setColor(const QColor &color)
{
    highlightPen.setColor(color);
}

void CalendarManager::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    QCalendarWidget::paintCell(painter, rect, date);
    if (!appointmentDays.contains(date))
        return;
    painter->save();
    painter->setPen(highlightPen);
    painter->setBrush(highlightBrush);
    painter->setBackground(highlightBrush);
    // With the 1 px pen the frame runs along the cell's outermost pixels; the
    // translucent fill leaves the day number readable.
    painter->drawRect(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1);
    painter->restore();
}
