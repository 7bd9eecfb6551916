/*
 * Brings the controlled image service into the MediaTesting namespace and builds solid-colour
 * ARGB32 images for media tests.
 */
#pragma once

#include <QImage>

#include "support/ControlledImageService.h"

namespace MediaTesting {

using TestSupport::ControlledImageService;

inline QImage filledImage(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

}  // namespace MediaTesting
