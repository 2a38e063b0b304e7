/*
 * Turns whatever a render threw into one message for the user. OfCurrentException sorts the
 * exception by type into a result code, with the render's own words and file where it has them,
 * and the constructor chooses the text.
 */
#include "preview/PreviewErrorException.h"

#include <QObject>
#include <new>

#include "imaging/RenderException.h"

PreviewErrorException::PreviewErrorException(ZkResult result, QString const& why,
                                             QString const& changingFile)
    : changingFile(changingFile) {
    // The render's own words replace the stock text, but just for the two failure codes; with any
    // other code they are dropped and the message stays empty.
    if (!why.isEmpty() && (result == kZkOutOfMemory || result == kZkFailed)) {
        message = QObject::tr("The preview cannot be rendered: %1").arg(why);
        return;
    }
    switch (result) {
        case kZkOutOfMemory:
            message = QObject::tr(
                "The filter ran out of available memory while rendering the preview image.");
            break;
        case kZkFailed:
            message = QObject::tr(
                "A general error occurred during previewing.  Restarting the application may fix "
                "the problem.");
            break;
        default:
            break;
    }
}

PreviewErrorException PreviewErrorException::OfCurrentException() {
    try {
        // Rethrows so that the clauses below can sort by type; with no exception being handled
        // this would end the program.
        throw;
    } catch (PreviewErrorException const& error) {
        return error;
    } catch (RenderRefusedException const& refused) {
        return PreviewErrorException(kZkOutOfMemory, refused.why);
    } catch (RenderFailure const& failure) {
        return PreviewErrorException(kZkFailed, failure.Words(), failure.ChangingFile());
    } catch (std::bad_alloc const&) {
        return PreviewErrorException(kZkOutOfMemory);
    } catch (...) {
        return PreviewErrorException(kZkFailed);
    }
}
