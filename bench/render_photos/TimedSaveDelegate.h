#pragma once

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/WaitingLoop.h"
#include "host/RenderAndSaveToDiskDelegate.h"

namespace render_photos {

// Processor time used so far by the whole process or by the calling thread.
inline double CpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The part of it spent in the system (page faults, mappings, files).
inline double SystemMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// Page faults so far, minor and major: mostly pages touched for the first
// time, 4 KiB or huge ones.
inline long Faults(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// How the progress a render reports moves on the clock, from its first
// report (the engine's first stage starting: before it the batch reduces the
// photo to its output length and the engine sets the render up, which no
// share of the progress stands for) to the render's end: how long it stands
// at 0, the longest it stands still at any value, and the longest it moves
// by less than a hundredth, which a bar shows as standing still too. The
// engine reports between waits of a few milliseconds, which bound the
// figures of a short render from below.
class ProgressStillness {
public:
    void Start() {
        clock.start();
        reports.clear();
    }
    void Update(double fraction) {
        if (!reports.empty() && fraction == reports.back().value) return;
        reports.push_back({clock.nsecsElapsed(), fraction});
    }
    void Print(qint64 renderNs) const {
        if (reports.empty()) {
            std::printf("  progress: never reported\n");
            return;
        }
        qint64 const first = reports.front().at;
        double const span = std::max<qint64>(1, renderNs - first);
        // The first report that is not 0, the longest wait for the next
        // change, and the longest stretch over which the progress rose by less
        // than a hundredth (from each report to the first a hundredth above it).
        qint64 leftZero = renderNs, still = 0, crawl = 0;
        double stillAt = 0.0;
        std::size_t ahead = 0;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            if (reports[i].value != 0.0 && leftZero == renderNs) leftZero = reports[i].at;
            qint64 const next = i + 1 < reports.size() ? reports[i + 1].at : renderNs;
            if (next - reports[i].at > still) {
                still = next - reports[i].at;
                stillAt = reports[i].value;
            }
            ahead = std::max(ahead, i);
            while (ahead < reports.size() && reports[ahead].value < reports[i].value + 0.01) {
                ++ahead;
            }
            crawl = std::max(
                crawl, (ahead < reports.size() ? reports[ahead].at : renderNs) - reports[i].at);
        }
        std::printf(
            "  progress: first report %.1f ms into the render, then over %.1f ms (reported every "
            "%lld ms or sooner): at 0 for %.1f %%, still for at most %.1f %% (at %.3f), within "
            "a hundredth for at most %.1f %%\n",
            first / 1e6, span / 1e6, static_cast<long long>(ZkProcess::WaitingLoop::kPause.count()),
            100.0 * (leftZero - first) / span, 100.0 * still / span, stillAt, 100.0 * crawl / span);
    }

private:
    struct Report {
        qint64 at;
        double value;
    };
    QElapsedTimer clock;
    std::vector<Report> reports;
};

// The save delegate that times each photo's decode, render and encode and
// prints them, and can write the copies in another format than the source's.
// Beside the wall times it prints processor times, which a machine shared with
// other work does not inflate: the render's over all threads and on the
// calling thread (the engine's serial part), decode and encode (one thread),
// and how the render's progress moved.
class TimedSaveDelegate : public RenderAndSaveToDiskDelegate {
public:
    TimedSaveDelegate(QString const& folder, int outputLength, QString const& format)
        : RenderAndSaveToDiskDelegate(nullptr, folder, QStringLiteral("_render")),
          outputLength(outputLength),
          format(format) {}

    std::shared_ptr<ZkImageBuffer> ReadImage(QString& messages, PixelOrganization& organization,
                                             IntRect& layer, IntRect& document,
                                             IntRect& selection) override {
        clock.start();
        double const decodeCpuStart = CpuMs(RUSAGE_THREAD);
        auto buffer = RenderAndSaveToDiskDelegate::ReadImage(messages, organization, layer,
                                                             document, selection);
        decodeMs = clock.nsecsElapsed() / 1e6;
        decodeCpuMs = CpuMs(RUSAGE_THREAD) - decodeCpuStart;
        if (buffer) {
            width = buffer->bounds.Width();
            height = buffer->bounds.Height();
        }
        clock.start();
        progress.Start();
        renderCpuStart = CpuMs(RUSAGE_SELF);
        renderSystemStart = SystemMs(RUSAGE_SELF);
        renderFaultsStart = Faults(RUSAGE_SELF);
        callingCpuStart = CpuMs(RUSAGE_THREAD);
        return buffer;
    }
    int GetOutputLength() const override { return outputLength; }
    void UpdateProgress(double fraction) override {
        RenderAndSaveToDiskDelegate::UpdateProgress(fraction);
        progress.Update(fraction);
    }
    void FinishedRenderingImage(std::shared_ptr<ZkImageBuffer> const& output, ZkResult result,
                                QString& messages) override {
        qint64 const renderNs = clock.nsecsElapsed();
        double const renderMs = renderNs / 1e6;
        double const renderCpuMs = CpuMs(RUSAGE_SELF) - renderCpuStart;
        double const renderSystemMs = SystemMs(RUSAGE_SELF) - renderSystemStart;
        long const renderFaults = Faults(RUSAGE_SELF) - renderFaultsStart;
        double const callingCpuMs = CpuMs(RUSAGE_THREAD) - callingCpuStart;
        clock.start();
        double const encodeCpuStart = CpuMs(RUSAGE_THREAD);
        RenderAndSaveToDiskDelegate::FinishedRenderingImage(output, result, messages);
        double const encodeMs = clock.nsecsElapsed() / 1e6;
        double const encodeCpuMs = CpuMs(RUSAGE_THREAD) - encodeCpuStart;
        int const outWidth = output ? output->bounds.Width() : 0;
        int const outHeight = output ? output->bounds.Height() : 0;
        std::printf(
            "%s  %dx%d -> %dx%d  result %d  decode %.1f ms  render %.1f ms  encode %.1f ms\n",
            qPrintable(QFileInfo(sourcePath).fileName()), width, height, outWidth, outHeight,
            static_cast<int>(result), decodeMs, renderMs, encodeMs);
        std::printf(
            "  processor time: decode %.1f ms  render %.1f ms (calling thread %.1f ms, system "
            "%.1f ms, %ld page faults)  encode %.1f ms\n",
            decodeCpuMs, renderCpuMs, callingCpuMs, renderSystemMs, renderFaults, encodeCpuMs);
        progress.Print(renderNs);
        std::fflush(stdout);
    }
    void FinishedRenderingAllImages(QString const& messages) override { collected = messages; }

    // The copy in the chosen format, when one is chosen.
    QString GenerateSaveFileFullPath(QString const& source) const override {
        QString const target = RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(source);
        if (format.isEmpty()) return target;
        return target.left(target.size() - QFileInfo(source).completeSuffix().size()) + format;
    }

    QString collected;

private:
    int outputLength;
    QString format;
    QElapsedTimer clock;
    ProgressStillness progress;
    double decodeMs = 0;
    double decodeCpuMs = 0;
    double renderCpuStart = 0;
    double renderSystemStart = 0;
    long renderFaultsStart = 0;
    double callingCpuStart = 0;
    int width = 0;
    int height = 0;
};

}  // namespace render_photos
