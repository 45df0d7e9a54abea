/*
 * Logs each request, then returns the oldest queued answer, or empty.
 */
#include "FakeFileDialogs.h"

QString FakeFileDialogs::choose(QWidget *, const Request &request)
{
    asked.append(request);
    return answers.isEmpty() ? QString() : answers.dequeue();
}
