#include "effects/layers/LayerPictureFullCheck.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <utility>

void CheckLayerPictureFully(QObject* context, QString const& baseFolder, QString const& fileName,
                            std::function<void(LayerPictureFault)> done) {
    // Made here, on the window's thread, and read only there again.
    QPointer<QObject> alive(context);
    QThreadPool::globalInstance()->start(
        [alive = std::move(alive), baseFolder, fileName, done = std::move(done)]() mutable {
            LayerPictureFault const fault = LayerPictureFullFaultOf(baseFolder, fileName);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive = std::move(alive), done = std::move(done), fault] {
                    if (alive) done(fault);
                },
                Qt::QueuedConnection);
        });
}
