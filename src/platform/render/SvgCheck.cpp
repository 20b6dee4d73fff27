/*
 * Checks SVG text for broken markup and for constructs that would not be drawn as meant, and
 * returns the findings as text, with an empty list when there are none. A one-use Scanner steps
 * from one '<' to the next, skips comments and declarations, reads each tag and matches opening
 * and closing names on a stack. Opening tags are also inspected for unsupported elements and
 * gradient coordinates. Position and line number are shared by all these steps and must move
 * together. A malformed tag or a wrong closing tag ends the scan; other findings only add to the
 * list.
 */
#include "platform/render/SvgCheck.h"

#include "platform/core/Log.h"
#include "platform/render/AssetPath.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace {

const char* const skipped[] = {"text", "tspan", "textPath", "image", "use", "filter", "mask", "clipPath",
                               "pattern", "style", "foreignObject", "symbol", "marker", "switch"};
const char* const gradientCoordinates[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};

// line is where the '<' stands, so a tag spread over several lines is reported at its start. A
// repeated attribute keeps its last value.
struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false, selfClosing = false;
    int line = 1;
};

// Good for one run, since the position and the problems are not reset. It refers to the caller's
// text without copying it, so the text must outlive the scanner.
class Scanner {
public:
    Scanner(const std::string& text, const std::string& name) : s_(text), name_(name) {}

    std::vector<std::string> run() {
        std::vector<std::string> stack;
        bool sawRoot = false;
        while (true) {
            size_t lt = s_.find('<', pos_);
            if (lt == std::string::npos) break;
            advanceTo(lt);
            if (starts("<!--")) {
                if (!skipPast("-->", "a comment")) break;
                continue;
            }
            if (starts("<?")) {
                if (!skipPast("?>", "a processing instruction")) break;
                continue;
            }
            if (starts("<![CDATA[")) {
                if (!skipPast("]]>", "a CDATA section")) break;
                continue;
            }
            // Must come after the comment and CDATA tests, which share this prefix; otherwise a
            // '>' inside a comment would end it early.
            if (starts("<!")) {
                if (!skipPast(">", "a declaration")) break;
                continue;
            }
            Tag tag;
            // readTag has already reported the failure. The checks after the loop still run, so a
            // file cut off inside a nested tag gives two lines: one for the tag and one for the
            // element left open.
            if (!readTag(tag)) break;
            if (tag.closing) {
                // For <svg><g></svg> the top of the stack is g, so the report says </g> was due.
                // Scanning stops there, as later closing tags would no longer line up with the
                // stack.
                if (stack.empty() || stack.back() != tag.name) {
                    problem(tag.line, stack.empty() ? cat("</", tag.name, "> closes nothing")
                                                    : cat("</", tag.name, "> where </", stack.back(), "> was due"));
                    return problems_;
                }
                stack.pop_back();
                continue;
            }
            // An empty stack means this tag is at root level. A wrong or second root is reported,
            // but its content is still scanned.
            if (stack.empty()) {
                if (sawRoot) problem(tag.line, cat("a second root element <", tag.name, ">"));
                else if (tag.name != "svg") problem(tag.line, cat("the root element is <", tag.name, ">, not <svg>"));
                // Set for a root of any name, so a wrong root is not also reported as a missing
                // <svg>.
                sawRoot = true;
            }
            inspect(tag);
            // A self-closing tag has no closing partner to pop it, so it is not pushed.
            if (!tag.selfClosing) stack.push_back(tag.name);
        }
        if (!sawRoot) problem(line_, "no <svg> element");
        else if (!stack.empty()) problem(line_, cat("the file ends inside <", stack.back(), "> (cut short?)"));
        return problems_;
    }

private:
    // Near the end of the text compare sees only what is left, so a longer prefix simply does not
    // match.
    bool starts(const char* prefix) const { return s_.compare(pos_, std::char_traits<char>::length(prefix), prefix) == 0; }

    // All movement of pos_ goes through here; setting it directly would lose newlines and make
    // later line numbers wrong. It stops at the end of the text.
    void advanceTo(size_t to) {
        for (; pos_ < to && pos_ < s_.size(); ++pos_)
            if (s_[pos_] == '\n') ++line_;
    }

    bool skipPast(const char* end, const char* what) {
        size_t at = s_.find(end, pos_);
        if (at == std::string::npos) {
            // Nothing has advanced yet, so line_ is still the line where the unfinished section
            // begins.
            problem(line_, cat("the file ends inside ", what));
            return false;
        }
        advanceTo(at + std::char_traits<char>::length(end));
        return true;
    }

