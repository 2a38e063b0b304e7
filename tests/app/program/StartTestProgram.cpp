// The program with a filter dialog that closes itself a moment after it
// opens and then reports what the run handed it: "photos <queued> <existing>".
// The boxes it shows are written to the output and closed (PrintedBoxes.cpp).
#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/VelmoProgram.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"

namespace {

class SelfClosingDialog : public QDialog, public IFilterDialog {
public:
    explicit SelfClosingDialog(QWidget* parent) : QDialog(parent) {}
    void Init() override {
        QTimer::singleShot(500, this, [this] {
            IHostAdapter* const host = pGenFilter->host;
            int existing = 0;
            for (int const id : host->GetAllIDs()) {
                if (QFileInfo::exists(host->GetSourceImageAttributes(id).path)) ++existing;
            }
            std::printf("photos %d %d\n", host->NumberOfFiles(), existing);
            std::fflush(stdout);
            reject();
        });
    }
    QDialog& Dialog() override { return *this; }
};

}  // namespace

int main(int argc, char** argv) {
    GeneralFilter::RegisterFilterDialogFactory(
        [](QWidget* parent, int) { return std::make_shared<SelfClosingDialog>(parent); });
    return RunVelmo(argc, argv);
}
