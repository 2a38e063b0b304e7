#pragma once

#include <QString>

// The folder of the factory layer pictures: the live filter object's factory
// settings folder followed by "/Textures/"; empty when there is no such folder.
QString FactoryTexturesFolder();

// The path of a layer's picture: the file name inside the base folder. Empty,
// so that the picture reads as unreadable, when the name is empty or absolute,
// when it would leave the folder, or when there is no base folder.
QString LayerPicturePath(QString const& baseFolder, QString const& fileName);
