/*
 * Centres the picture in an output, either stretched to 4:3 or at the largest whole multiple of
 * the snapshot size that fits.
 */
#include "host/picture_place.h"

#include <algorithm>

#include "host/snapshot.h"

namespace host {

bool PictureRect::Whole() const {
    return width % kSnapshotWidth == 0 && height % kSnapshotHeight == 0 &&
           width / kSnapshotWidth == height / kSnapshotHeight;
}

PictureRect PlacePicture(int outputWidth, int outputHeight, bool fourByThree) {
    int width, height;
    if (fourByThree) {
        width = std::min(outputWidth, outputHeight * 4 / 3);
        // Adding 2 rounds to nearest: an output of 1920x1024 gives width 1365 and height 4097 / 4
        // = 1024, not 1023.
        height = std::min(outputHeight, (width * 3 + 2) / 4);
    } else {
        // At least 1, so an output smaller than the snapshot reaches the squeeze below instead of
        // a zero size.
        int scale =
            std::max(1, std::min(outputWidth / kSnapshotWidth, outputHeight / kSnapshotHeight));
        width = kSnapshotWidth * scale;
        height = kSnapshotHeight * scale;
        if (width > outputWidth || height > outputHeight) {
            // Too small an output for the picture: squeezed to fit, its shape kept.
            width = std::min(outputWidth, outputHeight * kSnapshotWidth / kSnapshotHeight);
            height = width * kSnapshotHeight / kSnapshotWidth;
        }
    }
    return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

}  // namespace host
