#pragma once

#include <QString>

// What the clients page's Delete and Clear Therapy do, apart from reading the
// selected row and refilling the page afterwards. Each asks first and
// returns whether the register changed, so that the caller refills.
namespace ClientActions {

// The selected client's id and names (columns 0, 7 and 8 of its row).
struct Client
{
    QString ClientID;
    QString FirstName;
    QString LastName;
};

// Deletes the client's queue rows, appointments and record in one
// transaction; then, when no other client has the same name, its export
// folder inside "Exported Therapies".
bool deleteClient(const Client &client);

// Empties the client's queue and sets its title to "None", all or nothing.
bool clearQueue(const Client &client);

} // namespace ClientActions
