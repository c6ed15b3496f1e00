#include "host/common/picture_place.h"

#include <string.h>

#include <algorithm>

#include "host/common/snapshot.h"

namespace host {

bool PictureRect::Whole() const {
    return width % kSnapshotWidth == 0 && height % kSnapshotHeight == 0 &&
           width / kSnapshotWidth == height / kSnapshotHeight;
}
namespace {

// For each of size output dots, the one of source dots under its centre.
std::vector<int> NearestDots(int size, int source) {
    std::vector<int> dots(size_t(std::max(size, 0)));
    for (int i = 0; i < size; ++i)
        dots[size_t(i)] = int((2 * int64_t(i) + 1) * source / (2 * size));
    return dots;
}

}  // namespace

PictureRect PlacePicture(int outputWidth, int outputHeight, bool fourByThree) {
    int width, height;
    if (fourByThree) {
        width = std::min(outputWidth, outputHeight * 4 / 3);
        height = std::min(outputHeight, (width * 3 + 2) / 4);
    } else {
        int scale =
            std::max(1, std::min(outputWidth / kSnapshotWidth, outputHeight / kSnapshotHeight));
        width = kSnapshotWidth * scale;
        height = kSnapshotHeight * scale;
        if (width > outputWidth || height > outputHeight) {
            // Too small a window for the picture: squeezed to fit, its shape kept.
            width = std::min(outputWidth, outputHeight * kSnapshotWidth / kSnapshotHeight);
            height = width * kSnapshotHeight / kSnapshotWidth;
        }
    }
    return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

void PictureScaler::SetPlace(const PictureRect& place) {
    place_ = place;
    rows_ = NearestDots(place.height, kSnapshotHeight);
    columns_ = NearestDots(place.width, kSnapshotWidth);
}

void PictureScaler::Scale(const uint32_t* picture, int top, int bottom, uint8_t* output, int pitch,
                          int* first, int* end) const {
    // The output rows that show those picture rows are one run: the map only ever goes down.
    const auto begin = std::lower_bound(rows_.begin(), rows_.end(), top);
    const auto stop = std::lower_bound(begin, rows_.end(), bottom);
    *first = place_.y + int(begin - rows_.begin());
    *end = place_.y + int(stop - rows_.begin());
    const size_t rowBytes = columns_.size() * sizeof(uint32_t);
    const uint8_t* previous = nullptr;  // the output row last written, and the row it shows
    int previousRow = -1;
    for (auto row = begin; row != stop; ++row) {
        uint8_t* line = output + ptrdiff_t(place_.y + (row - rows_.begin())) * pitch +
                        ptrdiff_t(place_.x) * ptrdiff_t(sizeof(uint32_t));
        if (*row == previousRow) {
            memcpy(line, previous, rowBytes);  // a repeat of the row above
        } else {
            const uint32_t* source = picture + ptrdiff_t(*row) * kSnapshotWidth;
            uint32_t* dot = reinterpret_cast<uint32_t*>(line);
            for (int column : columns_) *dot++ = source[column];
        }
        previous = line;
        previousRow = *row;
    }
}

}  // namespace host
