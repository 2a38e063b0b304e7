/*
 * Binds three outputs to the functions that run them; the two lambdas drop the int argument, which
 * the save and Flickr functions do not take.
 */
#include "sharing/SharingOutputs.h"

#include "camera/VelmoOutputs.h"
#include "sharing/FacebookOutput.h"
#include "sharing/FlickrUploadCommand.h"
#include "sharing/SaveToDiskCommand.h"

void RegisterSharingOutputs() {
    RegisterVelmoOutput(VelmoOutput::SaveToDisk, [](QWidget* parent, QList<int> const& ids, int) {
        return RunSaveToDisk(parent, ids);
    });
    RegisterVelmoOutput(VelmoOutput::Flickr, [](QWidget* parent, QList<int> const& ids, int) {
        return RunFlickrUpload(parent, ids);
    });
    RegisterVelmoOutput(VelmoOutput::Facebook, &RunFacebookOutput);
}
