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

// The count of queued photos is %n, so that a language with other forms for
// one photo and for several can say both; English says "pictures" for any.
SelectingFiles::SelectingFiles(int selectedCount)
    : selectedPictures(new QRadioButton(
          tr("%1 selected out of %n pictures", nullptr, QueuedCount()).arg(selectedCount), this)),
      allPictures(new QRadioButton(tr("All %n pictures", nullptr, QueuedCount()), this)) {
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(selectedPictures);
    layout->addWidget(allPictures);
}
