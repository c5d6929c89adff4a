#pragma once
// The picture codecs of the build (PNG and JPEG), in the vonaro_image_codecs target. A
// program that shows or checks pictures calls installImageCodecs() once at start, before the
// first picture loads; the engine core decodes nothing without it.

namespace engine {

void installImageCodecs();

}  // namespace engine
