#include "ClientRegister.h"

#include "Database.h"

#include <QSqlQuery>

namespace {

ClientRecord recordAt(const QSqlQuery &q)
{
    ClientRecord c;
    c.ClientID = q.value(0).toString();
    c.FirstName = q.value(1).toString();
    c.LastName = q.value(2).toString();
    c.Gender = q.value(3).toString();
    c.Birthday = q.value(4).toString();
    c.BornCity = q.value(5).toString();
    c.CurrentCity = q.value(6).toString();
    c.Country = q.value(7).toString();
    c.ContactNo = q.value(8).toString();
    c.Information = q.value(9).toString();
    c.Avatar = q.value(10).toByteArray();
    c.Rating = q.value(11).toString().trimmed().toInt(); // 0 when not a whole number
    c.ClientTherapyName = q.value(12).toString();
    return c;
}

} // namespace

namespace ClientRegister {

QVector<ClientRecord> readAll(QSqlDatabase &db)
{
    QVector<ClientRecord> clients;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Clients ORDER BY FirstName ASC")))
        return clients;
    while (q.next())
        clients.append(recordAt(q));
    return clients;
}

ClientRecord read(QSqlDatabase &db, const QString &clientId)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Clients WHERE ClientID = ?"),
                        {clientId}) ||
        !q.next())
        return ClientRecord();
    return recordAt(q);
}

QVector<ClientName> readNames(QSqlDatabase &db)
{
    QVector<ClientName> names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(
            q, QStringLiteral(
                   "SELECT ClientID, FirstName, LastName FROM Clients ORDER BY ClientID ASC")))
        return names;
    while (q.next())
        names.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return names;
}

} // namespace ClientRegister
