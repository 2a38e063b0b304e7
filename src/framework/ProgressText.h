#pragma once

#include <QString>

// A render's progress in words: how far it got with the photo `file`, and,
// while it waits for another Velmo program's memory, that it waits and for
// which, so that every road a render's progress is shown by tells it.
QString ProgressText(double fraction, QString const& file);
