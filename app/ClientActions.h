#pragma once

#include "ClientRegister.h"

// What the clients page's Delete and Clear Therapy do, apart from reading the
// selected client and refilling the page afterwards. Each asks first and
// returns whether the register changed, so that the caller refills.
namespace ClientActions {

// Deletes the client's queue rows, appointments and record in one
// transaction; then, when no other client has the same name, its export
// folder inside "Exported Therapies".
bool deleteClient(const ClientRecord &client);

// Empties the client's queue and sets its title to "None", all or nothing.
bool clearQueue(const ClientRecord &client);

} // namespace ClientActions
