#pragma once

#include <QBrush>
#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QPen>
#include <QSet>
#include <QString>

// The scheduler's month calendar: the toolkit's calendar that, in addition,
// marks the days holding appointments with a translucent green fill and a
// light green frame. It reads those days from the client database itself,
// for every client or for one; loading does not repaint, the caller does.
class CalendarManager : public QCalendarWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ getColor WRITE setColor)

public:
    explicit CalendarManager(QWidget *parent = nullptr);
    ~CalendarManager() override;

    void ClearAppointmentDays();
    // Marks the days of every appointment.
    void LoadAllAppointmentDays();
    // Marks the days of the appointments of the client whose ClientID is
    // clientId.
    void LoadClientAppointmentDays(const QString &clientId);

    // Repaints the day cells, after the marks changed.
    void repaintDays() { updateCells(); }

    // The colour of the frame around a marked day.
    QColor getColor() const;
    void setColor(const QColor &color);

    // The days drawn marked (each once, however many appointments it holds).
    const QSet<QDate> &markedDays() const { return appointmentDays; }

protected:
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override;

private:
    // Looked up for every painted cell, so a set rather than a list with a
    // date per appointment: a repaint costs the same however full the book is.
    QSet<QDate> appointmentDays;
    QPen highlightPen;
    QBrush highlightBrush;
};
