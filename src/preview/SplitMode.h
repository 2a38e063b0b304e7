#pragma once

// The split view of the preview: which half shows the unprocessed photo.
enum SPLITMODE : int {
    kSplitNone = 0,
    kSplitTop = 1,
    kSplitLeft = 2,
    kSplitBottom = 3,
    kSplitRight = 4,
};
