// libFuzzer target: form bodies and queries through the decoder, and the decoded values
// through the answer writer's cleaning. Checks what must hold for every input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "AnswerWriter.h"
#include "FormDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vonaro::server;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FormDecoder::Result result = FormDecoder::decode(text);
    if (result.fields.has_value() == !result.error.empty()) std::abort();
    if (!result.fields) return 0;
    size_t decodedBytes = 0;
    for (const auto& [name, value] : result.fields->pairs()) {
        decodedBytes += name.size() + value.size();
        const std::string clean = AnswerWriter::cleanText(value);
        if (clean.find_first_of("#|\n\r") != std::string::npos) std::abort();
    }
    // Decoding never grows the text.
    if (decodedBytes > size) std::abort();
    return 0;
}
