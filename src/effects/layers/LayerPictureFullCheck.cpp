#include "effects/layers/LayerPictureFullCheck.h"

#include <QEventLoop>
#include <memory>
#include <utility>

#include "imaging/Executor.h"

namespace {

// What the checks read and write; the run hands the faults over to whoever
// learns through it that the checks have ended.
struct FullChecks {
    std::vector<NamedLayerPicture> pictures;
    std::vector<LayerPictureFault> faults;
};

// One job for each picture.
Executor::Handle StartChecks(std::shared_ptr<FullChecks> const& checks) {
    checks->faults.assign(checks->pictures.size(), LayerPictureFault::kNone);
    return Executor::Start(checks->pictures.size(), [checks](std::size_t i) {
        NamedLayerPicture const& picture = checks->pictures[i];
        checks->faults[i] = LayerPictureFullFaultOf(picture.baseFolder, picture.fileName);
        return kZkSuccess;
    });
}

}  // namespace

void CheckLayerPicturesFully(QObject* context, std::vector<NamedLayerPicture> pictures,
                             std::function<void(std::vector<LayerPictureFault> const&)> done) {
    auto const checks = std::make_shared<FullChecks>();
    checks->pictures = std::move(pictures);
    StartChecks(checks).WhenFinished(context,
                                     [checks, done = std::move(done)] { done(checks->faults); });
}

void CheckLayerPictureFully(QObject* context, QString const& baseFolder, QString const& fileName,
                            std::function<void(LayerPictureFault)> done) {
    CheckLayerPicturesFully(context, {{baseFolder, fileName}},
                            [done = std::move(done)](std::vector<LayerPictureFault> const& faults) {
                                done(faults.front());
                            });
}

std::vector<LayerPictureFault> LayerPictureFullFaults(
    std::vector<NamedLayerPicture> const& pictures) {
    if (pictures.empty()) return {};
    auto const checks = std::make_shared<FullChecks>();
    checks->pictures = pictures;
    Executor::Handle handle = StartChecks(checks);
    {
        QEventLoop loop;
        handle.WhenFinished(&loop, [&loop] { loop.quit(); });
        if (!handle.Finished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    handle.Wait();
    return checks->faults;
}
