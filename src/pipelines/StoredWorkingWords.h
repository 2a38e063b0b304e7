#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

// Why a render whose working image does not fit in memory is refused before
// its first pixel: the planes memory does not hold would take `needed` bytes
// in `folder`, whose disc leaves them only `room`; or why it ended: the
// folder could not be written (`reason` in the system's words). Where it is
// given (MemoryNeedText), the memory the look renders in without the disc is
// told beside, so that a user who cannot mend the disc knows the way round.
using WithoutTheDisc = std::pair<QString, bool>;
QString StoredWorkingDiscShortText(QString const& folder, qint64 needed, qint64 room,
                                   WithoutTheDisc const& without = {});
QString StoredWorkingFailedText(QString const& folder, QString const& reason,
                                WithoutTheDisc const& without = {});
