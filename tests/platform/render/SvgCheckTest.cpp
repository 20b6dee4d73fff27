/*
 * Hands SvgCheck short SVG texts, sound and broken, and then the drawings in the asset folder. The
 * checker answers with a list of messages, where an empty list means the drawing is accepted. The
 * table test therefore expects either no message or a known fragment in one of them.
 */
#include "platform/core/Log.h"
#include "platform/render/SvgCheck.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Matches a fragment, so the rest of a message may be reworded freely. An empty list gives false,
// which makes an undetected fault fail its case.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(SvgCheck, RejectsWhatTheRasteriserDrawsWrongly) {
    struct Case {
        const char* what;
        const char* svg;
        const char* expected;  // in the message; null when the file is fine
    };
    const Case cases[] = {
        {"plain shapes", "<svg width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/><g><circle r=\"2\"/></g></svg>", nullptr},
        {"percent gradient", "<svg><defs><linearGradient id=\"g\" x1=\"0\" x2=\"100%\"><stop offset=\"0\"/></linearGradient></defs></svg>", nullptr},
        {"user space gradient", "<svg><linearGradient gradientUnits=\"userSpaceOnUse\" x2=\"40\"/></svg>", nullptr},
        {"comment and declaration", "<?xml version=\"1.0\"?><!-- art --><svg><!-- <text> --></svg>", nullptr},
        {"unitless linear", "<svg><linearGradient id=\"sky\" x1=\"0\" x2=\"1\"/></svg>", "x2=\"1\" is a fraction without %"},
        {"unitless radial", "<svg><radialGradient cx=\"0.5\" r=\"0.5\"></radialGradient></svg>", "cx=\"0.5\""},
        {"text", "<svg>\n<text x=\"1\">Hi</text></svg>", ":2: <text> is not drawn"},
        {"image", "<svg><image href=\"a.png\"/></svg>", "<image> is not drawn"},
        {"style block", "<svg><style>.a{fill:red}</style></svg>", "<style> is not drawn"},
        {"cut short", "<svg width=\"10\"><g><rect width=\"10\"", "ends inside the tag <rect>"},
        {"cut short between tags", "<svg width=\"10\"><g><rect/>", "ends inside <g>"},
        {"mismatched", "<svg><g></svg>", "</svg> where </g> was due"},
        {"not svg", "<html></html>", "root element is <html>"},
        {"empty", "", "no <svg> element"},
    };
    for (const Case& c : cases) {
        auto problems = SvgCheck::check(c.svg, "test.svg");
        // Expectations do not stop the loop, so one run reports every failing row. The list can be
        // empty when the second one fails, so problems[0] is read only after a test for that.
        if (!c.expected) EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
        else EXPECT_TRUE(mentions(problems, c.expected)) << c.what << ": " << (problems.empty() ? "no problem found" : problems[0]);
    }
}

TEST(SvgCheck, EveryShippedSvgPasses) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CANOPY_ASSET_DIR)) {
        // The comparison is case-sensitive: a file ending in .SVG is skipped and not counted.
        if (entry.path().extension() != ".svg") continue;
        ++files;
        for (const auto& p : SvgCheck::checkFile(entry.path().string())) ADD_FAILURE() << p;
    }
    // Without this, a folder holding no drawings would pass with nothing checked.
    EXPECT_GT(files, 0);
}

}  // namespace
