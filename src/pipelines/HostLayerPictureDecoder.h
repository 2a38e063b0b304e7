#pragma once

// Lets the layers read their pictures with the host's decoders: a JPEG
// through its own scaling, a PNG row by row, others as Qt reads them. A
// program calls it once at its start, before any look is drawn.
void InstallHostLayerPictureDecoder();
