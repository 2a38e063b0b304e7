/*
 * Holds back repeated failure boxes while a file's size or times keep changing. ToShow enters the
 * file and its message and starts the timer. Look then polls each file, restarts its wait on a
 * change, and drops it once the wait runs out.
 */
#include "preview/ChangingFileBoxes.h"

#include <QFileInfo>

namespace {

// Often enough that a file standing still is noticed soon after the while.
constexpr int kLookEveryMs = 500;

}  // namespace

ChangingFileBoxes::ChangingFileBoxes() {
    looking.setInterval(kLookEveryMs);
    connect(&looking, &QTimer::timeout, this, &ChangingFileBoxes::Look);
}

bool ChangingFileBoxes::ToShow(PreviewErrorException const& e) {
    if (e.changingFile.isEmpty()) return true;
    Told& file = told[e.changingFile];
    // A repeat returns before the wait is touched, so failing again does not prolong it.
    if (file.messages.contains(e.message)) return false;
    file.messages << e.message;
    file.state = StateOf(e.changingFile);
    file.unchanged.start();
    looking.start();
    return true;
}

void ChangingFileBoxes::RenderSucceeded() {
    told.clear();
    looking.stop();
}

ChangingFileBoxes::State ChangingFileBoxes::StateOf(QString const& path) {
    QFileInfo file(path);
    file.setCaching(false);
    if (!file.exists()) return {};
    return {file.size(), file.lastModified(), file.metadataChangeTime()};
}

void ChangingFileBoxes::Look() {
    QStringList stood;
    for (auto file = told.begin(); file != told.end();) {
        State const now = StateOf(file.key());
        if (!(now == file->state)) {
            file->state = now;
            file->unchanged.start();
        }
        if (file->unchanged.hasExpired(kStillForMs)) {
            stood << file.key();
            file = told.erase(file);
        } else {
            ++file;
        }
    }
    if (told.isEmpty()) looking.stop();
    // Emitted after the loop: a slot may lead back to ToShow or RenderSucceeded, which change told
    // and would invalidate the iterator.
    for (QString const& path : stood) emit StoodStill(path);
}
