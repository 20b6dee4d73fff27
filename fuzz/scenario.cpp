// The scenario parser: every line split into words, and each word read as a path, a field
// reference, a number and an operator, as the runner does.
#include "ScenarioParse.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<scenario::Word> words;
        std::string error;
        if (!scenario::splitLine(line, words, error)) continue;
        for (const scenario::Word& w : words) {
            scenario::ObjectPath path;
            scenario::FieldPath field;
            long long i = 0;
            double d = 0;
            scenario::CompareOp op;
            if (scenario::looksLikeFieldReference(w.text)) scenario::parseFieldPath(w.text, field, error);
            else scenario::parseObjectPath(w.text, path, error);
            scenario::parseInt(w.text, i);
            scenario::parseNumber(w.text, d);
            scenario::parseCompareOp(w.text, op);
        }
    }
    return 0;
}
