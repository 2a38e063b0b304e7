#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFolder.h"

// Pictures saved in a folder of the test's own, as the user chose them, with
// the shared cache of layer pictures empty before and after each test.
class LayerPictureFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        LayerPictureCache::Shared().Clear();
    }
    void TearDown() override { LayerPictureCache::Shared().Clear(); }

    QString Save(QString const& name, QImage const& picture) {
        QString const path = root.filePath(name);
        EXPECT_TRUE(picture.save(path));
        AllowChosenLayerPicture(path);
        return path;
    }

    QTemporaryDir root;
};