    // Expects pos_ on the '<' and on success leaves it just past the '>'. Each false return has
    // already recorded a problem.
    bool readTag(Tag& tag) {
        tag.line = line_;
        advanceTo(pos_ + 1);
        if (pos_ < s_.size() && s_[pos_] == '/') {
            tag.closing = true;
            advanceTo(pos_ + 1);
        }
        size_t start = pos_;
        // The cast matters for UTF-8 text: a negative char passed to isalnum is undefined
        // behaviour.
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ':' || s_[pos_] == '-' || s_[pos_] == '_'))
            advanceTo(pos_ + 1);
        tag.name = s_.substr(start, pos_ - start);
        if (tag.name.empty()) {
            problem(tag.line, "a '<' that starts no tag");
            return false;
        }
        while (true) {
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) advanceTo(pos_ + 1);
            if (pos_ >= s_.size()) {
                problem(tag.line, cat("the file ends inside the tag <", tag.name, "> (cut short?)"));
                return false;
            }
            if (s_[pos_] == '>') {
                advanceTo(pos_ + 1);
                return true;
            }
            // A '/' not followed by '>' falls through, yields an empty attribute name and is
            // reported as "?" without a value.
            if (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>') {
                tag.selfClosing = true;
                advanceTo(pos_ + 2);
                return true;
            }
            size_t nameStart = pos_;
            // Stopping at '>' and '/' as well lets a bare name, as in <rect hidden/>, be reported
            // as having no value.
            while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_])) && s_[pos_] != '=' && s_[pos_] != '>' && s_[pos_] != '/')
                advanceTo(pos_ + 1);
            std::string attr = s_.substr(nameStart, pos_ - nameStart);
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) advanceTo(pos_ + 1);
            if (attr.empty() || pos_ >= s_.size() || s_[pos_] != '=') {
                problem(line_, cat("<", tag.name, ">: attribute ", attr.empty() ? std::string("?") : attr, " has no value"));
                return false;
            }
            advanceTo(pos_ + 1);
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) advanceTo(pos_ + 1);
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
                problem(line_, cat("<", tag.name, ">: the value of ", attr, " is not quoted"));
                return false;
            }
            char quote = s_[pos_];
            // Jumps to the matching quote, so a '>' or '/' inside a value does not end the tag.
            size_t close = s_.find(quote, pos_ + 1);
            if (close == std::string::npos) {
                problem(line_, cat("<", tag.name, ">: the value of ", attr, " never ends (cut short?)"));
                return false;
            }
            tag.attributes[attr] = s_.substr(pos_ + 1, close - pos_ - 1);
            advanceTo(close + 1);
        }
    }

    void inspect(const Tag& tag) {
        for (const char* name : skipped)
            if (tag.name == name) problem(tag.line, cat("<", tag.name, "> is not drawn by the rasteriser; draw it with shapes instead"));
        if (tag.name != "linearGradient" && tag.name != "radialGradient") return;
        auto units = tag.attributes.find("gradientUnits");
        // With userSpaceOnUse the coordinates are plain user units, so the fraction check does not
        // apply.
        if (units != tag.attributes.end() && units->second == "userSpaceOnUse") return;
        for (const char* coordinate : gradientCoordinates) {
            auto it = tag.attributes.find(coordinate);
            if (it == tag.attributes.end()) continue;
            const std::string& v = it->second;
            if (!v.empty() && v.back() == '%') continue;
            char* end = nullptr;
            float number = std::strtof(v.c_str(), &end);
            // strtof also returns 0 when it finds no number; end then still points at the start,
            // and the value is reported. So x1="0" and x2="100%" pass, while x2="1" and x2="abc"
            // do not.
            if (number == 0.0f && end != v.c_str()) continue;  // 0 means the same either way
            auto id = tag.attributes.find("id");
            problem(tag.line, cat("<", tag.name, id != tag.attributes.end() ? " id=\"" + id->second + "\"" : std::string(), "> ", coordinate,
                                  "=\"", v, "\" is a fraction without %: it draws as one flat colour; write a percentage or use gradientUnits=\"userSpaceOnUse\""));
        }
    }

    void problem(int line, const std::string& what) { problems_.push_back(cat(name_, ":", line, ": ", what)); }

    const std::string& s_;
    std::string name_;
    size_t pos_ = 0;
    int line_ = 1;
    std::vector<std::string> problems_;
};

}  // namespace

namespace SvgCheck {

std::vector<std::string> check(const std::string& svgText, const std::string& name) { return Scanner(svgText, name).run(); }

std::vector<std::string> checkFile(const std::string& path) {
    std::string text;
    // An unreadable file becomes a single problem without a line number, so it cannot be mistaken
    // for a file with no findings.
    if (!AssetPath::readFile(path, text)) return {cat(path, ": cannot be read")};
    return check(text, path);
}

}  // namespace SvgCheck
