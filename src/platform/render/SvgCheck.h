#pragma once
// The asset check for SVG art. SDL_image's rasteriser draws some valid SVG wrongly or not at all,
// and draws a file cut short without any error; this finds those files before a player does.

#include <string>
#include <vector>

namespace SvgCheck {

/// Problems found in one SVG file, each "NAME:LINE: what"; empty when the file is fine.
/// Rejected: markup that is not well formed or ends early; no <svg> root; elements the
/// rasteriser skips (text, image, use, filter, mask, clipPath, pattern, style, ...);
/// gradients whose bounding-box coordinates lack a % (they come out as one flat colour).
std::vector<std::string> check(const std::string& svgText, const std::string& name);
/// The same for a file on disk.
std::vector<std::string> checkFile(const std::string& path);

}  // namespace SvgCheck
