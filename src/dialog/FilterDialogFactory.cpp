#include "dialog/FilterDialogFactory.h"

#include <QList>
#include <QMap>
#include <QObject>

#include "dialog/FilterDialog.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"

namespace {

// Without a batch strip of its own the dialog would never see the photos
// the host receives: the first one added that loads becomes current while
// none is.
class FirstPhotoLoader : public QObject {
    Q_OBJECT

public:
    FirstPhotoLoader(FilterDialog* dialog, IHostAdapter* host)
        : QObject(dialog), dialog(dialog), host(host) {}

public slots:
    void OnFilesAdded(QList<int> ids) {
        // A strip takes its new photos itself.
        if (dialog->HasBatchStrip() || host->GetCurrentFile() != -1) return;
        dialog->MakeFirstLoadablePhotoCurrent(ids);
    }

private:
    FilterDialog* dialog;
    IHostAdapter* host;
};

QMap<int, FilterDialogKindMaker>& KindMakers() {
    static QMap<int, FilterDialogKindMaker> makers;
    return makers;
}

// The look's own dialog, or the plain one for a look without its own.
std::shared_ptr<IFilterDialog> MakeFilterDialog(QWidget* parent, int kind) {
    FilterDialogKindMaker const maker = KindMakers().value(kind);
    std::shared_ptr<FilterDialog> dialog(maker ? maker(parent) : new FilterDialog(parent));
    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    if (QObject* const source = host ? host->GetAsQObject() : nullptr) {
        auto* const loader = new FirstPhotoLoader(dialog.get(), host);
        QObject::connect(source, SIGNAL(FilesAdded(QList<int>)), loader,
                         SLOT(OnFilesAdded(QList<int>)));
    }
    return dialog;
}

}  // namespace

void RegisterFilterDialog() {
    GeneralFilter::RegisterFilterDialogFactory(MakeFilterDialog);
}

void RegisterFilterDialogKind(int kind, FilterDialogKindMaker maker) {
    KindMakers().insert(kind, std::move(maker));
}

#include "FilterDialogFactory.moc"
