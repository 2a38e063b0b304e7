#include "effects/layers/LayerPictureFullCheck.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "imaging/AbortTester.h"
#include "imaging/Executor.h"
#include "imaging/RenderException.h"

namespace {

// Heard by checks whose asker is gone: nobody takes their faults.
class AskerGone : public AbortTester {
public:
    bool Test() const override { return gone.load(std::memory_order_relaxed); }
    void TestThrow() const override {
        if (Test()) throw RenderAbortException();
    }
    std::atomic<bool> gone{false};
};

// What the checks read and write; the run hands the faults over to whoever
// learns through it that the checks have ended.
struct FullChecks {
    std::vector<NamedLayerPicture> pictures;
    std::vector<LayerPictureFault> faults;
    AskerGone askerGone;
};

// One job for each picture.
std::vector<Executor::Job> ChecksOf(std::shared_ptr<FullChecks> const& checks) {
    checks->faults.assign(checks->pictures.size(), LayerPictureFault::kNone);
    std::vector<Executor::Job> jobs;
    for (std::size_t i = 0; i < checks->pictures.size(); ++i) {
        jobs.emplace_back([checks, i] {
            NamedLayerPicture const& picture = checks->pictures[i];
            try {
                checks->faults[i] = LayerPictureFullFaultOf(
                    picture.baseFolder, picture.fileName, &checks->askerGone,
                    static_cast<int>(checks->pictures.size()));
            } catch (RenderAbortException const&) {
                return kZkAborted;
            }
            return kZkSuccess;
        });
    }
    return jobs;
}

}  // namespace

void CheckLayerPicturesFully(QObject* context, std::vector<NamedLayerPicture> pictures,
                             std::function<void(std::vector<LayerPictureFault> const&)> done) {
    auto const checks = std::make_shared<FullChecks>();
    checks->pictures = std::move(pictures);
    // A check that waits for memory ends once its asker is gone.
    QMetaObject::Connection const gone =
        QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr(checks)] {
            if (std::shared_ptr<FullChecks> const left = weak.lock()) left->askerGone.gone = true;
        });
    Executor::Start(ChecksOf(checks)).WhenFinished(context, [checks, gone, done = std::move(done)] {
        QObject::disconnect(gone);
        done(checks->faults);
    });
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
    // Where the address space leaves no room for a thread of the pool, Qt
    // keeps the jobs' tasks for threads it never starts: the waiting thread
    // then runs them itself, rather than wait for ever.
    Executor::RunWaiting(ChecksOf(checks), {}, std::chrono::milliseconds(10), [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    return checks->faults;
}
