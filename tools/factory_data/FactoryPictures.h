#pragma once

#include <QImage>
#include <QString>
#include <vector>

// The factory layer pictures: each file name of the "Textures" folder, the
// painter that draws it, and whether Qt's painter blends its colours there
// (antialiased edges, see-through colours): Qt picks the code that blends by
// the processor, whose last bits may differ from one processor to another.
struct FactoryPicture {
    char const* fileName;
    QImage (*paint)();
    bool blendedByQt = false;
};
std::vector<FactoryPicture> const& FactoryPictures();

// Paints every factory picture into folder as PNG (made when missing), after
// removing the PNG files it held.
bool WriteFactoryPictures(QString const& folder, QString& error);
