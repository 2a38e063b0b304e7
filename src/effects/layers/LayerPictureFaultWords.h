#pragma once

#include <QString>
#include <QtGlobal>

#include "effects/layers/LayerPictureFolder.h"

// What the user is told of a layer whose picture cannot be drawn, by why:
// one table for the box before a batch (which names the photo) and for the
// layer a window switches off. `product` names the program, whose data
// folders a refused name lies outside of. A picture too large is told the
// limits of the decoder installed; one damaged the words a render that
// meets it ends with.

// One line of the box that names what a batch leaves out.
QString LeftOutLayerLine(QString const& photo, QString const& fileName, LayerPictureFault fault,
                         QString const& product);
// The words for a layer switched off.
QString SwitchedOffLayerText(QString const& fileName, LayerPictureFault fault,
                             QString const& product);

// The line of the box that refuses a picture chosen to be laid over a
// photo, the one at path, for being too large.
QString ChosenLayerPictureTooLargeText(QString const& path);

// Why a render ended, for the line of its photo: a layer picture whose file
// changed while it was read, one whose file is no picture (or gone) where it
// was one when last read, one found damaged past its header, and the
// store of pictures that do not fit in memory (or a decoder's scratch file),
// which could not be written in `folder` (`reason` in the system's words);
// an empty folder is the user's cache folder that the environment names
// none of.
QString LayerPictureChangedText(QString const& path);
QString LayerPictureNoLongerText(QString const& path);
QString LayerPictureDamagedText(QString const& path);
QString LayerPictureStoreFailedText(QString const& folder, QString const& reason);
// Why a render is refused before its first picture is decoded: the pictures
// that do not fit in memory would take `needed` bytes in `folder`, whose
// disc leaves them only `room` (LayerPictureStore::RoomOnDisc).
QString LayerPicturesDiscShortText(QString const& folder, qint64 needed, qint64 room);
// Why a render ended when its store refused a picture of `picture` bytes,
// having `written` bytes of pictures in `folder` and `room` more to spare
// (the disc filled meanwhile).
QString LayerPictureStoreDiscShortText(QString const& folder, qint64 written, qint64 picture,
                                       qint64 room);
