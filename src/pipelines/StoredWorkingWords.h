#pragma once

#include <QString>
#include <QtGlobal>

// Why a render whose working image does not fit in memory is refused before
// its first pixel: the planes memory does not hold would take `needed` bytes
// in `folder`, whose disc leaves them only `room`; or why it ended: the
// folder could not be written (`reason` in the system's words).
QString StoredWorkingDiscShortText(QString const& folder, qint64 needed, qint64 room);
QString StoredWorkingFailedText(QString const& folder, QString const& reason);
