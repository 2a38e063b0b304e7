#pragma once

#include <QString>

// The folder of the factory layer pictures: the live filter object's factory
// settings folder followed by "/Textures/"; empty when there is no such folder.
QString FactoryTexturesFolder();

// The path of a layer's picture: an absolute name unchanged, a relative one
// inside the base folder. Empty, so that the picture reads as unreadable, when
// the name is empty, when a relative name would leave the folder, or when a
// relative name has no base folder.
QString LayerPicturePath(QString const& baseFolder, QString const& fileName);
