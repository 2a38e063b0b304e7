#pragma once

#include <QString>
#include <cstddef>

class AbortTester;

// The folder of the factory layer pictures: the live filter object's factory
// settings folder followed by "/Textures/"; empty when there is no such folder.
QString FactoryTexturesFolder();

// The path of a layer's picture. A relative name lies inside the base folder.
// An absolute name is read where it is only when it lies under one of the two
// data folders (the shared one and the user's own, each with the company and
// product folders) or names a picture the user chose in the program: a layer
// list comes from setting files, photos and hosts anyone may have written,
// and must not blend any picture the user can read into an output. Where
// a name leads is what counts, links followed (the folders' too), so a link
// inside a folder reaches nothing outside it; the path answered is the file
// the links lead to. Empty, so that the picture reads as unreadable, for an
// empty name, for a relative name that would leave the base folder or has no
// base folder, and for any other absolute name.
QString LayerPicturePath(QString const& baseFolder, QString const& fileName);

// Why a layer's picture is not drawn.
enum class LayerPictureFault {
    kNone,         // a picture that can be read
    kMissing,      // nothing of that name, or no name
    kRefused,      // the name leads outside the folders a layer may read from
    kTooLarge,     // a picture beyond the limits a layer picture is held to
    kUnreadable,   // no picture that can be read: of another kind, damaged
                   // in its header, not a regular file (a folder, a link
                   // leading round in a loop), or not to be read by the user
    kDamaged,      // a picture by its header whose rows cannot be decoded to
                   // the end while its file stands still
    kMemoryShort,  // memory ran out while its full check decoded it: the file
                   // may be sound, and the next check may find the memory
};

// What keeps a layer's picture from being drawn, kNone when nothing does,
// as far as its name and what the file system says of its file tell, for
// the window's thread: no file is opened (a picture on a slow disk or a
// named pipe cannot hold the window), so a damaged or too large picture
// reads kNone until the full check below has judged the file as it is now,
// whose answer is taken then.
LayerPictureFault LayerPictureNameFaultOf(QString const& baseFolder, QString const& fileName);

// The same, reading the header and decoding every row of the picture (a
// JPEG at an eighth of its size), so that a damaged file is found: for a
// thread other than the window's. What a file holds is remembered until it
// changes. A check whose asker is gone hears `abort` (RenderAbortException)
// as it waits for memory. It runs beside `sideBySide` - 1 other checks, each
// on a thread of the executor's pool (its own among them where it runs on
// one): the room it measures sets aside what those the pool is yet to start
// will map, not what a render on every thread of the pool would.
LayerPictureFault LayerPictureFullFaultOf(QString const& baseFolder, QString const& fileName,
                                          AbortTester const* abort = nullptr, int sideBySide = 1);

// What the full checks' decodings hold at once together beside their rows,
// reserved briefly in the process's ledger, but those the process's room
// lets in beyond it: 8 pictures that can keep what they hold whole aside,
// checked side by side, hold within this of what one checked alone holds.
// A reading outside a render (ReadLayerPictures) decodes within it too. A
// test may set another.
inline constexpr std::size_t kLayerPictureChecksBytesAtMost = std::size_t{256} << 20;
std::size_t LayerPictureChecksBytesAtMost();
void SetLayerPictureChecksBytesAtMost(std::size_t bytes);

// Lets layers name, by its absolute path, a picture the user chose in the
// program (the pictures of a double exposure), for the rest of the run.
void AllowChosenLayerPicture(QString const& path);
