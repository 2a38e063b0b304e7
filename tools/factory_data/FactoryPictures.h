#pragma once

#include <QImage>
#include <QString>
#include <vector>

// The factory layer pictures: each file name of the "Textures" folder and the
// painter that draws it.
struct FactoryPicture {
    char const* fileName;
    QImage (*paint)();
};
std::vector<FactoryPicture> const& FactoryPictures();

// Paints every factory picture into folder as PNG (made when missing), after
// removing the PNG files it held.
bool WriteFactoryPictures(QString const& folder, QString& error);
