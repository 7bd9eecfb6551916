/*
 * Turns an extraction error into readable text: a fixed phrase for its kind, then the program's
 * detail after a colon when there is one.
 */
#include "Tavrin/presentation/YoutubeExtractorType.h"

namespace Tavrin {

std::string YoutubeExtractionError::description() const {
    const char* what = "";
    switch (kind) {
        case Kind::unavailable:
            what = "extractor unavailable";
            break;
        case Kind::failed:
            what = "extraction failed";
            break;
        case Kind::timedOut:
            what = "extraction timed out";
            break;
        case Kind::unreadable:
            what = "extraction answer unreadable";
            break;
        case Kind::refused:
            what = "extraction refused";
            break;
    }
    // Without detail the bare phrase is returned, so a timedOut error with no detail reads
    // "extraction timed out".
    return detail.empty() ? what : std::string(what) + ": " + detail;
}

}  // namespace Tavrin
