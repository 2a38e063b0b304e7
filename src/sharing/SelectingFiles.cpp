#include "sharing/SelectingFiles.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"

namespace {

// The number of queued photos; none while there is no live filter object.
int QueuedCount() {
    return pGenFilter && pGenFilter->host ? static_cast<int>(pGenFilter->host->GetAllIDs().size())
                                          : 0;
}

}  // namespace

SelectingFiles::SelectingFiles(int selectedCount)
    : selectedPictures(new QRadioButton(
          QStringLiteral("%1 selected out of %2 pictures").arg(selectedCount).arg(QueuedCount()),
          this)),
      allPictures(new QRadioButton(QStringLiteral("All %1 pictures").arg(QueuedCount()), this)) {
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(selectedPictures);
    layout->addWidget(allPictures);
}
