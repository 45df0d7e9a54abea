#pragma once

#include "TherapyList.h"

#include <QString>

#include <optional>

// What the library page's Delete, Add and Edit buttons do, apart from reading
// the selected row of the therapy list and refilling the list afterwards:
// each returns whether the caller must refill it.
namespace LibraryActions {

// Asks, then deletes the therapy from the library and from every client's
// queue. Without a selection it only says so. Returns true when the therapy
// left the library.
bool deleteTherapy(const std::optional<TherapyListRow> &selected);

// Runs the therapy editor modally to add a therapy. Always true.
bool addTherapy();

// Runs the therapy editor modally for the selected DOCID; without a selection
// it only says so and returns false.
bool editTherapy(const std::optional<QString> &docId);

} // namespace LibraryActions
