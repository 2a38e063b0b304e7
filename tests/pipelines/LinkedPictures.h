#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "effects/layers/LayerPictureFolder.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"

namespace pipelines_test {

// The text of a layer list naming `count` pictures of width x height in
// `folder`, `name`0.jpg and on: links to one file, which layers take as
// pictures of their own.
inline QString LinkedPictures(QTemporaryDir const& folder, int count,
                              QString const& name = QStringLiteral("p"), int width = 600,
                              int height = 400) {
    QString const first = folder.filePath(name + QStringLiteral("0.jpg"));
    EXPECT_TRUE(velmo::test::NoisyPicture(width, height, QImage::Format_RGB32).save(first));
    QStringList names = {first};
    for (int i = 1; i < count; ++i) {
        names << folder.filePath(name + QString::number(i) + QStringLiteral(".jpg"));
        EXPECT_EQ(::link(QFile::encodeName(first).constData(),
                         QFile::encodeName(names.last()).constData()),
                  0);
    }
    for (QString const& each : names) AllowChosenLayerPicture(each);
    return velmo::test::LayerListTextOf(count, 0, [&](int i) {
        return velmo::test::LayerItems{names[i], 0, QStringLiteral("0.5")};
    });
}

}  // namespace pipelines_test
